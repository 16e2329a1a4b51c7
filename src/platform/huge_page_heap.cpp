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
constexpr const char* kRestarted = "restarted";
// The tunables the program was started with, if any, kept across the restart.
constexpr const char* kSaved = "NW_HUGE_PAGE_HEAP_TUNABLES";
constexpr const char* kTunable = "glibc.malloc.hugetlb";

// After the restart the C library has read its tunables: the environment goes back to what the
// program was given, so that whatever it starts (a browser for a web page) inherits nothing.
void restoreEnvironment() {
    if (const char* saved = std::getenv(kSaved))
        setenv("GLIBC_TUNABLES", saved, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kSaved);
    unsetenv(kSwitch);
}

}  // namespace

void restartWithHugePageHeap(char** argv) {
    if (const char* state = std::getenv(kSwitch)) {
        if (std::strcmp(state, kRestarted) == 0) restoreEnvironment();
        return;  // restarted already, or turned off by the user
    }
    if (kSanitized || !argv || !argv[0]) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, kTunable)) return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += kTunable;
    value += "=1";
    // The file itself rather than /proc/self/exe, whose name the process would then carry.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    self[length] = '\0';
    if (tunables && setenv(kSaved, tunables, 1) != 0) return;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) == 0 && setenv(kSwitch, kRestarted, 1) == 0)
        execv(self, argv);
    // Still here: the restart failed, and the program goes on as it is, on small pages.
    restoreEnvironment();
}

}  // namespace nw
