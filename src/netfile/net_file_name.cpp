/*
 * Rejects names that are empty, are a dot entry, or hold a separator or control character, and
 * joins a name to the data folder.
 */
#include "netfile/net_file_name.hpp"

namespace nw {

std::string fileNameProblem(std::string_view name) {
    if (name.empty()) return "the file name is empty";
    if (name == "." || name == "..") return "\"" + std::string(name) + "\" is not a file name";
    for (const char c : name) {
        if (c == '/' || c == '\\')
            return "a file name may not contain \"" + std::string(1, c) + "\"";
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "a file name may not contain control characters";
    }
    return {};
}

std::filesystem::path networkFilePath(const std::filesystem::path& dataFolder,
                                      std::string_view name) {
    // Nothing is checked here, so pass a name that fileNameProblem has already accepted.
    return dataFolder / "Data" / std::filesystem::path(std::string(name));
}

}  // namespace nw
