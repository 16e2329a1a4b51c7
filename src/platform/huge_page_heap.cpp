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

}  // namespace

void restartWithHugePageHeap(char** argv) {
    if (kSanitized || !argv || !argv[0]) return;
    // Set by the first start, or by the user to keep small pages: either way, no restart.
    if (std::getenv(kSwitch)) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, kTunable)) return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += kTunable;
    value += "=1";
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0 || setenv(kSwitch, "1", 1) != 0) return;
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
}

}  // namespace nw
