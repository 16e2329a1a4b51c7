#include "platform/spatial_grid.hpp"

#include <algorithm>
#include <bit>
#include <cassert>

namespace nw {

SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 4.0f),
      invCellSize_(1.0f / cellSize_) {
    rehash(64);
}

int SpatialGrid::floorCoord(float v) const {
    // Clamp in float first: converting an out-of-range float to int is undefined.
    const float c = std::floor(v * invCellSize_);
    constexpr float lim = static_cast<float>(kMaxCoord);
    if (!(c > -lim)) return -kMaxCoord;
    if (c > lim) return kMaxCoord;
    return static_cast<int>(c);
}

bool SpatialGrid::representable(const Aabb& b) const {
    // Leave one cell of margin so a clamped coordinate never stands in for a farther one.
    const float lim = static_cast<float>(kMaxCoord - 1) * cellSize_;
    for (int a = 0; a < 3; ++a) {
        if (!(b.min[a] >= -lim && b.max[a] <= lim && b.min[a] <= b.max[a])) return false;
    }
    return true;
}

CellRange SpatialGrid::rangeOf(const Aabb& b) const {
    return {{floorCoord(b.min.x), floorCoord(b.min.y), floorCoord(b.min.z)},
            {floorCoord(b.max.x), floorCoord(b.max.y), floorCoord(b.max.z)}};
}

std::uint64_t SpatialGrid::packKey(glm::ivec3 c) {
    constexpr std::int64_t bias = std::int64_t{1} << 20;
    const auto part = [](int v) { return static_cast<std::uint64_t>(v + bias); };
    return (part(c.x) << 42) | (part(c.y) << 21) | part(c.z);
}

std::size_t SpatialGrid::home(std::uint64_t key) const {
    // Fibonacci hashing: the top bits of the product spread neighbouring cells apart.
    return static_cast<std::size_t>((key * 0x9E37'79B9'7F4A'7C15ull) >> tableShift_);
}

std::uint32_t SpatialGrid::findCell(std::uint64_t key) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& s = table_[i];
        if (s.key == key) return s.cell;
        if (s.key == kEmptyKey) return kNoCell;
    }
}

std::span<const std::uint32_t> SpatialGrid::cell(glm::ivec3 coord) const {
    const std::uint32_t index = findCell(packKey(coord));
    if (index == kNoCell) return {};
    return cells_[index].entries;
}

void SpatialGrid::rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(table_);
    table_.assign(capacity, Slot{kEmptyKey, kNoCell});
    tableShift_ = 64 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;
    for (const Slot& s : old) {
        if (s.key == kEmptyKey) continue;
        std::size_t i = home(s.key);
        while (table_[i].key != kEmptyKey)
            i = (i + 1) & mask;
        table_[i] = s;
    }
}

std::uint32_t SpatialGrid::findOrAddCell(glm::ivec3 coord) {
    const std::uint64_t key = packKey(coord);
    if (const std::uint32_t found = findCell(key); found != kNoCell) return found;

    // Keep the table at most half full so probe runs stay short.
    if ((liveCells_ + 1) * 2 > table_.size()) rehash(table_.size() * 2);

    std::uint32_t index;
    if (!freeCells_.empty()) {
        // A freed cell keeps its entry buffer, so cells that come and go do not allocate.
        index = freeCells_.back();
        freeCells_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(cells_.size());
        cells_.emplace_back();
    }
    cells_[index].coord = coord;

    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key != kEmptyKey)
        i = (i + 1) & mask;
    table_[i] = Slot{key, index};

    if (liveCells_ == 0) {
        occupiedMin_ = occupiedMax_ = coord;
    } else {
        occupiedMin_ = glm::min(occupiedMin_, coord);
        occupiedMax_ = glm::max(occupiedMax_, coord);
    }
    ++liveCells_;
    return index;
}

void SpatialGrid::eraseKey(std::uint64_t key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key != key) {
        assert(table_[i].key != kEmptyKey && "erasing a cell that is not in the table");
        i = (i + 1) & mask;
    }
    // Backward-shift deletion: pull later members of the probe run into the hole so lookups
    // never need tombstones.
    table_[i] = Slot{kEmptyKey, kNoCell};
    for (std::size_t j = (i + 1) & mask; table_[j].key != kEmptyKey; j = (j + 1) & mask) {
        const std::size_t k = home(table_[j].key);
        const bool staysPut = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
        if (staysPut) continue;
        table_[i] = table_[j];
        table_[j] = Slot{kEmptyKey, kNoCell};
        i = j;
    }
}

void SpatialGrid::insert(std::uint32_t item, const CellRange& range) {
    assert((item & kMultiCell) == 0 && "item index too large for the grid");
    const std::uint32_t entry = range.count() > 1 ? (item | kMultiCell) : item;
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                cells_[findOrAddCell({x, y, z})].entries.push_back(entry);
            }
        }
    }
}

void SpatialGrid::remove(std::uint32_t item, const CellRange& range) {
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                const std::uint64_t key = packKey({x, y, z});
                const std::uint32_t index = findCell(key);
                if (index == kNoCell) continue;
                std::vector<std::uint32_t>& entries = cells_[index].entries;
                const auto it = std::find_if(entries.begin(), entries.end(),
                                             [item](auto e) { return (e & kIndexMask) == item; });
                if (it == entries.end()) continue;
                *it = entries.back();
                entries.pop_back();
                if (entries.empty()) {
                    eraseKey(key);
                    freeCells_.push_back(index);
                    --liveCells_;
                }
            }
        }
    }
}

}  // namespace nw
