#include "platform/spatial_grid.hpp"

#include <bit>
#include <cassert>
#include <utility>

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

namespace {
constexpr std::int64_t kBias = std::int64_t{1} << 20;
constexpr std::uint64_t kPartMask = (std::uint64_t{1} << 21) - 1;
}  // namespace

std::uint64_t SpatialGrid::packKey(glm::ivec3 c) {
    const auto part = [](int v) { return static_cast<std::uint64_t>(v + kBias); };
    return (part(c.x) << 42) | (part(c.y) << 21) | part(c.z);
}

glm::ivec3 SpatialGrid::unpackKey(std::uint64_t key) {
    const auto part = [](std::uint64_t v) {
        return static_cast<int>(static_cast<std::int64_t>(v & kPartMask) - kBias);
    };
    return {part(key >> 42), part(key >> 21), part(key)};
}

std::size_t SpatialGrid::home(std::uint64_t key) const {
    // Fibonacci hashing: the top bits of the product spread neighbouring cells apart.
    return static_cast<std::size_t>((key * 0x9E37'79B9'7F4A'7C15ull) >> tableShift_);
}

const SpatialGrid::Slot* SpatialGrid::findSlot(std::uint64_t key) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& s = table_[i];
        if (s.key == key) return &s;
        if (s.key == kEmptyKey) return nullptr;
    }
}

SpatialGrid::Slot* SpatialGrid::findSlot(std::uint64_t key) {
    return const_cast<Slot*>(std::as_const(*this).findSlot(key));
}

std::span<const GridEntry> SpatialGrid::cell(glm::ivec3 coord) const {
    const Slot* s = findSlot(packKey(coord));
    if (!s) return {};
    return s->entries;
}

void SpatialGrid::rehash(std::size_t capacity) {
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
    return s.entries;
}

void SpatialGrid::eraseCell(std::uint64_t key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key != key) {
        assert(table_[i].key != kEmptyKey && "erasing a cell that is not in the table");
        i = (i + 1) & mask;
    }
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
