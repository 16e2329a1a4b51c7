// The components of an object: those that fit inline and those that move to the heap read back
// the same, in order, through every way of reading them, and survive a move. Inline entries are
// packed into a word, so lists are filled both with entries that pack and with entries whose
// type or slot does not, at different places in the list.

#include <gtest/gtest.h>

#include <vector>

#include "platform/component_list.hpp"

namespace nw {
namespace {

enum class Kind {
    Packing,     // small types and slots: inline up to the fifth entry
    Wide,        // types and slots that differ in every byte: never inline
    BigSlotAt2,  // packing, but the third has a slot past 24 bits
    BigTypeAt1,  // packing, but the second has a type past a byte
    EdgesPack,   // the largest types and slots that still pack
};

// The i-th entry of a list of the kind.
ComponentEntry entry(Kind kind, std::uint32_t i) {
    switch (kind) {
        case Kind::Packing:
            return {static_cast<ComponentType>(1 + i), 3u * i};
        case Kind::Wide:
            return {static_cast<ComponentType>(0x100 + i), 0x01020300u + i * 7919u};
        case Kind::BigSlotAt2:
            return {static_cast<ComponentType>(1 + i), i == 2 ? (1u << 24) : 0xabcdu + i};
        case Kind::BigTypeAt1:
            return {static_cast<ComponentType>(i == 1 ? 256 : 200 + i), i};
        case Kind::EdgesPack:
            return {static_cast<ComponentType>(255 - i), ComponentList::kSlotMask - i};
    }
    return {};
}

void expectHolds(const ComponentList& list, Kind kind, std::uint32_t n) {
    ASSERT_EQ(list.size(), n);
    std::uint32_t i = 0;
    for (const ComponentEntry& e : list) {
        EXPECT_EQ(e.type, entry(kind, i).type) << i;
        EXPECT_EQ(e.slot, entry(kind, i).slot) << i;
        ++i;
    }
    EXPECT_EQ(i, n);
    const std::vector<ComponentEntry> v = list.toVector();
    ASSERT_EQ(v.size(), n);
    for (std::uint32_t k = 0; k < n; ++k) {
        EXPECT_EQ(list[k].type, entry(kind, k).type) << k;
        EXPECT_EQ(list[k].slot, entry(kind, k).slot) << k;
        EXPECT_EQ(v[k].slot, entry(kind, k).slot) << k;
    }
}

TEST(ComponentList, EntriesReadBackInOrderInlineAndOnTheHeapAndAcrossAMove) {
    // Empty, part and full inline, the first on the heap, a full heap array, the first
    // regrowth, many.
    const std::uint32_t sizes[] = {
        0u, 1u, 2u, 3u, ComponentList::kInline, ComponentList::kInline + 1, 8u, 9u, 40u};
    for (Kind kind :
         {Kind::Packing, Kind::Wide, Kind::BigSlotAt2, Kind::BigTypeAt1, Kind::EdgesPack}) {
        for (std::uint32_t n : sizes) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", " << n << " entries");
            ComponentList list;
            for (std::uint32_t i = 0; i < n; ++i) {
                list.push_back(entry(kind, i));
                expectHolds(list, kind, i + 1);
            }
            ComponentList moved(std::move(list));
            expectHolds(moved, kind, n);
            EXPECT_EQ(list.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved list is empty
            ComponentList assigned;
            for (std::uint32_t i = 0; i < 6; ++i)  // on the heap, freed by the assignment
                assigned.push_back(entry(Kind::Packing, i));
            assigned = std::move(moved);
            expectHolds(assigned, kind, n);
            assigned.clear();
            expectHolds(assigned, kind, 0);
            // Usable again after clearing, as a reused object's record is: first inline, then
            // on the heap again.
            for (std::uint32_t i = 0; i < 6; ++i) {
                assigned.push_back(entry(Kind::Packing, i));
                expectHolds(assigned, Kind::Packing, i + 1);
            }
        }
    }
}

}  // namespace
}  // namespace nw
