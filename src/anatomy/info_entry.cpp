#include "anatomy/info_entry.hpp"

namespace nw {

namespace {
constexpr std::string_view kHeadingOpen = "<color=red>";
constexpr std::string_view kHeadingClose = "</color>";
constexpr std::string_view kFunctionHeading = "Function:";
}  // namespace

std::string buildInfoEntry(const InfoEntryText& text) {
    std::string entry;
    entry.reserve(text.title.size() + text.description.size() + text.function.size() + 64);
    entry += '\n';
    entry += kHeadingOpen;
    entry += text.title;
    entry += ':';
    entry += kHeadingClose;
    entry += '\n';
    entry += text.description;
    // An empty line between the description and the function heading keeps the two readable
    // apart in the narrow text box.
    entry += "\n\n";
    entry += kHeadingOpen;
    entry += kFunctionHeading;
    entry += kHeadingClose;
    entry += '\n';
    entry += text.function;
    entry += '\n';
    return entry;
}

InfoEntryTable::InfoEntryTable(std::span<const InfoEntryText> texts) {
    entries_.reserve(texts.size());
    for (const InfoEntryText& text : texts)
        entries_.push_back(buildInfoEntry(text));
}

const std::string* InfoEntryTable::at(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

}  // namespace nw
