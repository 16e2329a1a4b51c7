#include "platform/huge_page_heap.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace nw {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kSwitch = "NW_HUGE_PAGE_HEAP";
constexpr const char* kTunable = "glibc.malloc.hugetlb";
// The switch's value in the restarted program, followed by "=" and the tunables the first start
// had, if it had any.
constexpr const char* kRestarted = "restarted";

}  // namespace

void restartWithHugePageHeap(char** argv) {
    // The restarted program: the C library has read its tunables, and the environment goes
    // back to what it was, so that the programs this one starts (a browser) get it unchanged.
    if (const char* marker = std::getenv(kSwitch);
        marker && std::strncmp(marker, kRestarted, std::strlen(kRestarted)) == 0) {
        const char* rest = marker + std::strlen(kRestarted);
        if (*rest == '=')
            setenv("GLIBC_TUNABLES", std::string(rest + 1).c_str(), 1);
        else
            unsetenv("GLIBC_TUNABLES");
        unsetenv(kSwitch);
        return;
    }
    if (kSanitized || !argv || !argv[0]) return;
    // Set by the user to keep small pages: no restart.
    if (std::getenv(kSwitch)) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, kTunable)) return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += kTunable;
    value += "=1";
    // The marker carries the tunables as they were, for the restarted program to put back.
    const std::string marker = tunables ? std::string(kRestarted) + "=" + tunables : kRestarted;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0 || setenv(kSwitch, marker.c_str(), 1) != 0)
        return;
    // The file itself rather than /proc/self/exe, whose name the process would then carry.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        execv(self, argv);
    }
    // Still here: the restart failed, and the program goes on as it is, on small pages.
    if (tunables)
        setenv("GLIBC_TUNABLES", tunables, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kSwitch);
}

}  // namespace nw
