// With the sanitizers on, GCC 12 warns falsely about std::function members inside std::regex's
// own automaton; std::function comes in with the test framework.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>

#include "anatomy/color_markup.hpp"
#include "anatomy/info_texts.hpp"

namespace nw {
namespace {

// Ties together two views of one table: entries() gives the finished markup strings, texts() the
// title, description and function they are checked against. The size and the two outer titles pin
// the order, which matters because labels choose entries by index.
struct TableCase {
    const char* name;
    const InfoEntryTable& (*entries)();
    std::span<const InfoEntryText> (*texts)();
    int size;
    const char* firstTitle;
    const char* lastTitle;
};

const TableCase kTables[] = {
    {"Skeleton", skeletonEntries, skeletonTexts, 20, "Skull", "Clavicle"},
    {"muscleScripts", muscleEntries, muscleTexts, 9, "Deltoid", "Masseter"},
    {"HeartScript", heartEntries, heartTexts, 8, "Aorta", "The superior vena cava (SVC)"},
    {"LungsScripts", lungsEntries, lungsTexts, 11, "Trachea", "Right Main Stem Bronches"},
    {"StomchScripts", stomachEntries, stomachTexts, 13, "Mouth Buccal Cavity", "Tongue"},
    {"CirculaoryScripts", circulatoryEntries, circulatoryTexts, 28, "External Jugular Vein",
     "Common Carotid Artery"},
};

// Counts a full stop only at the end of the text or before a space. "One. Two." gives 2, while the
// point in "2.5" is not counted, nor is one followed by a line break.
int countSentences(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' && (i + 1 == text.size() || text[i + 1] == ' ')) ++count;
    }
    return count;
}

const RgbaF kRed{1, 0, 0, 1};

TEST(InfoTexts, EveryEntryHasRedTitleDescriptionRedFunctionHeadingAndFunction) {
    // Empty first line, red "Title:", description, one or two line breaks, red "Function:",
    // the function paragraph, then at most two further line breaks.
    const std::regex entryShape(
        "\n<color=red>([^<\n]+):</color>\n([^<]+?)\n\n?<color=red>Function:</"
        "color>\n([^<]+?)\n{0,2}");
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        const InfoEntryTable& entries = table.entries();
        // The sizes must match before anything else is checked, because the same i indexes both
        // entries() and texts() below.
        ASSERT_EQ(entries.size(), table.size);
        ASSERT_EQ(static_cast<int>(table.texts().size()), table.size);
        EXPECT_EQ(table.texts().front().title, table.firstTitle);
        EXPECT_EQ(table.texts().back().title, table.lastTitle);
        for (int i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string& entry = *entries.at(i);
            std::smatch parts;
            // The whole entry has to match, not just a part of it. The matches in parts point into
            // entry, so entry must outlive them, and a failed match ends the test before they are
            // read.
            ASSERT_TRUE(std::regex_match(entry, parts, entryShape)) << entry;
            // The group stops before the colon, so it can be compared with the bare title.
            EXPECT_EQ(parts[1].str(), table.texts()[static_cast<std::size_t>(i)].title);
            const std::string description = parts[2].str();
            const std::string function = parts[3].str();
            // The limits are two to four sentences for a description and one to three for a
            // function.
            EXPECT_GE(countSentences(description), 2) << description;
            EXPECT_LE(countSentences(description), 4) << description;
            EXPECT_GE(countSentences(function), 1) << function;
            EXPECT_LE(countSentences(function), 3) << function;

            // Drawn, exactly the two headings are red and the rest is in the normal colour.
            const std::vector<MarkupRun> runs = parseColorMarkup(entry);
            // The five runs are the leading line break, the title, the description with its line
            // breaks, the heading "Function:" and the function paragraph. A stray tag or angle
            // bracket in the text would fail the pattern above or change this count.
            ASSERT_EQ(runs.size(), 5u);
            EXPECT_EQ(runs[0], (MarkupRun{"\n", std::nullopt}));
            EXPECT_EQ(runs[1], (MarkupRun{parts[1].str() + ":", kRed}));
            EXPECT_FALSE(runs[2].colour);
            EXPECT_EQ(runs[3], (MarkupRun{"Function:", kRed}));
            EXPECT_FALSE(runs[4].colour);
        }
    }
}

// at() returns a pointer and uses null to say that there is no entry. The checks sit right at both
// edges: -1 and size have none, size - 1 is the last that does.
TEST(InfoTexts, IndexOutsideTableNamesNoEntry) {
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.entries().at(-1), nullptr);
        EXPECT_EQ(table.entries().at(table.size), nullptr);
        EXPECT_NE(table.entries().at(table.size - 1), nullptr);
    }
}

// A title does not identify an entry across tables: "Pulmonary Artery" is heart entry 1 and
// circulatory entry 6. The title checks make sure that the fixed indexes still point at the
// intended pair before the full texts are compared.
TEST(InfoTexts, SharedTitlesCarryTheirOwnTexts) {
    const InfoEntryText& heartArtery = heartTexts()[1];
    const InfoEntryText& vesselArtery = circulatoryTexts()[6];
    EXPECT_EQ(heartArtery.title, "Pulmonary Artery");
    EXPECT_EQ(vesselArtery.title, "Pulmonary Artery");
    EXPECT_NE(*heartEntries().at(1), *circulatoryEntries().at(6));

    const InfoEntryText& breathingDiaphragm = lungsTexts()[7];
    const InfoEntryText& digestiveDiaphragm = stomachTexts()[11];
    EXPECT_EQ(breathingDiaphragm.title, "Diaphragm");
    EXPECT_EQ(digestiveDiaphragm.title, "Diaphragm");
    EXPECT_NE(*lungsEntries().at(7), *stomachEntries().at(11));
}

TEST(InfoTexts, NoTwoEntriesShareAParagraph) {
    // The set holds views and not copies, so it relies on the tables' text staying in place for
    // the whole test.
    std::set<std::string_view> paragraphs;
    int total = 0;
    for (const TableCase& table : kTables) {
        for (const InfoEntryText& text : table.texts()) {
            // insert() reports false in second when the paragraph is already there. Descriptions
            // and functions go into one set, so a description reused as another entry's function
            // is caught too.
            EXPECT_TRUE(paragraphs.insert(text.description).second) << text.title;
            EXPECT_TRUE(paragraphs.insert(text.function).second) << text.title;
            ++total;
        }
    }
    // The sum of the table sizes: 20 + 9 + 8 + 11 + 13 + 28 = 89.
    EXPECT_EQ(total, 89);
}

}  // namespace
}  // namespace nw
