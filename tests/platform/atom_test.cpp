#include "platform/atom.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nw {
namespace {

// Thousands of names interned in one go, as a layered area names its neurons, grow the table
// several times: every text keeps its id and its text, interning it again gives the same atom,
// and a look-up finds what was interned and nothing else.
TEST(Atom, InternedTextsKeepTheirIdsThroughGrowth) {
    EXPECT_TRUE(Atom().empty());
    EXPECT_EQ(Atom(""), Atom());
    EXPECT_EQ(Atom::lookup(""), Atom());

    const std::string prefix = "AtomTestName";
    std::vector<Atom> made;
    for (int i = 0; i < 20000; ++i)
        made.emplace_back(prefix + std::to_string(i));
    // Texts that differ only in their last characters, or in length.
    const Atom shortOne(prefix);
    const Atom longOne(prefix + std::string(100, 'x'));

    for (int i = 0; i < 20000; ++i) {
        const std::string text = prefix + std::to_string(i);
        ASSERT_EQ(made[i].str(), text);
        ASSERT_EQ(Atom(text), made[i]);
        ASSERT_EQ(Atom::lookup(text), made[i]);
        ASSERT_FALSE(made[i].empty());
    }
    for (int i = 1; i < 20000; ++i)
        ASSERT_NE(made[i], made[i - 1]);
    EXPECT_EQ(shortOne.str(), prefix);
    EXPECT_EQ(Atom::lookup(prefix), shortOne);
    EXPECT_EQ(Atom::lookup(prefix + std::string(100, 'x')), longOne);
    EXPECT_NE(shortOne, longOne);

    // Never interned: the empty atom, and the look-up does not intern it either.
    const std::string absent = prefix + "-absent";
    EXPECT_TRUE(Atom::lookup(absent).empty());
    EXPECT_TRUE(Atom::lookup(absent).empty());
    EXPECT_TRUE(Atom::lookup(prefix + "20000").empty());
    const Atom added(absent);
    EXPECT_FALSE(added.empty());
    EXPECT_EQ(Atom::lookup(absent), added);
    EXPECT_EQ(added.str(), absent);
}

}  // namespace
}  // namespace nw
