#pragma once
// A uniform hash grid: space is cut into cubic cells and only the occupied cells exist, found
// through an open-addressing table keyed by the cell's integer coordinates. Each cell lists the
// items whose bounds touch it, with a bounding sphere and filter bits copied in, so that a query
// rejects most candidates from the cell's own memory without touching the items. The physics
// world keeps its small colliders here: a query looks at the few cells around it whatever the
// number of colliders elsewhere.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/large_blocks.hpp"
#include "platform/math_types.hpp"

namespace nw {

// Storage for the tables of the grid and the physics world: large, read at random by every
// query, and made anew with every world. They come from the program's large blocks: backed by
// huge pages, so that a query's scattered reads do not each miss the address translation cache
// as well, and kept when freed, so that the next table of the same size is memory already
// touched instead of pages the system must first find and clear.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(allocateLargeBlock(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freeLargeBlock(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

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

// What a cell keeps of one item.
struct GridEntry {
    // A sphere enclosing the item (for a sphere item, the item itself).
    Vec3 center{0};
    float radius = 0;
    // The item's index and flags (see SpatialGrid::kMultiCell).
    std::uint32_t item = 0;
    // Caller-defined bits for filtering (the physics world keeps the layer bit here).
    std::uint32_t bits = 0;
};

// The entries of one cell. The first few sit in the cell's own slot of the table, so that a
// query reads a cell and what it holds as one line, and filing an item in a new cell allocates
// nothing; a cell that holds more keeps them on the heap.
class CellEntries {
  public:
    static constexpr std::uint32_t kInline = 2;

    CellEntries() = default;
    CellEntries(CellEntries&& o) noexcept { take(o); }
    CellEntries& operator=(CellEntries&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    CellEntries(const CellEntries&) = delete;
    CellEntries& operator=(const CellEntries&) = delete;
    ~CellEntries() { release(); }

    GridEntry* data() { return capacity_ > kInline ? heap_ : std::launder(inlineData()); }
    const GridEntry* data() const { return const_cast<CellEntries*>(this)->data(); }
    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    GridEntry* begin() { return data(); }
    GridEntry* end() { return data() + size_; }
    const GridEntry* begin() const { return data(); }
    const GridEntry* end() const { return data() + size_; }
    GridEntry& back() { return data()[size_ - 1]; }

    void push_back(const GridEntry& e) {
        if (size_ == capacity_) grow();
        data()[size_++] = e;
    }
    void pop_back() { --size_; }
    // Empties the cell but keeps a heap buffer for the next use.
    void clear() { size_ = 0; }
    bool onHeap() const { return capacity_ > kInline; }

  private:
    GridEntry* inlineData() { return reinterpret_cast<GridEntry*>(inline_); }
    void grow() {
        const std::uint32_t capacity = capacity_ * 2;
        auto* heap = static_cast<GridEntry*>(::operator new(capacity * sizeof(GridEntry)));
        std::memcpy(static_cast<void*>(heap), data(), size_ * sizeof(GridEntry));
        release();
        heap_ = heap;
        capacity_ = capacity;
    }
    void release() {
        if (capacity_ > kInline) ::operator delete(heap_);
        capacity_ = kInline;
    }
    void take(CellEntries& o) {
        std::memcpy(inline_, o.inline_, sizeof inline_);
        size_ = o.size_;
        capacity_ = o.capacity_;
        o.size_ = 0;
        o.capacity_ = kInline;
    }

    // GridEntry is trivially copyable: the inline entries are kept as bytes, sharing their
    // room with the heap buffer's address.
    union {
        alignas(GridEntry) unsigned char inline_[kInline * sizeof(GridEntry)];
        GridEntry* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
};

class SpatialGrid {
  public:
    // Flags kept in GridEntry::item beside the index. kMultiCell is set by the grid; kExactBound
    // is the caller's, telling that the bounding sphere is the item's own shape.
    static constexpr std::uint32_t kMultiCell = 0x8000'0000u;
    static constexpr std::uint32_t kExactBound = 0x4000'0000u;
    static constexpr std::uint32_t kIndexMask = 0x3fff'ffffu;
    // Cell coordinates are packed into 21 bits each; this is the largest magnitude allowed.
    static constexpr std::int32_t kMaxCoord = (1 << 20) - 1;

    explicit SpatialGrid(float cellSize);

    float cellSize() const { return cellSize_; }
    std::size_t occupiedCells() const { return liveCells_; }

    // Whether the bounds are finite and lie within the coordinate range of the grid.
    bool representable(const Aabb& bounds) const;
    // The cells touched by the bounds, clamped to the coordinate range.
    CellRange rangeOf(const Aabb& bounds) const;

    // Makes room for this many occupied cells in all, so that filing them does not grow the
    // tables step by step. Never shrinks.
    void reserve(std::size_t cells);

    // Files the entry in every cell of the range (setting kMultiCell as needed).
    void insert(GridEntry entry, const CellRange& range);
    void remove(std::uint32_t item, const CellRange& range);
    // Rewrites the item's entries in place, for an item that keeps its cells.
    void refresh(GridEntry entry, const CellRange& range);

    // The entries of one cell; empty when the cell is not occupied.
    std::span<const GridEntry> cell(glm::ivec3 coord) const;

    // Calls visit(entries) for every occupied cell whose box touches the sphere, until visit
    // returns false. An item spanning several cells may be seen more than once.
    template <class Visit>
    void forEachCellInSphere(Vec3 center, float radius, Visit&& visit) const;

    // Calls visit(entries) once for every occupied cell in the range, in no useful order. An
    // item spanning several cells is seen once per cell.
    template <class Visit>
    void forEachCellInRange(const CellRange& range, Visit&& visit) const;

    // Walks the cells that the ray passes through between distance 0 and maxDistance, nearest
    // first, calling visit(entries, tExit) with the distance at which the ray leaves the cell
    // (entries may be empty); stops when visit returns false. The ray direction must be a
    // finite non-zero vector. Only the box around the occupied cells is walked.
    template <class Visit>
    void walkRay(const Ray& ray, float maxDistance, Visit&& visit) const;

    // Starts loading the table slots of the cells in the range, for a caller about to file an
    // item there after other work: a new cell's slot lies anywhere in a table that may be far
    // larger than the caches. Changes nothing; a range of more than a few cells is ignored.
    void prefetchCells(const CellRange& range) const;

  private:
    // One cache line: the key and the first entries.
    struct alignas(64) Slot {
        std::uint64_t key = kEmptyKey;
        CellEntries entries;
    };
    // Cells are grouped in blocks of 4 x 4 x 4, and each block that holds an occupied cell keeps
    // one bit per cell. A sphere query reads the few blocks around it from a table small enough
    // to stay in cache and looks up only the cells that are occupied: most of the cells a wide
    // query covers are empty (a layer of neurons is a few cells thick), and a miss in the large
    // cell table costs as much as a hit.
    struct BlockSlot {
        std::uint64_t key = kEmptyKey;
        std::uint64_t cells = 0;
    };
    static constexpr int kBlockShift = 2;
    static constexpr int kBlockSide = 1 << kBlockShift;
    static constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};
    // About how many slots a walk over the whole table reads in the time of one look-up.
    static constexpr std::uint64_t kSlotsPerLookup = 4;

    // The cell and block tables are both open-addressing tables with linear probing, at most
    // half full, whose slots start with a `key` (kEmptyKey when free).
    template <class S>
    static const S* probeFind(const LargeVector<S>& table, std::size_t start, std::uint64_t key);
    // The first free slot from `start` on.
    template <class S>
    static std::size_t probeFree(const LargeVector<S>& table, std::size_t start);
    // Empties slot i, then pulls later members of its probe run into the hole, so that look-ups
    // never need tombstones.
    template <class S, class Home>
    static void eraseAndShift(LargeVector<S>& table, std::size_t i, Home&& home);

    static std::uint64_t packKey(glm::ivec3 c);
    static glm::ivec3 unpackKey(std::uint64_t key);
    std::size_t home(std::uint64_t key) const;
    const Slot* findSlot(std::uint64_t key) const;
    Slot* findSlot(std::uint64_t key);
    CellEntries& findOrAddCell(glm::ivec3 coord);
    void eraseCell(std::uint64_t key);
    void rehash(std::size_t capacity);
    static glm::ivec3 blockOf(glm::ivec3 cell) { return cell >> kBlockShift; }
    // Bit z + 4 y + 16 x of a block's mask stands for the cell at (x, y, z) from its base.
    static std::uint64_t cellBit(glm::ivec3 cell) {
        const glm::ivec3 l = cell & (kBlockSide - 1);
        return std::uint64_t{1} << (l.z + kBlockSide * (l.y + kBlockSide * l.x));
    }
    static glm::ivec3 cellOfBit(int bit) {
        return {bit >> (2 * kBlockShift), (bit >> kBlockShift) & (kBlockSide - 1),
                bit & (kBlockSide - 1)};
    }
    // The bits of the block's cells that lie in the range.
    static std::uint64_t rangeBits(glm::ivec3 block, const CellRange& r);
    // A block is passed over when the sphere misses its whole box, by the same test as a cell:
    // its box holds its cells' boxes as they are computed, so no cell within reach is skipped.
    float blockDistanceSquared(glm::ivec3 block, Vec3 p) const;
    std::size_t blockHome(std::uint64_t key) const;
    const BlockSlot* findBlock(std::uint64_t key) const;
    void markCell(glm::ivec3 cell);
    void unmarkCell(glm::ivec3 cell);
    void rehashBlocks(std::size_t capacity);
    int floorCoord(float v) const;
    float cellDistanceSquared(glm::ivec3 coord, Vec3 p) const;

    float cellSize_;
    float invCellSize_;
    LargeVector<Slot> table_;
    int tableShift_ = 64;
    // Heap buffers of crowded cells that emptied, kept for reuse so that crowded cells that
    // come and go do not allocate.
    std::vector<CellEntries> spare_;
    std::size_t liveCells_ = 0;
    LargeVector<BlockSlot> blocks_;
    int blockShift_ = 64;
    std::size_t liveBlocks_ = 0;
    // Bounds of every cell occupied since the grid was last empty. They only grow while items
    // remain, which keeps them cheap and still clips long rays to where items can be.
    glm::ivec3 occupiedMin_{0}, occupiedMax_{-1};
};

namespace detail {
inline constexpr std::int64_t kGridKeyBias = std::int64_t{1} << 20;
inline constexpr std::uint64_t kGridKeyPartMask = (std::uint64_t{1} << 21) - 1;
}  // namespace detail

// The lookups sit in the header: a query makes hundreds of them, and a call per cell costs
// more than the probe itself.
inline std::uint64_t SpatialGrid::packKey(glm::ivec3 c) {
    const auto part = [](int v) { return static_cast<std::uint64_t>(v + detail::kGridKeyBias); };
    return (part(c.x) << 42) | (part(c.y) << 21) | part(c.z);
}

inline glm::ivec3 SpatialGrid::unpackKey(std::uint64_t key) {
    const auto part = [](std::uint64_t v) {
        return static_cast<int>(static_cast<std::int64_t>(v & detail::kGridKeyPartMask) -
                                detail::kGridKeyBias);
    };
    return {part(key >> 42), part(key >> 21), part(key)};
}

inline std::size_t SpatialGrid::home(std::uint64_t key) const {
    // Fibonacci hashing: the top bits of the product spread neighbouring cells apart.
    return static_cast<std::size_t>((key * 0x9E37'79B9'7F4A'7C15ull) >> tableShift_);
}

template <class S>
const S* SpatialGrid::probeFind(const LargeVector<S>& table, std::size_t start, std::uint64_t key) {
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = start;; i = (i + 1) & mask) {
        const S& s = table[i];
        if (s.key == key) return &s;
        if (s.key == kEmptyKey) return nullptr;
    }
}

inline const SpatialGrid::Slot* SpatialGrid::findSlot(std::uint64_t key) const {
    return probeFind(table_, home(key), key);
}

inline SpatialGrid::Slot* SpatialGrid::findSlot(std::uint64_t key) {
    return const_cast<Slot*>(std::as_const(*this).findSlot(key));
}

inline std::size_t SpatialGrid::blockHome(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E37'79B9'7F4A'7C15ull) >> blockShift_);
}

inline const SpatialGrid::BlockSlot* SpatialGrid::findBlock(std::uint64_t key) const {
    return probeFind(blocks_, blockHome(key), key);
}

inline float SpatialGrid::cellDistanceSquared(glm::ivec3 coord, Vec3 p) const {
    const Vec3 lo = Vec3(coord) * cellSize_;
    const Vec3 d = glm::max(glm::max(lo - p, p - (lo + Vec3(cellSize_))), Vec3(0));
    return glm::dot(d, d);
}

inline std::uint64_t SpatialGrid::rangeBits(glm::ivec3 block, const CellRange& r) {
    const glm::ivec3 base = block * kBlockSide;
    const glm::ivec3 lo = glm::max(r.min - base, glm::ivec3(0));
    const glm::ivec3 hi = glm::min(r.max - base, glm::ivec3(kBlockSide - 1));
    std::uint64_t row = 0;
    for (int z = lo.z; z <= hi.z; ++z)
        row |= std::uint64_t{1} << z;
    std::uint64_t plane = 0;
    for (int y = lo.y; y <= hi.y; ++y)
        plane |= row << (kBlockSide * y);
    std::uint64_t bits = 0;
    for (int x = lo.x; x <= hi.x; ++x)
        bits |= plane << (kBlockSide * kBlockSide * x);
    return bits;
}

inline float SpatialGrid::blockDistanceSquared(glm::ivec3 block, Vec3 p) const {
    // The faces are computed exactly as those of its first and last cells are: rounding is
    // monotonic, so no cell of the block can then lie nearer than the block itself, however far
    // from the origin and whatever the cell size.
    const glm::ivec3 base = block * kBlockSide;
    const Vec3 lo = Vec3(base) * cellSize_;
    const Vec3 hi = Vec3(base + (kBlockSide - 1)) * cellSize_ + Vec3(cellSize_);
    const Vec3 d = glm::max(glm::max(lo - p, p - hi), Vec3(0));
    return glm::dot(d, d);
}

template <class Visit>
void SpatialGrid::forEachCellInSphere(Vec3 center, float radius, Visit&& visit) const {
    if (liveCells_ == 0) return;
    const CellRange query = rangeOf({center - Vec3(radius), center + Vec3(radius)});
    const CellRange r{glm::max(query.min, occupiedMin_), glm::min(query.max, occupiedMax_)};
    if (r.empty()) return;
    // A cell is skipped when the sphere misses its box; a little slack keeps cells that the
    // sphere only touches.
    const float reach = radius * radius * (1 + 1e-5f) + 1e-6f;
    // A huge query box holds more cell coordinates than there are occupied cells: then the
    // occupied cells are cheaper to walk than the coordinates. The walk reads every slot of the
    // table, in order, at a fraction of the cost of a look-up each: it is not taken when the
    // table is far larger than the box, as it is when room was made for many cells that are
    // still to come.
    if (r.count() > liveCells_ && r.count() * kSlotsPerLookup >= table_.size()) {
        for (const Slot& s : table_) {
            if (s.key == kEmptyKey) continue;
            const glm::ivec3 c = unpackKey(s.key);
            if (glm::any(glm::lessThan(c, r.min)) || glm::any(glm::greaterThan(c, r.max))) continue;
            if (cellDistanceSquared(c, center) > reach) continue;
            if (!visit(std::span<const GridEntry>(s.entries))) return;
        }
        return;
    }
    // The usual query covers a few hundred cell coordinates in a table far larger than the
    // caches, most of them empty. The blocks around the sphere tell which cells are occupied;
    // only those are looked up, in batches, each slot and then each entry buffer fetched ahead
    // of use, so the memory waits overlap instead of adding up.
    constexpr int kBatch = 32;
    std::uint64_t keys[kBatch];
    const Slot* slots[kBatch];
    int n = 0;
    const auto flush = [&]() -> bool {
        for (int i = 0; i < n; ++i) {
            slots[i] = findSlot(keys[i]);
            if (slots[i]) __builtin_prefetch(slots[i]->entries.data());
        }
        for (int i = 0; i < n; ++i) {
            if (slots[i] && !slots[i]->entries.empty() &&
                !visit(std::span<const GridEntry>(slots[i]->entries)))
                return false;
        }
        n = 0;
        return true;
    };
    const float blockReach = reach;
    const glm::ivec3 bmin = blockOf(r.min);
    const glm::ivec3 bmax = blockOf(r.max);
    const auto offer = [&](glm::ivec3 c) {
        keys[n] = packKey(c);
        __builtin_prefetch(&table_[home(keys[n])]);
        return ++n < kBatch || flush();
    };
    const int nby = bmax.y - bmin.y + 1;
    const int nbz = bmax.z - bmin.z + 1;
    constexpr int kSlabBlocks = 256;
    if (nby * nbz <= kSlabBlocks) {
        // One slab of blocks (one block wide in x) at a time, its masks read first, then its
        // cells in x, y, z order: the order in which a layer's neurons are made, so the caller
        // gets its hits almost sorted.
        std::uint64_t slab[kSlabBlocks];
        // A cell's squared distance is the sum of one term per axis, each depending on one
        // coordinate only: the y and z terms are worked out once per query, the x term once
        // per column, so that a wide query over a dense layer spends per occupied cell little
        // more than its look-up, and passes over whole rows and columns out of reach. The sum
        // is taken in the order of cellDistanceSquared, so the same cells are kept.
        const int ny = r.max.y - r.min.y + 1;
        const int nz = r.max.z - r.min.z + 1;
        float dy2[kSlabBlocks * kBlockSide];
        float dz2[kSlabBlocks * kBlockSide];
        const auto axisTerm = [this](int c, float p) {
            const float lo = static_cast<float>(c) * cellSize_;
            const float d = std::max(std::max(lo - p, p - (lo + cellSize_)), 0.0f);
            return d * d;
        };
        for (int i = 0; i < ny; ++i)
            dy2[i] = axisTerm(r.min.y + i, center.y);
        for (int i = 0; i < nz; ++i)
            dz2[i] = axisTerm(r.min.z + i, center.z);
        for (int bx = bmin.x; bx <= bmax.x; ++bx) {
            std::uint64_t any = 0;
            for (int by = 0; by < nby; ++by) {
                for (int bz = 0; bz < nbz; ++bz) {
                    const glm::ivec3 b(bx, bmin.y + by, bmin.z + bz);
                    std::uint64_t& m = slab[by * nbz + bz];
                    m = 0;
                    if (blockDistanceSquared(b, center) > blockReach) continue;
                    if (const BlockSlot* block = findBlock(packKey(b)))
                        m = block->cells & rangeBits(b, r);
                    any |= m;
                }
            }
            if (any == 0) continue;
            const int x0 = std::max(r.min.x, bx * kBlockSide);
            const int x1 = std::min(r.max.x, bx * kBlockSide + kBlockSide - 1);
            for (int x = x0; x <= x1; ++x) {
                const float dx2 = axisTerm(x, center.x);
                if (dx2 > reach) continue;
                const int xShift = kBlockSide * kBlockSide * (x & (kBlockSide - 1));
                for (int y = r.min.y; y <= r.max.y; ++y) {
                    const float dxy = dx2 + dy2[y - r.min.y];
                    if (dxy > reach) continue;
                    const std::uint64_t* column = &slab[((y >> kBlockShift) - bmin.y) * nbz];
                    const int shift = xShift + kBlockSide * (y & (kBlockSide - 1));
                    for (int bz = 0; bz < nbz; ++bz) {
                        std::uint64_t zs = (column[bz] >> shift) & ((1u << kBlockSide) - 1);
                        for (; zs != 0; zs &= zs - 1) {
                            const int z = (bmin.z + bz) * kBlockSide + std::countr_zero(zs);
                            if (dxy + dz2[z - r.min.z] > reach) continue;
                            if (!offer({x, y, z})) return;
                        }
                    }
                }
            }
        }
        flush();
        return;
    }
    // A query this wide is rare: its blocks are walked one by one, in no useful order.
    for (int bx = bmin.x; bx <= bmax.x; ++bx) {
        for (int by = bmin.y; by <= bmax.y; ++by) {
            for (int bz = bmin.z; bz <= bmax.z; ++bz) {
                const glm::ivec3 b(bx, by, bz);
                if (blockDistanceSquared(b, center) > blockReach) continue;
                const BlockSlot* block = findBlock(packKey(b));
                if (!block) continue;
                for (std::uint64_t bits = block->cells & rangeBits(b, r); bits != 0;
                     bits &= bits - 1) {
                    const glm::ivec3 c = b * kBlockSide + cellOfBit(std::countr_zero(bits));
                    if (cellDistanceSquared(c, center) > reach) continue;
                    if (!offer(c)) return;
                }
            }
        }
    }
    flush();
}

template <class Visit>
void SpatialGrid::forEachCellInRange(const CellRange& range, Visit&& visit) const {
    if (liveCells_ == 0) return;
    const CellRange r{glm::max(range.min, occupiedMin_), glm::min(range.max, occupiedMax_)};
    if (r.empty()) return;
    // A range that holds many cells for the size of the table is cheaper to find by reading
    // the whole table in order than by a look-up per occupied cell.
    if (r.count() * kSlotsPerLookup >= table_.size()) {
        for (const Slot& s : table_) {
            if (s.key == kEmptyKey || s.entries.empty()) continue;
            const glm::ivec3 c = unpackKey(s.key);
            if (glm::any(glm::lessThan(c, r.min)) || glm::any(glm::greaterThan(c, r.max))) continue;
            visit(std::span<const GridEntry>(s.entries));
        }
        return;
    }
    const glm::ivec3 bmin = blockOf(r.min);
    const glm::ivec3 bmax = blockOf(r.max);
    for (int bx = bmin.x; bx <= bmax.x; ++bx) {
        for (int by = bmin.y; by <= bmax.y; ++by) {
            for (int bz = bmin.z; bz <= bmax.z; ++bz) {
                const glm::ivec3 b(bx, by, bz);
                const BlockSlot* block = findBlock(packKey(b));
                if (!block) continue;
                for (std::uint64_t bits = block->cells & rangeBits(b, r); bits != 0;
                     bits &= bits - 1) {
                    const glm::ivec3 c = b * kBlockSide + cellOfBit(std::countr_zero(bits));
                    if (const Slot* s = findSlot(packKey(c)); s && !s->entries.empty())
                        visit(std::span<const GridEntry>(s->entries));
                }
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

    // Cells are stepped out in batches ahead of the visits, with their slots and entry buffers
    // fetched early: the walk's order is known in advance, the memory waits then overlap.
    constexpr int kBatch = 16;
    std::uint64_t keys[kBatch];
    float exits[kBatch];
    const Slot* slots[kBatch];
    bool more = true;
    while (more) {
        int n = 0;
        while (more && n < kBatch) {
            int a = 0;
            if (tNext.y < tNext[a]) a = 1;
            if (tNext.z < tNext[a]) a = 2;
            keys[n] = packKey(c);
            exits[n] = tNext[a];
            __builtin_prefetch(&table_[home(keys[n])]);
            ++n;
            if (tNext[a] > t1 || step[a] == 0) {
                more = false;
                break;
            }
            c[a] += step[a];
            if (c[a] < occupiedMin_[a] || c[a] > occupiedMax_[a]) more = false;
            tNext[a] += tDelta[a];
        }
        for (int i = 0; i < n; ++i) {
            slots[i] = findSlot(keys[i]);
            if (slots[i]) __builtin_prefetch(slots[i]->entries.data());
        }
        for (int i = 0; i < n; ++i) {
            const std::span<const GridEntry> entries =
                slots[i] ? std::span<const GridEntry>(slots[i]->entries)
                         : std::span<const GridEntry>();
            if (!visit(entries, exits[i])) return;
        }
    }
}

}  // namespace nw
