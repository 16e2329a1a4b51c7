#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/huge_page_heap.hpp"

namespace nw {
namespace {

constexpr const char* kReportTo = "NW_TEST_ENVIRONMENT_REPORT";

std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string("=") + v : std::string("(unset)");
}

// The other half of the test below: run again by the restart, it writes down the environment
// the restarted program sees. Run on its own it has nothing to do.
TEST(HugePageHeap, RestartedRunReportsItsEnvironment) {
    const char* path = std::getenv(kReportTo);
    if (!path) GTEST_SKIP() << "only run by the restart test";
    // First thing, as the program's main does.
    std::string self = "huge_page_test";
    char* argv[] = {self.data(), nullptr};
    restartWithHugePageHeap(argv);
    std::ofstream(path) << "GLIBC_TUNABLES" << variable("GLIBC_TUNABLES") << "\n"
                        << "NW_HUGE_PAGE_HEAP" << variable("NW_HUGE_PAGE_HEAP") << "\n";
}

// The restart changes the environment only for the C library's start-up: the restarted program,
// and whatever it starts in turn (a browser), see the environment the user gave, with or without
// tunables of their own.
TEST(HugePageHeap, TheRestartedProgramSeesTheEnvironmentItWasStartedWith) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no restart under the sanitizer";
#endif
    for (const char* tunables :
         {static_cast<const char*>(nullptr), "glibc.malloc.tcache_count=7"}) {
        SCOPED_TRACE(tunables ? tunables : "no tunables");
        char path[] = "/tmp/nw_huge_page_test_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (tunables)
                setenv("GLIBC_TUNABLES", tunables, 1);
            else
                unsetenv("GLIBC_TUNABLES");
            unsetenv("NW_HUGE_PAGE_HEAP");
            setenv(kReportTo, path, 1);
            std::string self = "huge_page_test";
            std::string filter = "--gtest_filter=HugePageHeap.RestartedRunReportsItsEnvironment";
            char* argv[] = {self.data(), filter.data(), nullptr};
            restartWithHugePageHeap(argv);
            _exit(3);  // no restart
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the program was not restarted";
        std::stringstream report;
        report << std::ifstream(path).rdbuf();
        std::remove(path);
        const std::string expected = std::string("GLIBC_TUNABLES") +
                                     (tunables ? std::string("=") + tunables : "(unset)") +
                                     "\nNW_HUGE_PAGE_HEAP(unset)\n";
        EXPECT_EQ(report.str(), expected);
    }
}

// A user who keeps small pages, or who set the tunable already, gets no restart and an
// environment left exactly as it was.
TEST(HugePageHeap, AUserSettingOrTheTunableAlreadySetLeavesEverythingAsItIs) {
    const std::string tunablesBefore = variable("GLIBC_TUNABLES");
    const std::string switchBefore = variable("NW_HUGE_PAGE_HEAP");
    std::string self = "huge_page_test";
    char* argv[] = {self.data(), nullptr};

    setenv("NW_HUGE_PAGE_HEAP", "0", 1);
    unsetenv("GLIBC_TUNABLES");
    restartWithHugePageHeap(argv);
    EXPECT_EQ(variable("NW_HUGE_PAGE_HEAP"), "=0");
    EXPECT_EQ(variable("GLIBC_TUNABLES"), "(unset)");

    unsetenv("NW_HUGE_PAGE_HEAP");
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
    restartWithHugePageHeap(argv);
    EXPECT_EQ(variable("GLIBC_TUNABLES"), "=glibc.malloc.hugetlb=0");
    EXPECT_EQ(variable("NW_HUGE_PAGE_HEAP"), "(unset)");

    const auto restore = [](const char* name, const std::string& was) {
        if (was == "(unset)")
            unsetenv(name);
        else
            setenv(name, was.substr(1).c_str(), 1);
    };
    restore("GLIBC_TUNABLES", tunablesBefore);
    restore("NW_HUGE_PAGE_HEAP", switchBefore);
}

}  // namespace
}  // namespace nw
