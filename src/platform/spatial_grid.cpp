#include "platform/spatial_grid.hpp"

#include <bit>
#include <cassert>
#include <utility>

namespace nw {

SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 4.0f),
      invCellSize_(1.0f / cellSize_) {
    rehash(64);
    rehashBlocks(64);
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

std::span<const GridEntry> SpatialGrid::cell(glm::ivec3 coord) const {
    const Slot* s = findSlot(packKey(coord));
    if (!s) return {};
    return s->entries;
}

void SpatialGrid::rehash(std::size_t capacity) {
    assert(std::has_single_bit(capacity));
    std::vector<Slot> old = std::move(table_);
    table_ = std::vector<Slot>(capacity);
    tableShift_ = 64 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;
    for (Slot& s : old) {
        if (s.key == kEmptyKey) continue;
        std::size_t i = home(s.key);
        while (table_[i].key != kEmptyKey)
            i = (i + 1) & mask;
        table_[i] = std::move(s);
    }
}

void SpatialGrid::reserve(std::size_t cells) {
    // The same load limit as when cells are added one by one: at most half full. Both tables
    // need a power of two: the probe wraps with a mask and the home slot is the top bits of a
    // product, so any other size leaves slots no probe reaches, and a probe that meets only
    // full slots never ends.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(cells, 32) * 2);
    if (capacity > table_.size()) rehash(capacity);
    // A block holds up to 64 cells, but the cells of one collider or of neighbours share
    // blocks; one block per four cells is ample for the layouts seen here.
    const std::size_t blocks = std::bit_ceil(std::max<std::size_t>(cells / 4, 32) * 2);
    if (blocks > blocks_.size()) rehashBlocks(blocks);
}

std::vector<GridEntry>& SpatialGrid::findOrAddCell(glm::ivec3 coord) {
    const std::uint64_t key = packKey(coord);
    if (Slot* found = findSlot(key)) return found->entries;

    // Keep the table at most half full so probe runs stay short.
    if ((liveCells_ + 1) * 2 > table_.size()) rehash(table_.size() * 2);

    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key != kEmptyKey)
        i = (i + 1) & mask;
    Slot& s = table_[i];
    s.key = key;
    if (!spare_.empty()) {
        s.entries = std::move(spare_.back());
        spare_.pop_back();
    }

    if (liveCells_ == 0) {
        occupiedMin_ = occupiedMax_ = coord;
    } else {
        occupiedMin_ = glm::min(occupiedMin_, coord);
        occupiedMax_ = glm::max(occupiedMax_, coord);
    }
    ++liveCells_;
    markCell(coord);
    return s.entries;
}

void SpatialGrid::eraseCell(std::uint64_t key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key != key) {
        assert(table_[i].key != kEmptyKey && "erasing a cell that is not in the table");
        i = (i + 1) & mask;
    }
    unmarkCell(unpackKey(key));
    spare_.push_back(std::move(table_[i].entries));
    spare_.back().clear();
    table_[i].entries = {};
    table_[i].key = kEmptyKey;
    --liveCells_;
    // Backward-shift deletion: pull later members of the probe run into the hole so lookups
    // never need tombstones.
    for (std::size_t j = (i + 1) & mask; table_[j].key != kEmptyKey; j = (j + 1) & mask) {
        const std::size_t k = home(table_[j].key);
        const bool staysPut = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
        if (staysPut) continue;
        table_[i] = std::move(table_[j]);
        table_[j].key = kEmptyKey;
        table_[j].entries = {};
        i = j;
    }
}

void SpatialGrid::rehashBlocks(std::size_t capacity) {
    assert(std::has_single_bit(capacity));
    std::vector<BlockSlot> old = std::move(blocks_);
    blocks_ = std::vector<BlockSlot>(capacity);
    blockShift_ = 64 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;
    for (const BlockSlot& b : old) {
        if (b.key == kEmptyKey) continue;
        std::size_t i = blockHome(b.key);
        while (blocks_[i].key != kEmptyKey)
            i = (i + 1) & mask;
        blocks_[i] = b;
    }
}

void SpatialGrid::markCell(glm::ivec3 cell) {
    const std::uint64_t key = packKey(blockOf(cell));
    const std::size_t mask = blocks_.size() - 1;
    std::size_t i = blockHome(key);
    for (; blocks_[i].key != kEmptyKey; i = (i + 1) & mask) {
        if (blocks_[i].key == key) {
            blocks_[i].cells |= cellBit(cell);
            return;
        }
    }
    if ((liveBlocks_ + 1) * 2 > blocks_.size()) {
        rehashBlocks(blocks_.size() * 2);
        markCell(cell);
        return;
    }
    blocks_[i] = {key, cellBit(cell)};
    ++liveBlocks_;
}

void SpatialGrid::unmarkCell(glm::ivec3 cell) {
    const std::uint64_t key = packKey(blockOf(cell));
    const std::size_t mask = blocks_.size() - 1;
    std::size_t i = blockHome(key);
    while (blocks_[i].key != key) {
        assert(blocks_[i].key != kEmptyKey && "a live cell whose block is not in the table");
        i = (i + 1) & mask;
    }
    blocks_[i].cells &= ~cellBit(cell);
    if (blocks_[i].cells != 0) return;
    blocks_[i] = {};
    --liveBlocks_;
    // The same backward shift as for cells.
    for (std::size_t j = (i + 1) & mask; blocks_[j].key != kEmptyKey; j = (j + 1) & mask) {
        const std::size_t k = blockHome(blocks_[j].key);
        const bool staysPut = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
        if (staysPut) continue;
        blocks_[i] = blocks_[j];
        blocks_[j] = {};
        i = j;
    }
}

void SpatialGrid::insert(GridEntry entry, const CellRange& range) {
    entry.item &= ~kMultiCell;
    if (range.count() > 1) entry.item |= kMultiCell;
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                findOrAddCell({x, y, z}).push_back(entry);
            }
        }
    }
}

void SpatialGrid::remove(std::uint32_t item, const CellRange& range) {
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                const std::uint64_t key = packKey({x, y, z});
                Slot* s = findSlot(key);
                if (!s) continue;
                std::vector<GridEntry>& entries = s->entries;
                const auto it = std::find_if(entries.begin(), entries.end(), [item](const auto& e) {
                    return (e.item & kIndexMask) == item;
                });
                if (it == entries.end()) continue;
                *it = entries.back();
                entries.pop_back();
                if (entries.empty()) eraseCell(key);
            }
        }
    }
}

void SpatialGrid::refresh(GridEntry entry, const CellRange& range) {
    const std::uint32_t item = entry.item & kIndexMask;
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                Slot* s = findSlot(packKey({x, y, z}));
                if (!s) continue;
                for (GridEntry& e : s->entries) {
                    if ((e.item & kIndexMask) != item) continue;
                    entry.item = (entry.item & ~kMultiCell) | (e.item & kMultiCell);
                    e = entry;
                    break;
                }
            }
        }
    }
}

}  // namespace nw
