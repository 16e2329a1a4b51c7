/*
 * Finds the folder for the user's files and prepares it on disk. Candidates are tried in order:
 * the stored override, XDG_DATA_HOME, then the home folder from HOME or the user database. An
 * empty path means no candidate held, and ensureFolder turns it into an error message. The folder
 * is worked out again on each dataFolder call, so an override affects only calls made after it is
 * set.
 */
#include "platform/data_folder.hpp"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace nw {
namespace {

constexpr const char* kFolderName = "neuroweave";

std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty string count the same: no path.
    if (value == nullptr || *value == '\0') return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::filesystem::path homeFolder() {
    std::filesystem::path home = absoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    // Services and some sandboxes run without HOME; the user database still knows the folder.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still yields 0 but leaves found null, so both are checked. The
    // strings of entry live in buffer.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        std::filesystem::path fromDatabase(found->pw_dir);
        if (fromDatabase.is_absolute()) return fromDatabase;
    }
    return {};
}

}  // namespace

std::filesystem::path applicationDataFolder(const std::optional<std::filesystem::path>& override) {
    // An override is used as it stands: it may be relative, and kFolderName is not appended.
    if (override && !override->empty()) return *override;
    const std::filesystem::path xdg = absoluteFromEnvironment("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg / kFolderName;
    const std::filesystem::path home = homeFolder();
    if (home.empty()) return {};
    return home / ".local" / "share" / kFolderName;
}

bool ensureFolder(const std::filesystem::path& folder, std::string& error) {
    if (folder.empty()) {
        error = "no data folder: neither --data-dir, XDG_DATA_HOME nor a home folder is known";
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create folder " + folder.string() + ": " + code.message();
        return false;
    }
    if (!std::filesystem::is_directory(folder, code)) {
        error = "cannot use " + folder.string() +
                " as a folder: " + (code ? code.message() : std::string("it is not a folder"));
        return false;
    }
    return true;
}

bool fileExists(const std::filesystem::path& file) {
    std::error_code code;
    return std::filesystem::is_regular_file(file, code);
}

namespace {
std::optional<std::filesystem::path>& dataOverride() {
    static std::optional<std::filesystem::path> o;
    return o;
}
}  // namespace

void setDataFolderOverride(std::optional<std::filesystem::path> override) {
    dataOverride() = std::move(override);
}

std::filesystem::path dataFolder() {
    return applicationDataFolder(dataOverride());
}

}  // namespace nw
