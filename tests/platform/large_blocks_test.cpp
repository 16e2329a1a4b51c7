// Large storage blocks: aligned as asked, never overlapping, taken again after they are freed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/large_blocks.hpp"

namespace nw {
namespace {

// Keeps size and alignment beside the address because the free calls pass them again. It owns
// nothing: each test gives back what it recorded in a loop at its end.
struct Taken {
    unsigned char* p;
    std::size_t bytes, align;
};

// Holds 84 blocks at once (7 sizes, 4 alignments, 3 rounds) before checking any contents, so a
// later block has had its chance to spoil an earlier one. As 84 is below 256, every fill byte is
// unique; with more than 256 blocks, two would share a value.
TEST(LargeBlocks, BlocksAreAlignedAndKeepTheirOwnBytes) {
    const std::size_t sizes[] = {1, 64, 100, 4096 * 5, 655360, 1212416, 9u << 20};
    const std::size_t aligns[] = {8, 64, 256, 4096};
    std::vector<Taken> taken;
    for (int round = 0; round < 3; ++round)
        for (std::size_t bytes : sizes)
            for (std::size_t align : aligns) {
                auto* p = static_cast<unsigned char*>(allocateLargeBlock(bytes, align));
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << bytes;
                // At least 64-byte alignment is expected even where only 8 was asked for.
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << bytes;
                // The fill is the index the push_back below will give this block, so it must be
                // written first; the checking loop derives the same value from i.
                std::memset(p, static_cast<int>(taken.size() & 0xff), bytes);
                taken.push_back({p, bytes, align});
            }
    // Each block still holds what was written into it: no two overlap.
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const Taken& t = taken[i];
        const auto v = static_cast<unsigned char>(i & 0xff);
        EXPECT_EQ(t.p[0], v) << i;
        EXPECT_EQ(t.p[t.bytes - 1], v) << i;
    }
    for (const Taken& t : taken)
        freeLargeBlock(t.p, t.bytes, t.align);
}

TEST(LargeBlocks, AFreedBlockIsHandedOutAgainAndCounted) {
    const std::size_t before = largeBlocksHandedOut();
    void* a = allocateLargeBlock(12345 * 64);
    freeLargeBlock(a, 12345 * 64);
    void* b = allocateLargeBlock(12345 * 64);
    // Counts requests, not live blocks: the free in between takes nothing off, and a reused block
    // counts again.
    EXPECT_EQ(largeBlocksHandedOut() - before, 2u);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(a, b) << "a freed block of the same size is taken again";
#endif
    freeLargeBlock(b, 12345 * 64);
}

TEST(LargeBlocks, SystemBlocksArePageAlignedWritableAndCounted) {
    const std::size_t before = largeBlocksHandedOut();
    std::vector<Taken> taken;
    for (std::size_t bytes : {std::size_t{1}, std::size_t{6144}, std::size_t{786432}}) {
        auto* p = static_cast<unsigned char*>(allocateSystemBlock(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096, 0u) << bytes;
        // Fills with 1, 2 and 3, so memory that reads as zero cannot pass for a block that kept
        // its bytes.
        std::memset(p, static_cast<int>(taken.size() + 1), bytes);
        taken.push_back({p, bytes, 4096});
    }
    EXPECT_EQ(largeBlocksHandedOut() - before, taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].p[0], i + 1) << i;
        EXPECT_EQ(taken[i].p[taken[i].bytes - 1], i + 1) << i;
    }
    for (const Taken& t : taken)
        freeSystemBlock(t.p, t.bytes);
}

#if !defined(__SANITIZE_ADDRESS__)
// A start queue's blocks come and go with every large clone: the last few given back are taken
// again, with what they held, by the next requests of their size, and only those few are kept.
TEST(LargeBlocks, TheLastFewFreedSystemBlocksAreTakenAgain) {
    // 12388 bytes, deliberately no multiple of 4096: the mark in the last byte lies in a fourth,
    // partly used page.
    constexpr std::size_t kBytes = 3 * 4096 + 100;
    constexpr int kCount = 8;
    std::vector<unsigned char*> first;
    for (int i = 0; i < kCount; ++i) {
        first.push_back(static_cast<unsigned char*>(allocateSystemBlock(kBytes)));
        first.back()[kBytes - 1] = static_cast<unsigned char>(i + 1);
    }
    for (unsigned char* p : first)
        freeSystemBlock(p, kBytes);
    // Another size is not served from the kept ones.
    auto* other = static_cast<unsigned char*>(allocateSystemBlock(kBytes + 4096));
    EXPECT_EQ(std::find(first.begin(), first.end(), other), first.end());
    freeSystemBlock(other, kBytes + 4096);

    std::vector<unsigned char*> again;
    int reused = 0;
    for (int i = 0; i < kCount; ++i) {
        // Every block stays held until the loop ends, so one kept block cannot be counted twice.
        again.push_back(static_cast<unsigned char*>(allocateSystemBlock(kBytes)));
        const auto it = std::find(first.begin(), first.end(), again.back());
        // The address alone proves little, as the system may return the same one. The mark must
        // match too: the block at first[7] has to hold 8.
        if (it != first.end() && again.back()[kBytes - 1] == it - first.begin() + 1) ++reused;
    }
    EXPECT_GE(reused, 1) << "a kept block is handed out again, with what it held";
    EXPECT_LE(reused, 4) << "beyond a few, freed blocks go back to the system";
    for (unsigned char* p : again)
        freeSystemBlock(p, kBytes);
}
#endif

}  // namespace
}  // namespace nw
