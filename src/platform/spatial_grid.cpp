/*
 * Buckets item entries by the cubic cells their boxes touch, in a hash table with linear probing
 * from packed cell key to entry list. A second table of the same kind keeps one bit per live cell,
 * grouped into blocks. Inserting an item adds missing cells and sets their bits; removing its last
 * entry from a cell erases the cell and clears its bit, so both tables change together. An item's
 * cells are not remembered here, so removing or refreshing needs the same range it was inserted
 * with.
 */
#include "platform/spatial_grid.hpp"

#include <bit>
#include <cassert>
#include <utility>

namespace nw {

// A zero, negative, infinite or NaN size falls back to 4. Both tables need slots from the start,
// because probes mask with size - 1 and growth only doubles.
SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 4.0f),
      invCellSize_(1.0f / cellSize_) {
    rehash(64);
    rehashBlocks(64);
}

// Floors rather than truncates, so cells keep one size across zero: with size 4, -0.5 scales to
// -0.125 and lands in cell -1, not 0.
int SpatialGrid::floorCoord(float v) const {
    // Clamp in float first: converting an out-of-range float to int is undefined.
    const float c = std::floor(v * invCellSize_);
    constexpr float lim = static_cast<float>(kMaxCoord);
    // Written as a negation so that NaN, which fails every comparison, also ends here and never
    // reaches the cast.
    if (!(c > -lim)) return -kMaxCoord;
    if (c > lim) return kMaxCoord;
    return static_cast<int>(c);
}

// The negated test also rejects NaN bounds and boxes whose min exceeds their max.
bool SpatialGrid::representable(const Aabb& b) const {
    // Leave one cell of margin so a clamped coordinate never stands in for a farther one.
    const float lim = static_cast<float>(kMaxCoord - 1) * cellSize_;
    for (int a = 0; a < 3; ++a) {
        if (!(b.min[a] >= -lim && b.max[a] <= lim && b.min[a] <= b.max[a])) return false;
    }
    return true;
}

// Both ends are inclusive. With size 4, a box from 0 to 4 on one axis covers cells 0 and 1.
CellRange SpatialGrid::rangeOf(const Aabb& b) const {
    return {{floorCoord(b.min.x), floorCoord(b.min.y), floorCoord(b.min.z)},
            {floorCoord(b.max.x), floorCoord(b.max.y), floorCoord(b.max.z)}};
}

// The span views the slot's own entries, so use it before the next change to the grid.
std::span<const GridEntry> SpatialGrid::cell(glm::ivec3 coord) const {
    const Slot* s = findSlot(packKey(coord));
    if (!s) return {};
    return s->entries;
}

void SpatialGrid::prefetchCells(const CellRange& range) const {
    constexpr std::uint64_t kMostCells = 8;
    // Eight cells is a 2x2x2 range; larger ones are skipped whole. Only the home slot is fetched,
    // for writing, without following the probe.
    if (range.count() > kMostCells) return;
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z)
                __builtin_prefetch(&table_[home(packKey({x, y, z}))], 1);
        }
    }
}

// Needs at least one empty slot, or the loop never ends; the half-full limit guarantees it.
template <class S>
std::size_t SpatialGrid::probeFree(const LargeVector<S>& table, std::size_t start) {
    const std::size_t mask = table.size() - 1;
    std::size_t i = start;
    while (table[i].key != kEmptyKey)
        i = (i + 1) & mask;
    return i;
}

// Closes the hole at i by moving later entries of the run back, so lookups can still stop at the
// first empty slot.
template <class S, class Home>
void SpatialGrid::eraseAndShift(LargeVector<S>& table, std::size_t i, Home&& home) {
    const std::size_t mask = table.size() - 1;
    table[i] = S{};
    for (std::size_t j = (i + 1) & mask; table[j].key != kEmptyKey; j = (j + 1) & mask) {
        const std::size_t k = home(table[j].key);
        // An entry stays if its home k lies after the hole, up to j, going round the table. With 8
        // slots, hole 7 and j = 1, homes 0 and 1 stay, while home 7 moves into the hole.
        const bool staysPut = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
        if (staysPut) continue;
        table[i] = std::move(table[j]);
        table[j] = S{};
        i = j;
    }
}

void SpatialGrid::rehash(std::size_t capacity) {
    assert(std::has_single_bit(capacity));
    LargeVector<Slot> old = std::move(table_);
    table_ = LargeVector<Slot>(capacity);
    // Must be set before the loop, since home() depends on it. 64 slots give a shift of 58, which
    // leaves the top 6 bits.
    tableShift_ = 64 - std::countr_zero(capacity);
    for (Slot& s : old)
        if (s.key != kEmptyKey) table_[probeFree(table_, home(s.key))] = std::move(s);
}

// Only ever grows. For 100 cells it asks for 256 cell slots and 64 block slots.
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

// The returned reference lasts only until the next cell is added or erased, as either can move
// slots.
CellEntries& SpatialGrid::findOrAddCell(glm::ivec3 coord) {
    const std::uint64_t key = packKey(coord);
    if (Slot* found = findSlot(key)) return found->entries;

    // Keep the table at most half full so probe runs stay short.
    if ((liveCells_ + 1) * 2 > table_.size()) rehash(table_.size() * 2);

    Slot& s = table_[probeFree(table_, home(key))];
    s.key = key;
    // Reuse a list kept by eraseCell, with its heap buffer, instead of allocating again.
    if (!spare_.empty()) {
        s.entries = std::move(spare_.back());
        spare_.pop_back();
    }

    // These bounds only widen while any cell is live; erasing does not shrink them, so they may
    // exceed the cells in use. They restart with the first cell after the grid was empty.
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

// The key must be present, as the probe stops only on a match.
void SpatialGrid::eraseCell(std::uint64_t key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key != key) {
        assert(table_[i].key != kEmptyKey && "erasing a cell that is not in the table");
        i = (i + 1) & mask;
    }
    unmarkCell(unpackKey(key));
    // Save the heap buffer before the slot is reset below.
    if (table_[i].entries.onHeap()) {
        spare_.push_back(std::move(table_[i].entries));
        spare_.back().clear();
    }
    --liveCells_;
    eraseAndShift(table_, i, [this](std::uint64_t k) { return home(k); });
}

void SpatialGrid::rehashBlocks(std::size_t capacity) {
    assert(std::has_single_bit(capacity));
    LargeVector<BlockSlot> old = std::move(blocks_);
    blocks_ = LargeVector<BlockSlot>(capacity);
    blockShift_ = 64 - std::countr_zero(capacity);
    for (const BlockSlot& b : old)
        if (b.key != kEmptyKey) blocks_[probeFree(blocks_, blockHome(b.key))] = b;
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
    // Growing moves the blocks, so i no longer holds; start again. With 64 slots, the 33rd block
    // triggers this, and the retry fits in 128.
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
    // A block with no live cells gives up its slot, so every stored mask is nonzero.
    if (blocks_[i].cells != 0) return;
    --liveBlocks_;
    eraseAndShift(blocks_, i, [this](std::uint64_t k) { return blockHome(k); });
}

void SpatialGrid::insert(GridEntry entry, const CellRange& range) {
    // The flag comes from the range alone, whatever the caller passed. Duplicates are not checked:
    // a second insert adds a second entry.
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

// Pass the bare index without flag bits, since it is compared with the masked value. Cells or
// entries not found are skipped.
void SpatialGrid::remove(std::uint32_t item, const CellRange& range) {
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                const std::uint64_t key = packKey({x, y, z});
                Slot* s = findSlot(key);
                if (!s) continue;
                CellEntries& entries = s->entries;
                const auto it = std::find_if(entries.begin(), entries.end(), [item](const auto& e) {
                    return (e.item & kIndexMask) == item;
                });
                if (it == entries.end()) continue;
                *it = entries.back();
                entries.pop_back();
                // Keep this last: erasing shifts slots, so s and entries are no longer valid
                // afterwards.
                if (entries.empty()) eraseCell(key);
            }
        }
    }
}

// Overwrites the item's entries in place, without adding or removing cells.
void SpatialGrid::refresh(GridEntry entry, const CellRange& range) {
    const std::uint32_t item = entry.item & kIndexMask;
    for (int x = range.min.x; x <= range.max.x; ++x) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            for (int z = range.min.z; z <= range.max.z; ++z) {
                Slot* s = findSlot(packKey({x, y, z}));
                if (!s) continue;
                for (GridEntry& e : s->entries) {
                    if ((e.item & kIndexMask) != item) continue;
                    // Keep the stored multi-cell flag, which insert set from the full range.
                    entry.item = (entry.item & ~kMultiCell) | (e.item & kMultiCell);
                    e = entry;
                    break;
                }
            }
        }
    }
}

}  // namespace nw
