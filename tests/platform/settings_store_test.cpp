/*
 * Checks that a settings store keeps string and integer values in a file across reopening, damage
 * and failed writes. The tests write through one store object, then open another on the same path,
 * so the second can only know what reached the disk. Others put raw bytes in the file first and
 * look at what loads and what the error text says. The fixture gives each test its own scratch
 * folder, so leftover temporary files show up in a plain folder listing.
 */
#include "platform/settings_store.hpp"

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch_folder.hpp"

namespace nw {
namespace {

using namespace std::string_literals;

// The stream is a temporary, so it is flushed and closed when the statement ends, and a store
// opened next sees the full content. Binary mode keeps \r\n and stray bytes as given.
void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A missing or empty file inserts nothing, so the result is then an empty string.
    content << in.rdbuf();
    return content.str();
}

// The listing order is unspecified. Callers compare with a one-element vector, which also proves
// that nothing else is in the folder.
std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test works with a path relative
    // to an empty folder name.
    void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }
    // Only names the file. It does not exist until a test or a store writes it.
    std::filesystem::path file() const { return scratch_.path() / "settings"; }

    testing::ScratchFolder scratch_;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopening) {
    // The pairs target characters that the line format itself uses: spaces separate fields,
    // newlines end entries and backslashes start escapes. Empty keys and values must survive too.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Path", "/home/user/.local/share/neuroweave/Data/net 1"},
        {"empty", ""},
        {"multi line", "first\nsecond\r\nthird"},
        {"back\\slash key", "C:\\nets\\n1 \\\\ end\\"},
        {"spaces", "  padded  "},
        {"unicode", "нейрон ✓"},
        {"", "empty key"},
    };
    {
        SettingsStore store(file());
        EXPECT_TRUE(store.lastError().empty()) << store.lastError();
        for (const auto& [key, value] : strings)
            ASSERT_TRUE(store.setString(key, value));
        ASSERT_TRUE(store.setInt("training", 1));
        // The lowest 32-bit int, spelled as a subtraction because 2147483648 does not fit in an
        // int literal.
        ASSERT_TRUE(store.setInt("negative", -2147483647 - 1));
    }
    SettingsStore store(file());
    EXPECT_TRUE(store.lastError().empty()) << store.lastError();
    for (const auto& [key, value] : strings) {
        EXPECT_TRUE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getString(key, "default"), value) << key;
    }
    EXPECT_EQ(store.getInt("training", 0), 1);
    EXPECT_EQ(store.getInt("negative", 0), -2147483647 - 1);
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_EQ(store.getInt("missing", 7), 7);
    EXPECT_EQ(store.getString("missing", "none"), "none");
    // A key holds one kind of value; asking for the other kind gives the default.
    EXPECT_EQ(store.getInt("Path", -1), -1);
    EXPECT_EQ(store.getString("training", "default"), "default");
}

TEST_F(SettingsStoreTest, SettingOtherKindReplacesAndDeletionsPersist) {
    {
        SettingsStore store(file());
        ASSERT_TRUE(store.setString("a", "text"));
        // The integer takes the place of the string under the same key, so after reopening getInt
        // gives 5 and getString falls back to its default.
        ASSERT_TRUE(store.setInt("a", 5));
        ASSERT_TRUE(store.setInt("b", 1));
        ASSERT_TRUE(store.setInt("c", 2));
        ASSERT_TRUE(store.deleteKey("b"));
        // Deleting a key that was never set counts as success.
        ASSERT_TRUE(store.deleteKey("never-there"));
    }
    {
        SettingsStore store(file());
        EXPECT_EQ(store.getInt("a", 0), 5);
        EXPECT_EQ(store.getString("a", "gone"), "gone");
        EXPECT_FALSE(store.hasKey("b"));
        EXPECT_TRUE(store.hasKey("c"));
        ASSERT_TRUE(store.deleteAll());
        // Checked on the live object here and on a reopened one below, so the deletion must take
        // effect both in memory and on disk.
        EXPECT_FALSE(store.hasKey("a"));
    }
    SettingsStore store(file());
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_FALSE(store.hasKey("c"));
}

TEST_F(SettingsStoreTest, MissingFileIsEmptyAndNotAnError) {
    SettingsStore store(file());
    EXPECT_FALSE(store.hasKey("Path"));
    EXPECT_TRUE(store.lastError().empty()) << store.lastError();
    EXPECT_FALSE(std::filesystem::exists(file())) << "reading alone must not create the file";
}

TEST_F(SettingsStoreTest, DamagedLinesAreSkippedAndTheRestIsRead) {
    // The s suffix on the joined literal keeps the embedded zero byte. A plain C string would end
    // there and lose the last two lines.
    writeFile(file(),
              "# neuroweave settings\n"
              "i good 4\n"
              "x unknown kind\n"
              "i bad notanumber\n"
              "i big 99999999999\n"
              "s badescape a\\qb\n"
              "s danglingescape a\\\n"
              "i\n"
              "s nokeyend\n"
              "\n"
              "s crlf windows\r\n"
              "\x01\xff\x00garbage\n"
              "s after garbage ok\n"
              "i cut 12"s);
    SettingsStore store(file());
    EXPECT_EQ(store.getInt("good", 0), 4);
    EXPECT_EQ(store.getString("crlf", ""), "windows");
    // The key ends at the first space after it, so "s after garbage ok" gives key "after" and
    // value "garbage ok".
    EXPECT_EQ(store.getString("after", ""), "garbage ok");
    for (const char* key : {"unknown", "bad", "big", "badescape", "danglingescape", "nokeyend"}) {
        EXPECT_FALSE(store.hasKey(key)) << key;
    }
    // The last line has no newline: a cut-off write, and its value may be cut too.
    EXPECT_FALSE(store.hasKey("cut"));
    // Nine is the six keys checked above, the lone "i", the garbage line and the cut last line.
    // The comment line and the blank line are not counted.
    EXPECT_NE(store.lastError().find("skipped 9"), std::string::npos) << store.lastError();

    // The next write leaves a clean file.
    ASSERT_TRUE(store.setInt("fresh", 1));
    SettingsStore reopened(file());
    EXPECT_TRUE(reopened.lastError().empty()) << reopened.lastError();
    EXPECT_EQ(reopened.getInt("good", 0), 4);
    EXPECT_EQ(reopened.getInt("fresh", 0), 1);
}

TEST_F(SettingsStoreTest, RandomBytesNeverBreakTheStore) {
    // The fixed seed gives the same byte sequences on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 299, so an empty file is possible too.
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) {
            // Mostly characters of the format itself, so that many lines get far in the parser.
            const char alphabet[] = "is \\\n\r0123-x#ns";
            // One character in four is an arbitrary byte. The others come from the alphabet, where
            // the -1 leaves out the terminating zero.
            c = random() % 4 == 0 ? static_cast<char>(random())
                                  : alphabet[random() % (sizeof alphabet - 1)];
        }
        writeFile(file(), bytes);
        SettingsStore store(file());
        ASSERT_TRUE(store.setString("key", "value")) << store.lastError();
        SettingsStore reopened(file());
        ASSERT_EQ(reopened.getString("key", ""), "value");
        // No error on reopening means the write replaced the damaged content instead of adding to
        // it.
        ASSERT_TRUE(reopened.lastError().empty()) << reopened.lastError();
    }
}

TEST_F(SettingsStoreTest, CrashDuringAWriteLeavesTheOldFileWhole) {
    {
        SettingsStore store(file());
        ASSERT_TRUE(store.setString("Path", "net-a"));
        ASSERT_TRUE(store.setInt("training", 1));
    }
    const std::string before = readFile(file());
    EXPECT_EQ(folderEntries(scratch_.path()), std::vector<std::string>{"settings"})
        << "a finished write leaves no temporary file";

    // What a crash between writing the temporary file and the rename leaves behind.
    const auto stale = scratch_.path() / ".settings.Ab12Cd";
    writeFile(stale, "# neuroweave settings\ns Path net-b-half-writ");
    {
        SettingsStore store(file());
        EXPECT_EQ(store.getString("Path", ""), "net-a");
        EXPECT_EQ(store.getInt("training", 0), 1);
        // Opening and reading must leave the file identical byte for byte.
        EXPECT_EQ(readFile(file()), before);
        ASSERT_TRUE(store.setString("Path", "net-c"));
    }
    EXPECT_EQ(SettingsStore(file()).getString("Path", ""), "net-c");
    EXPECT_TRUE(std::filesystem::exists(stale)) << "someone else's temporary file is left alone";

    // A writer without the rename step could leave a truncated file: its whole lines still load,
    // the cut one is dropped.
    const std::string full = readFile(file());
    // The 14 characters are the 12 of "i training 1" plus a newline on each side. This confirms
    // that the integer is the last line before the next step cuts it.
    ASSERT_EQ(full.substr(full.size() - 14), "\ni training 1\n");
    // Only the final newline goes. The value 1 is still complete, yet the entry must be dropped,
    // since a reader cannot tell 1 from the start of 12.
    writeFile(file(), full.substr(0, full.size() - 1));
    SettingsStore truncated(file());
    EXPECT_EQ(truncated.getString("Path", ""), "net-c");
    EXPECT_FALSE(truncated.hasKey("training"));
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedAndKeepsTheValueForThisRun) {
    const auto inMissingFolder = scratch_.path() / "no-such-folder" / "settings";
    SettingsStore store(inMissingFolder);
    // The parent folder is missing and the store does not create it, so the write fails while the
    // new value stays readable in memory.
    EXPECT_FALSE(store.setString("Path", "net"));
    EXPECT_NE(store.lastError().find(inMissingFolder.string()), std::string::npos)
        << store.lastError();
    EXPECT_EQ(store.getString("Path", ""), "net");
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));

    // A folder where the file should be: the read is reported, the rename fails, and the
    // temporary file is cleaned up.
    const auto folderInTheWay = scratch_.path() / "blocked";
    std::filesystem::create_directory(folderInTheWay);
    SettingsStore blocked(folderInTheWay);
    EXPECT_FALSE(blocked.lastError().empty());
    EXPECT_FALSE(blocked.setInt("training", 1));
    EXPECT_NE(blocked.lastError().find("blocked"), std::string::npos) << blocked.lastError();
    EXPECT_EQ(folderEntries(scratch_.path()), std::vector<std::string>{"blocked"});
    EXPECT_TRUE(std::filesystem::is_empty(folderInTheWay));

    // Once the write succeeds again the error clears.
    std::filesystem::remove(folderInTheWay);
    // The same object is used again, so a failed write must not stop later ones.
    EXPECT_TRUE(blocked.setInt("training", 1)) << blocked.lastError();
    EXPECT_TRUE(blocked.lastError().empty());
    EXPECT_EQ(SettingsStore(folderInTheWay).getInt("training", 0), 1);
}

TEST_F(SettingsStoreTest, ReadOnlyFolderKeepsTheOldFile) {
    {
        SettingsStore store(file());
        ASSERT_TRUE(store.setString("Path", "net-a"));
    }
    const std::string before = readFile(file());
    // Mode 0500 allows listing and reading but no new entries, so the temporary file cannot be
    // created.
    ASSERT_EQ(::chmod(scratch_.path().c_str(), 0500), 0);
    // Root passes this check despite the mode. The write would then succeed and the expectations
    // below would fail, so the test is skipped.
    if (::access(scratch_.path().c_str(), W_OK) == 0) {
        ::chmod(scratch_.path().c_str(), 0700);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    SettingsStore store(file());
    // These checks must stay non-fatal: an ASSERT would return before the permissions are
    // restored, and the scratch folder could then not be removed.
    EXPECT_FALSE(store.setString("Path", "net-b"));
    EXPECT_FALSE(store.lastError().empty());
    ::chmod(scratch_.path().c_str(), 0700);
    EXPECT_EQ(readFile(file()), before);
}

}  // namespace
}  // namespace nw
