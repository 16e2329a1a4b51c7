#pragma once
// Opening an outside page (the store page, the privacy-policy page) with the desktop's opener.
//
// The address is handed to `xdg-open` as one argument of a directly started process: no shell
// sees it, so quotes, semicolons or spaces in a setting cannot run anything. Only the schemes the
// viewer's pages use are let through, so a damaged or tampered setting cannot open a local file
// or start another program's handler.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nw {

// Starts a program with the given arguments (argv[0] is the program, looked up in PATH) without
// waiting for it; true if it was started.
using ProcessSpawner = std::function<bool(const std::vector<std::string>& argv)>;

enum class OpenAddressResult { Opened, RejectedAddress, StartFailed };

// True for "https://...", "http://..." and "market://..." (scheme in any letter case) with
// something after the "://" and no control characters.
bool isOpenableAddress(std::string_view address);

// Checks the address and hands it to `xdg-open` through `spawner`.
OpenAddressResult openOutsideAddress(std::string_view address, const ProcessSpawner& spawner);

// The real spawner: posix_spawnp with the process's environment; a background thread reaps the
// child so that no zombie is left behind.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace nw
