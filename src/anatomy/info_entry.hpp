#pragma once
// One rich-text entry of a body-system panel: a red title heading, the description, a red
// "Function:" heading and the paragraph on what the part does.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nw {

// The plain content of an entry; the markup around it is added by buildInfoEntry so that every
// table has exactly the same layout.
struct InfoEntryText {
    std::string_view title;
    std::string_view description;
    std::string_view function;
};

// "\n<color=red>Title:</color>\nDescription\n\n<color=red>Function:</color>\nFunction\n"
std::string buildInfoEntry(const InfoEntryText& text);

// The finished entries of one table, in the table's order, built once at first use.
class InfoEntryTable {
  public:
    explicit InfoEntryTable(std::span<const InfoEntryText> texts);

    int size() const { return static_cast<int>(entries_.size()); }
    // The entry for a button index, or nullptr when the index names no entry.
    const std::string* at(int index) const;

  private:
    std::vector<std::string> entries_;
};

}  // namespace nw
