#pragma once
// Where the program keeps the user's files: the settings store and the saved networks.

#include <filesystem>
#include <optional>
#include <string>

namespace nw {

// The folder given on the command line (--data-dir) if any; else $XDG_DATA_HOME/neuroweave when
// that variable holds an absolute path (a relative one is ignored, as the XDG rules ask); else
// $HOME/.local/share/neuroweave, with the home folder taken from the user database when HOME is
// unset. Returns an empty path when no home folder can be found at all.
std::filesystem::path applicationDataFolder(const std::optional<std::filesystem::path>& override);

// The program's data folder for this run: set once from the command line at start-up, read by
// everything that stores files (settings, networks).
void setDataFolderOverride(std::optional<std::filesystem::path> override);
std::filesystem::path dataFolder();

// Creates the folder and its parents if missing. Returns false with a message naming the folder
// and the reason when it cannot be created or a non-folder is in the way.
bool ensureFolder(const std::filesystem::path& folder, std::string& error);

// True for an existing regular file (or a link to one); false for folders and on any error.
bool fileExists(const std::filesystem::path& file);

}  // namespace nw
