#pragma once
// A uniform hash grid: space is cut into cubic cells and only the occupied cells exist, found
// through an open-addressing table keyed by the cell's integer coordinates. Each cell lists the
// items whose bounds touch it. The physics world keeps its small colliders here, so that a query
// looks at the few cells around it whatever the number of colliders elsewhere.

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/math_types.hpp"

namespace nw {

// An inclusive box of cell coordinates.
struct CellRange {
    glm::ivec3 min{0}, max{-1};

    bool empty() const { return max.x < min.x || max.y < min.y || max.z < min.z; }
    std::uint64_t count() const {
        if (empty()) return 0;
        const glm::i64vec3 n = glm::i64vec3(max) - glm::i64vec3(min) + glm::i64vec3(1);
        return static_cast<std::uint64_t>(n.x * n.y * n.z);
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

class SpatialGrid {
  public:
    // Items that touch more than one cell are stored with this bit set, so that a query can
    // skip its double-visit bookkeeping for the common case of an item in a single cell.
    static constexpr std::uint32_t kMultiCell = 0x8000'0000u;
    static constexpr std::uint32_t kIndexMask = 0x7fff'ffffu;
    // Cell coordinates are packed into 21 bits each; this is the largest magnitude allowed.
    static constexpr std::int32_t kMaxCoord = (1 << 20) - 1;

    explicit SpatialGrid(float cellSize);

    float cellSize() const { return cellSize_; }
    std::size_t occupiedCells() const { return liveCells_; }

    // Whether the bounds are finite and lie within the coordinate range of the grid.
    bool representable(const Aabb& bounds) const;
    // The cells touched by the bounds, clamped to the coordinate range.
    CellRange rangeOf(const Aabb& bounds) const;

    void insert(std::uint32_t item, const CellRange& range);
    void remove(std::uint32_t item, const CellRange& range);

    // The entries of one cell (indices with kMultiCell possibly set); empty when unoccupied.
    std::span<const std::uint32_t> cell(glm::ivec3 coord) const;

    // Calls visit(entries) for every occupied cell in the range, until visit returns false.
    template <class Visit>
    void forEachCell(const CellRange& range, Visit&& visit) const;

    // Walks the cells that the ray passes through between distance 0 and maxDistance, nearest
    // first, calling visit(entries, tExit) with the distance at which the ray leaves the cell
    // (entries may be empty); stops when visit returns false. The ray direction must be a
    // finite non-zero vector. Only the box around the occupied cells is walked.
    template <class Visit>
    void walkRay(const Ray& ray, float maxDistance, Visit&& visit) const;

  private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t cell;
    };
    struct Cell {
        glm::ivec3 coord{0};
        std::vector<std::uint32_t> entries;
    };
    static constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};
    static constexpr std::uint32_t kNoCell = ~std::uint32_t{0};

    static std::uint64_t packKey(glm::ivec3 c);
    std::size_t home(std::uint64_t key) const;
    std::uint32_t findCell(std::uint64_t key) const;
    std::uint32_t findOrAddCell(glm::ivec3 coord);
    void eraseKey(std::uint64_t key);
    void rehash(std::size_t capacity);
    int floorCoord(float v) const;

    float cellSize_;
    float invCellSize_;
    std::vector<Slot> table_;
    int tableShift_ = 64;
    std::vector<Cell> cells_;
    std::vector<std::uint32_t> freeCells_;
    std::size_t liveCells_ = 0;
    // Bounds of every cell occupied since the grid was last empty. They only grow while items
    // remain, which keeps them cheap and still clips long rays to where items can be.
    glm::ivec3 occupiedMin_{0}, occupiedMax_{-1};
};

template <class Visit>
void SpatialGrid::forEachCell(const CellRange& range, Visit&& visit) const {
    if (liveCells_ == 0) return;
    const CellRange r{glm::max(range.min, occupiedMin_), glm::min(range.max, occupiedMax_)};
    if (r.empty()) return;
    // A huge query box holds more cell coordinates than there are occupied cells: then the
    // occupied cells are cheaper to walk than the coordinates.
    if (r.count() > liveCells_) {
        for (const Cell& c : cells_) {
            if (c.entries.empty()) continue;
            if (glm::any(glm::lessThan(c.coord, r.min)) ||
                glm::any(glm::greaterThan(c.coord, r.max)))
                continue;
            if (!visit(std::span<const std::uint32_t>(c.entries))) return;
        }
        return;
    }
    for (int x = r.min.x; x <= r.max.x; ++x) {
        for (int y = r.min.y; y <= r.max.y; ++y) {
            for (int z = r.min.z; z <= r.max.z; ++z) {
                const std::span<const std::uint32_t> entries = cell({x, y, z});
                if (!entries.empty() && !visit(entries)) return;
            }
        }
    }
}

template <class Visit>
void SpatialGrid::walkRay(const Ray& ray, float maxDistance, Visit&& visit) const {
    if (liveCells_ == 0) return;
    const Vec3 lo = Vec3(occupiedMin_) * cellSize_;
    const Vec3 hi = Vec3(occupiedMax_ + glm::ivec3(1)) * cellSize_;
    const Vec3& o = ray.origin;
    const Vec3& d = ray.direction;

    // Clip the segment to the occupied box.
    float t0 = 0.0f;
    float t1 = maxDistance;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return;
            continue;
        }
        float ta = (lo[a] - o[a]) / d[a];
        float tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1)) return;

    const Vec3 start = ray.at(t0);
    glm::ivec3 c{floorCoord(start.x), floorCoord(start.y), floorCoord(start.z)};
    c = glm::clamp(c, occupiedMin_, occupiedMax_);

    // Distances along the ray at which it crosses the next cell boundary on each axis, measured
    // from the origin (not from the clipped start) so that far rays keep their precision.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    glm::ivec3 step{0};
    Vec3 tNext{kInf};
    Vec3 tDelta{kInf};
    for (int a = 0; a < 3; ++a) {
        if (d[a] > 0.0f) {
            step[a] = 1;
            tNext[a] = (static_cast<float>(c[a] + 1) * cellSize_ - o[a]) / d[a];
            tDelta[a] = cellSize_ / d[a];
        } else if (d[a] < 0.0f) {
            step[a] = -1;
            tNext[a] = (static_cast<float>(c[a]) * cellSize_ - o[a]) / d[a];
            tDelta[a] = -cellSize_ / d[a];
        }
    }

    for (;;) {
        int a = 0;
        if (tNext.y < tNext[a]) a = 1;
        if (tNext.z < tNext[a]) a = 2;
        const float tExit = tNext[a];
        if (!visit(cell(c), tExit)) return;
        if (tExit > t1 || step[a] == 0) return;
        c[a] += step[a];
        if (c[a] < occupiedMin_[a] || c[a] > occupiedMax_[a]) return;
        tNext[a] += tDelta[a];
    }
}

}  // namespace nw
