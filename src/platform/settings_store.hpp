#pragma once
// A small persistent store of string and integer values by key, kept in one text file.
//
// The file is read once, at construction, and written whole after every change: first to a
// temporary file in the same folder, flushed to disk, then renamed over the old one. A crash at
// any moment therefore leaves either the old file or the new one, never a mix. A missing file
// reads as an empty store; unreadable lines are skipped, so a damaged file costs only the damaged
// entries.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace nw {

class SettingsStore {
  public:
    explicit SettingsStore(std::filesystem::path file);

    bool hasKey(std::string_view key) const;

    // The stored value, or `defaultValue` when the key is missing or holds the other kind.
    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each change is written to the file at once. On a failed write the change still holds for
    // this run, the call returns false and lastError() says what went wrong; the file keeps its
    // previous content. A key holds one value: setting an int replaces a string and vice versa.
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();

    // Why the last load or write failed, or which lines of the file could not be read; empty
    // after a clean load or a successful write.
    const std::string& lastError() const { return lastError_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    using Value = std::variant<int, std::string>;

    void load();
    bool save();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    std::string lastError_;
};

}  // namespace nw
