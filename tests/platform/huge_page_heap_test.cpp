#include "platform/huge_page_heap.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace nw {
namespace {

// Sets and restores the variables the restart reads and writes, so that each case starts from
// the environment it names and the test program keeps its own.
class Environment {
  public:
    Environment() {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) saved_[index(name)] = v;
    }
    ~Environment() {
        for (const char* name : kNames) {
            if (const auto& v = saved_[index(name)])
                setenv(name, v->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    static std::optional<std::string> get(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }

    static constexpr const char* kNames[] = {"GLIBC_TUNABLES", "NW_HUGE_PAGE_HEAP",
                                             "NW_HUGE_PAGE_HEAP_TUNABLES"};

  private:
    static std::size_t index(const char* name) {
        for (std::size_t i = 0; i < 3; ++i)
            if (std::string(kNames[i]) == name) return i;
        return 0;
    }
    std::optional<std::string> saved_[3];
};

char* kArgv[] = {const_cast<char*>("neuroweave"), nullptr};

// None of these cases restarts the process (a restart would replace the test program); they
// check what the restarted program, or one told not to restart, does with its environment.
TEST(HugePageHeap, TheRestartedProgramGetsTheEnvironmentItWasGiven) {
    Environment keep;
    // Started with tunables of the user's own.
    setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=3:glibc.malloc.hugetlb=1", 1);
    setenv("NW_HUGE_PAGE_HEAP", "restarted", 1);
    setenv("NW_HUGE_PAGE_HEAP_TUNABLES", "glibc.malloc.tcache_count=3", 1);
    restartWithHugePageHeap(kArgv);
    EXPECT_EQ(Environment::get("GLIBC_TUNABLES"), "glibc.malloc.tcache_count=3");
    EXPECT_EQ(Environment::get("NW_HUGE_PAGE_HEAP"), std::nullopt);
    EXPECT_EQ(Environment::get("NW_HUGE_PAGE_HEAP_TUNABLES"), std::nullopt);

    // Started with none.
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    setenv("NW_HUGE_PAGE_HEAP", "restarted", 1);
    restartWithHugePageHeap(kArgv);
    EXPECT_EQ(Environment::get("GLIBC_TUNABLES"), std::nullopt);
    EXPECT_EQ(Environment::get("NW_HUGE_PAGE_HEAP"), std::nullopt);
}

TEST(HugePageHeap, AUserSettingOrTheTunableAlreadySetLeavesEverythingAsItIs) {
    Environment keep;
    setenv("NW_HUGE_PAGE_HEAP", "0", 1);
    unsetenv("GLIBC_TUNABLES");
    restartWithHugePageHeap(kArgv);
    EXPECT_EQ(Environment::get("NW_HUGE_PAGE_HEAP"), "0");
    EXPECT_EQ(Environment::get("GLIBC_TUNABLES"), std::nullopt);

    unsetenv("NW_HUGE_PAGE_HEAP");
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
    restartWithHugePageHeap(kArgv);
    EXPECT_EQ(Environment::get("GLIBC_TUNABLES"), "glibc.malloc.hugetlb=0");
    EXPECT_EQ(Environment::get("NW_HUGE_PAGE_HEAP"), std::nullopt);
}

}  // namespace
}  // namespace nw
