// The components of an object: those that fit inline and those that move to the heap read back
// the same, in order, through every way of reading them, and survive a move.

#include <gtest/gtest.h>

#include <vector>

#include "platform/component_list.hpp"

namespace nw {
namespace {

ComponentEntry entry(std::uint32_t i) {
    // Types and slots that differ in every byte, so that a mix-up of the two arrays shows.
    return {static_cast<ComponentType>(0x100 + i), 0x01020300u + i * 7919u};
}

void expectHolds(const ComponentList& list, std::uint32_t n) {
    ASSERT_EQ(list.size(), n);
    std::uint32_t i = 0;
    for (const ComponentEntry& e : list) {
        EXPECT_EQ(e.type, entry(i).type) << i;
        EXPECT_EQ(e.slot, entry(i).slot) << i;
        ++i;
    }
    EXPECT_EQ(i, n);
    const std::vector<ComponentEntry> v = list.toVector();
    ASSERT_EQ(v.size(), n);
    for (std::uint32_t k = 0; k < n; ++k) {
        EXPECT_EQ(list[k].type, entry(k).type) << k;
        EXPECT_EQ(list[k].slot, entry(k).slot) << k;
        EXPECT_EQ(v[k].slot, entry(k).slot) << k;
    }
}

TEST(ComponentList, EntriesReadBackInOrderInlineAndOnTheHeapAndAcrossAMove) {
    // Empty, full inline, the first on the heap, a full heap array, the first regrowth, many.
    for (std::uint32_t n :
         {0u, 1u, ComponentList::kInline, ComponentList::kInline + 1, 8u, 9u, 40u}) {
        SCOPED_TRACE(n);
        ComponentList list;
        for (std::uint32_t i = 0; i < n; ++i) {
            list.push_back(entry(i));
            expectHolds(list, i + 1);
        }
        ComponentList moved(std::move(list));
        expectHolds(moved, n);
        EXPECT_EQ(list.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved list is empty
        ComponentList assigned;
        assigned.push_back(entry(0));
        for (std::uint32_t i = 0; i < 6; ++i)  // a heap array of its own, freed by the assignment
            assigned.push_back(entry(i));
        assigned = std::move(moved);
        expectHolds(assigned, n);
        assigned.clear();
        expectHolds(assigned, 0);
        // Usable again after clearing, as a reused object's record is.
        for (std::uint32_t i = 0; i < 6; ++i)
            assigned.push_back(entry(i));
        expectHolds(assigned, 6);
    }
}

}  // namespace
}  // namespace nw
