#include "platform/spatial_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace nw {
namespace {

// A slab of cells two deep, as a layer of neurons fills them, with room made up front for some
// number of cells and then more cells filed than that, and removals that empty whole columns
// and fill them again: every cell stays findable, and a sphere meets each cell whose box it
// touches exactly once, whether it is walked through the occupied blocks or, when it covers
// more cells than are occupied, through the table. Room for a count that is no power of two
// once left slots no probe could reach, and the first insert meeting only full slots hung.
TEST(SpatialGrid, CellsStayFindableThroughReserveGrowthAndRemoval) {
    struct Case {
        std::size_t reserved;
        int side;  // side x side x 2 cells are filled
    };
    const Case cases[] = {{0, 3}, {0, 8}, {33, 6}, {100, 8}, {1000, 24}, {3000, 30}, {5000, 20}};
    for (const Case& c : cases) {
        // Named copies, not a structured binding: the lambdas below capture them.
        const std::size_t reserved = c.reserved;
        const int side = c.side;
        SCOPED_TRACE(testing::Message() << "reserved " << reserved << ", side " << side);
        SpatialGrid grid(4.0f);
        grid.reserve(reserved);
        const auto itemAt = [&](int x, int y, int z) {
            return static_cast<std::uint32_t>((x * side + y) * 2 + z);
        };
        const auto fileAt = [&](int x, int y, int z) {
            const glm::ivec3 cell(x - side / 2, y - side / 2, z - 1);
            const Vec3 centre = (Vec3(cell) + Vec3(0.5f)) * 4.0f;
            grid.insert({centre, 0.5f, itemAt(x, y, z), 1}, {cell, cell});
        };
        const auto removeAt = [&](int x, int y, int z) {
            const glm::ivec3 cell(x - side / 2, y - side / 2, z - 1);
            grid.remove(itemAt(x, y, z), {cell, cell});
        };
        const int total = side * side * 2;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (int z = 0; z < 2; ++z)
                    fileAt(x, y, z);
        // Every other column out and back in: the backward shift on removal and the refill
        // walk the same probe runs.
        for (int x = 0; x < side; x += 2)
            for (int y = 0; y < side; ++y)
                removeAt(x, y, 0);
        ASSERT_EQ(grid.occupiedCells(), static_cast<std::size_t>(total - side * ((side + 1) / 2)));
        for (int x = 0; x < side; x += 2)
            for (int y = 0; y < side; ++y)
                fileAt(x, y, 0);
        ASSERT_EQ(grid.occupiedCells(), static_cast<std::size_t>(total));

        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y) {
                for (int z = 0; z < 2; ++z) {
                    const auto found = grid.cell({x - side / 2, y - side / 2, z - 1});
                    ASSERT_EQ(found.size(), 1u);
                    EXPECT_EQ(found[0].item, itemAt(x, y, z));
                }
            }
        }
        // One sphere over everything, and smaller ones that go through the occupied blocks:
        // each cell whose box the sphere touches is met once, and no other.
        for (const float radius : {4.0f * static_cast<float>(side), 9.1f, 13.3f}) {
            const Vec3 centre(1.3f, -2.7f, 0.6f);
            std::vector<int> seen(static_cast<std::size_t>(total), 0);
            grid.forEachCellInSphere(centre, radius, [&](std::span<const GridEntry> entries) {
                for (const GridEntry& e : entries)
                    ++seen[e.item & SpatialGrid::kIndexMask];
                return true;
            });
            for (int x = 0; x < side; ++x) {
                for (int y = 0; y < side; ++y) {
                    for (int z = 0; z < 2; ++z) {
                        const Vec3 lo = Vec3(x - side / 2, y - side / 2, z - 1) * 4.0f;
                        const Vec3 d =
                            glm::max(glm::max(lo - centre, centre - (lo + Vec3(4))), Vec3(0));
                        // A box the sphere only grazes may go either way.
                        const float gap = glm::dot(d, d) - radius * radius;
                        if (std::abs(gap) < 1e-3f * radius * radius) continue;
                        const bool touched = gap < 0;
                        EXPECT_EQ(seen[itemAt(x, y, z)], touched ? 1 : 0)
                            << "cell " << x << " " << y << " " << z << ", radius " << radius;
                    }
                }
            }
        }
    }
}

// Far from the origin, with a cell size that floats cannot hold exactly, a block's faces must
// round as its cells' faces do: a sphere that just touches a cell at the far face of its block
// visits that cell, and one that stays clear of it does not.
TEST(SpatialGrid, ASphereJustTouchingAFarOutCellVisitsIt) {
    for (const float cs : {0.3f, 1.3f, 3.1f, 4.0f, 5.7f}) {
        for (const int x : {109243, 3, -77001, 524287}) {
            SCOPED_TRACE(testing::Message() << "cell size " << cs << ", cell " << x);
            SpatialGrid grid(cs);
            const glm::ivec3 cell(x, 0, 0);
            grid.insert({(Vec3(cell) + Vec3(0.5f)) * cs, 0.1f, 1, 1}, {cell, cell});
            const float face = static_cast<float>(x) * cs + cs;  // as the cell computes it
            // About one step of the float grid beyond the face: a block face rounded one step
            // away from the cell's would put the whole block out of reach.
            const float ulp = std::nextafter(face, HUGE_VALF) - face;
            const float gap = 1.05f * ulp;
            const auto visits = [&](float radius) {
                bool visited = false;
                grid.forEachCellInSphere({face + gap, 0.5f * cs, 0.5f * cs}, radius,
                                         [&](std::span<const GridEntry>) {
                                             visited = true;
                                             return true;
                                         });
                return visited;
            };
            EXPECT_TRUE(visits(1.8f * ulp));
            EXPECT_FALSE(visits(0.5f * ulp));
        }
    }
}

}  // namespace
}  // namespace nw
