// Large storage blocks: aligned as asked, never overlapping, taken again after they are freed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/large_blocks.hpp"

namespace nw {
namespace {

struct Taken {
    unsigned char* p;
    std::size_t bytes, align;
};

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
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << bytes;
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

}  // namespace
}  // namespace nw
