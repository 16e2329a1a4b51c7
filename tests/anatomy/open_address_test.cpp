/*
 * Checks how an address leaves the program. isOpenableAddress judges the address,
 * openOutsideAddress hands an accepted one to a process spawner together with xdg-open, and
 * spawnDetached is the spawner that starts real programs. Because the spawner is a parameter, the
 * tests can record the arguments or fake a failure without opening a browser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anatomy/open_address.hpp"

namespace nw {
namespace {

TEST(OpenAddress, OnlyWebAndStoreAddressesPass) {
    // The scheme is compared without regard to case, must begin at the first character and needs
    // something after its "//". Control characters such as a line break or 0x7f rule out an
    // address that is otherwise well formed.
    const struct {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://neuroweave.org/privacy", true},
        {"http://example.org", true},
        {"market://details?id=org.neuroweave.anatomy", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"smb://host/share", false},
        {"https://", false},
        {"https:example.org", false},
        {"", false},
        {"--help", false},
        {" https://example.org", false},
        {"xhttps://example.org", false},
        {"https://example.org/\nrm -rf ~", false},
        {"https://example.org/\x7f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOpenableAddress(c.address), c.openable) << "address: " << c.address;
    }
}

TEST(OpenAddress, HandsTheAddressToTheOpenerAsOneArgument) {
    std::vector<std::vector<std::string>> calls;
    const ProcessSpawner record = [&](const std::vector<std::string>& argv) {
        calls.push_back(argv);
        return true;
    };
    // Spaces, quotes and shell signs must arrive unchanged in one argument, with no shell to split
    // or expand them.
    const std::string tricky = "https://example.org/a b;rm -rf ~&x=$(id)'\"";
    EXPECT_EQ(openOutsideAddress(tricky, record), OpenAddressResult::Opened);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", tricky}));

    EXPECT_EQ(openOutsideAddress("file:///etc/passwd", record), OpenAddressResult::RejectedAddress);
    // The count is still 1, so the refused address never reached the spawner.
    EXPECT_EQ(calls.size(), 1u);

    const ProcessSpawner failing = [](const std::vector<std::string>&) { return false; };
    EXPECT_EQ(openOutsideAddress("https://example.org", failing), OpenAddressResult::StartFailed);
}

TEST(OpenAddress, SpawnerStartsProgramsFromThePathAndReportsMissingOnes) {
    EXPECT_TRUE(spawnDetached({"true"}));
    EXPECT_FALSE(spawnDetached({"nw-no-such-program-4f1c"}));
    EXPECT_FALSE(spawnDetached({}));
}

}  // namespace
}  // namespace nw
