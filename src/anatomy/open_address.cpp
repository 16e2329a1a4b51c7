/*
 * Checks an address and starts the desktop's opener on it. The address passes the scheme and
 * character test first, and only then becomes the second element of an argument list, which goes
 * to the caller's spawner or, if that is empty, to the real one. The result tells a refused
 * address from a failed start.
 */
#include "anatomy/open_address.hpp"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <thread>

extern char** environ;

namespace nw {

namespace {

constexpr std::array<std::string_view, 3> kAllowedSchemes{"https", "http", "market"};
constexpr std::string_view kOpener = "xdg-open";

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isControl(char c) {
    // Without the cast, bytes of UTF-8 text could be negative where char is signed and would count
    // as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

}  // namespace

bool isOpenableAddress(std::string_view address) {
    const std::size_t separator = address.find("://");
    if (separator == std::string_view::npos || separator + 3 >= address.size()) return false;
    std::string scheme(address.substr(0, separator));
    for (char& c : scheme)
        c = lowerAscii(c);
    bool allowed = false;
    for (std::string_view s : kAllowedSchemes)
        allowed = allowed || scheme == s;
    if (!allowed) return false;
    for (char c : address) {
        if (isControl(c)) return false;
    }
    return true;
}

OpenAddressResult openOutsideAddress(std::string_view address, const ProcessSpawner& spawner) {
    if (!isOpenableAddress(address)) return OpenAddressResult::RejectedAddress;
    const std::vector<std::string> argv{std::string(kOpener), std::string(address)};
    const bool started = spawner ? spawner(argv) : spawnDetached(argv);
    return started ? OpenAddressResult::Opened : OpenAddressResult::StartFailed;
}

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) return false;
    // The opener usually returns quickly, but a browser started in its place may live on; the
    // program must not wait for either, nor leave a finished child unreaped.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so it is repeated until the child is reaped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace nw
