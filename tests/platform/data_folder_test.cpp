/*
 * Checks how the data folder is chosen from an override, XDG_DATA_HOME and HOME, and how folders
 * are created and plain files recognised. The first two tests change variables that belong to the
 * whole process, so they build their guards before setting anything and the old values return even
 * when an assertion ends the test early. The disk tests work below a scratch folder and first
 * assert that its path is not empty.
 */
#include "platform/data_folder.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "scratch_folder.hpp"

namespace nw {
namespace {

// Sets or clears an environment variable for the length of a test.
class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        // The value is copied because the pointer from getenv may not stay valid once setenv
        // changes the variable. An unset variable leaves saved_ empty, so the destructor unsets it
        // again rather than setting it to "".
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvironmentGuard() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Kept as a bare pointer, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(ApplicationDataFolder, OverrideThenAbsoluteXdgThenHome) {
    // An empty override counts as none, but a relative one is taken as given. A relative or empty
    // XDG value falls through to HOME.
    const struct {
        std::optional<std::filesystem::path> override;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::filesystem::path expected;
    } cases[] = {
        {"/data/dir", "/xdg", "/home/u", "/data/dir"},
        {"relative/dir", "/xdg", "/home/u", "relative/dir"},
        {std::nullopt, "/xdg", "/home/u", "/xdg/neuroweave"},
        {std::filesystem::path{}, "/xdg", "/home/u", "/xdg/neuroweave"},
        {std::nullopt, "relative/xdg", "/home/u", "/home/u/.local/share/neuroweave"},
        {std::nullopt, "", "/home/u", "/home/u/.local/share/neuroweave"},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/neuroweave"},
    };
    EnvironmentGuard xdg("XDG_DATA_HOME");
    EnvironmentGuard home("HOME");
    for (const auto& c : cases) {
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(applicationDataFolder(c.override), c.expected)
            << "xdg " << c.xdg.value_or("(unset)") << ", home " << c.home.value_or("(unset)");
    }
}

TEST(ApplicationDataFolder, WithoutHomeUsesTheUserDatabase) {
    EnvironmentGuard xdg("XDG_DATA_HOME");
    EnvironmentGuard home("HOME");
    xdg.set(std::nullopt);
    home.set(std::nullopt);
    const std::filesystem::path folder = applicationDataFolder(std::nullopt);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // The home folder depends on the account running the test, so the last two parts of the path
    // are compared, not the whole.
    EXPECT_EQ(folder.filename(), "neuroweave");
    EXPECT_EQ(folder.parent_path().filename(), "share");
}

TEST(EnsureFolder, CreatesNestedFoldersAndReportsWhatIsInTheWay) {
    testing::ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string error;

    const auto nested = scratch.path() / "a" / "b" / "Data";
    EXPECT_TRUE(ensureFolder(nested, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(ensureFolder(nested, error)) << "an existing folder is fine";

    const auto file = scratch.path() / "plain-file";
    // The temporary stream closes at the end of the statement, so the file is on disk before
    // ensureFolder looks at it.
    std::ofstream(file) << "x";
    // Cleared so that a message from an earlier call cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(ensureFolder(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(ensureFolder(file / "below", error));
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_FALSE(ensureFolder({}, error));
    EXPECT_FALSE(error.empty());
}

TEST(FileExists, OnlyForRegularFiles) {
    testing::ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const auto file = scratch.path() / "net";
    std::ofstream(file) << "<NetSave/>";
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(scratch.path()));
    EXPECT_FALSE(fileExists(scratch.path() / "missing"));
    // A path leading through a plain file must give false rather than throw.
    EXPECT_FALSE(fileExists(file / "below"));
}

}  // namespace
}  // namespace nw
