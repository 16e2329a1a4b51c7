#pragma once
// Network file names typed by the user. A name decides a path inside the data folder, so only a
// plain file name is accepted: one that cannot reach outside the "Data" folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace nw {

// Empty when `name` is a plain file name; otherwise why it is not one.
std::string fileNameProblem(std::string_view name);

// dataFolder/Data/name, without an added extension.
std::filesystem::path networkFilePath(const std::filesystem::path& dataFolder,
                                      std::string_view name);

}  // namespace nw
