#include "platform/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace nw {

namespace {

[[noreturn]] void fail(const char* what, const char* why) {
    std::fprintf(stderr, "PhysicsWorld::%s: %s\n", what, why);
    std::abort();
}

// Up to this many hits are sorted by insertion.
constexpr std::size_t kInsertionSortLimit = 96;

bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The box around a sphere: for a grid entry, around its enclosing sphere.
Aabb sphereBox(Vec3 center, float radius) {
    return {center - Vec3(radius), center + Vec3(radius)};
}

// Bit for bit, so that a change of a zero's sign or of a NaN still counts as a change.
bool sameGeometry(const ColliderGeometry& a, const ColliderGeometry& b) {
    const auto same = [](const auto& x, const auto& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    return a.shape == b.shape && same(a.center, b.center) && same(a.radius, b.radius) &&
           same(a.halfExtents, b.halfExtents) && same(a.rotation, b.rotation);
}

}  // namespace

PhysicsWorld::PhysicsWorld(PhysicsWorldConfig config) : config_(config), grid_(config.cellSize) {}

std::uint32_t PhysicsWorld::liveIndex(ColliderId id) const {
    if (id.index >= meta_.size()) return SpatialGrid::kIndexMask + 1;
    const Meta& m = meta_[id.index];
    if (!m.live || m.generation != id.generation) return SpatialGrid::kIndexMask + 1;
    return id.index;
}

bool PhysicsWorld::isValid(ColliderId id) const {
    return liveIndex(id) <= SpatialGrid::kIndexMask;
}

std::uint32_t PhysicsWorld::requireLive(ColliderId id, const char* what) const {
    if (!isValid(id)) fail(what, "the collider handle is null or stale");
    return id.index;
}

void PhysicsWorld::refreshLayerBit(std::uint32_t index) {
    const Meta& m = meta_[index];
    layerBit_[index] = (m.live && m.enabled) ? (std::uint32_t{1} << m.layer) : 0u;
}

CellRange PhysicsWorld::cellsFor(const Aabb& b) const {
    if (!grid_.representable(b)) return {};
    // A hair of padding files a collider that ends right on a cell boundary in both cells, so
    // a ray passing that boundary through a corner finds it whichever cell it steps into first.
    const Vec3 pad(grid_.cellSize() * 1e-4f);
    return grid_.rangeOf({b.min - pad, b.max + pad});
}

void PhysicsWorld::place(std::uint32_t index) {
    Meta& m = meta_[index];
    const CellRange range = cellsFor(bounds_[index]);
    if (range.empty() || range.count() > config_.maxCellsPerCollider) {
        m.large = true;
        m.cells = CellRange{};
        m.largeIndex = static_cast<std::uint32_t>(large_.size());
        large_.push_back(index);
    } else {
        m.large = false;
        m.cells = range;
        grid_.insert(gridEntry(index), range);
    }
}

GridEntry PhysicsWorld::gridEntry(std::uint32_t index) const {
    const ColliderGeometry& g = geometry_[index];
    const bool sphere = g.shape == ColliderGeometry::Shape::Sphere;
    return {g.center, sphere ? g.radius : glm::length(g.halfExtents),
            index | (sphere ? SpatialGrid::kExactBound : 0u), layerBit_[index]};
}

void PhysicsWorld::refreshEntry(std::uint32_t index) {
    if (!meta_[index].large) grid_.refresh(gridEntry(index), meta_[index].cells);
}

void PhysicsWorld::unplace(std::uint32_t index) {
    Meta& m = meta_[index];
    if (m.large) {
        const std::uint32_t moved = large_.back();
        large_[m.largeIndex] = moved;
        meta_[moved].largeIndex = m.largeIndex;
        large_.pop_back();
        m.large = false;
    } else {
        grid_.remove(index, m.cells);
        m.cells = CellRange{};
    }
}

void PhysicsWorld::reserve(std::size_t colliders) {
    geometry_.reserve(colliders);
    bounds_.reserve(colliders);
    layerBit_.reserve(colliders);
    meta_.reserve(colliders);
    stamp_.reserve(colliders);
    // Small colliders take a cell or two each, and neighbours share some.
    grid_.reserve(colliders);
}

namespace {

// Starts loading, for writing, the slot of `v` about four lines past `index`, when that is
// still within its capacity.
template <class V>
void writeAhead(const V& v, std::size_t index) {
    constexpr std::size_t kAhead =
        (4 * 64 + sizeof(typename V::value_type) - 1) / sizeof(typename V::value_type);
    if (index + kAhead < v.capacity()) __builtin_prefetch(v.data() + index + kAhead, 1);
}

}  // namespace

ColliderId PhysicsWorld::create(std::uint64_t owner, std::uint64_t order, std::uint32_t layer,
                                const ColliderGeometry& geometry) {
    if (layer >= kLayerCount) fail("create", "layer must be between 0 and 31");
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (meta_.size() > SpatialGrid::kIndexMask) fail("create", "too many colliders");
        index = static_cast<std::uint32_t>(meta_.size());
        geometry_.emplace_back();
        bounds_.emplace_back();
        layerBit_.push_back(0);
        meta_.emplace_back();
        stamp_.push_back(0);
        // Colliders made in a row fill these one after another, each first write going to
        // lines that a large scene has long pushed out of the caches: the lines a few
        // colliders on are asked for now, so that those writes do not wait.
        writeAhead(geometry_, index);
        writeAhead(bounds_, index);
        writeAhead(meta_, index);
    }
    Meta& m = meta_[index];
    m.owner = owner;
    m.order = order;
    m.layer = static_cast<std::uint8_t>(layer);
    m.live = true;
    m.enabled = true;
    geometry_[index] = geometry;
    bounds_[index] = worldBounds(geometry);
    refreshLayerBit(index);
    place(index);
    addToRegion(index);
    ++size_;
    return {index, m.generation};
}

bool PhysicsWorld::update(ColliderId id, const ColliderGeometry& geometry) {
    if (!isValid(id)) return false;
    const std::uint32_t index = id.index;
    // A new object's collider is brought up to date once for its creation and once more for
    // its placing, which usually leaves it where it is: nothing changes then, and a prepared
    // region that holds it stays in use.
    if (sameGeometry(geometry_[index], geometry)) return true;
    Meta& m = meta_[index];
    touchRegion(index);
    geometry_[index] = geometry;
    bounds_[index] = worldBounds(geometry);
    touchRegion(index);
    // A collider that stays within its cells (the usual small move) leaves the grid untouched.
    if (!m.large) {
        const CellRange range = cellsFor(bounds_[index]);
        if (!range.empty() && range == m.cells) {
            refreshEntry(index);
            return true;
        }
    }
    unplace(index);
    place(index);
    return true;
}

bool PhysicsWorld::setLayer(ColliderId id, std::uint32_t layer) {
    if (!isValid(id)) return false;
    if (layer >= kLayerCount) fail("setLayer", "layer must be between 0 and 31");
    touchRegion(id.index);
    meta_[id.index].layer = static_cast<std::uint8_t>(layer);
    refreshLayerBit(id.index);
    refreshEntry(id.index);
    return true;
}

bool PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    if (!isValid(id)) return false;
    touchRegion(id.index);
    meta_[id.index].enabled = enabled;
    refreshLayerBit(id.index);
    refreshEntry(id.index);
    return true;
}

bool PhysicsWorld::destroy(ColliderId id) {
    if (!isValid(id)) return false;
    const std::uint32_t index = id.index;
    touchRegion(index);
    unplace(index);
    Meta& m = meta_[index];
    m.live = false;
    // Generation 0 is reserved for the null handle.
    if (++m.generation == 0) m.generation = 1;
    refreshLayerBit(index);
    freeSlots_.push_back(index);
    --size_;
    return true;
}

Aabb PhysicsWorld::bounds(ColliderId id) const {
    return bounds_[requireLive(id, "bounds")];
}

const ColliderGeometry& PhysicsWorld::geometry(ColliderId id) const {
    return geometry_[requireLive(id, "geometry")];
}

std::uint64_t PhysicsWorld::owner(ColliderId id) const {
    return meta_[requireLive(id, "owner")].owner;
}

std::uint64_t PhysicsWorld::order(ColliderId id) const {
    return meta_[requireLive(id, "order")].order;
}

std::uint32_t PhysicsWorld::layer(ColliderId id) const {
    return meta_[requireLive(id, "layer")].layer;
}

bool PhysicsWorld::enabled(ColliderId id) const {
    return meta_[requireLive(id, "enabled")].enabled;
}

std::uint32_t PhysicsWorld::nextStamp() const {
    if (++currentStamp_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        currentStamp_ = 1;
    }
    return currentStamp_;
}

bool PhysicsWorld::rayBetter(float t, std::uint32_t index, float bestT,
                             std::uint32_t bestIndex) const {
    if (t != bestT) return t < bestT;
    const std::uint64_t a = meta_[index].order;
    const std::uint64_t b = meta_[bestIndex].order;
    return a != b ? a < b : index < bestIndex;
}

std::optional<RayHit> PhysicsWorld::raycast(const Ray& rayIn, float maxDistance,
                                            std::uint32_t layerMask) const {
    if (!isFinite(rayIn.origin) || !isFinite(rayIn.direction) || !(maxDistance >= 0)) {
        return std::nullopt;
    }
    const float length = glm::length(rayIn.direction);
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    const Ray ray{rayIn.origin, rayIn.direction / length};

    constexpr std::uint32_t kNone = ~std::uint32_t{0};
    float bestT = std::numeric_limits<float>::infinity();
    std::uint32_t best = kNone;
    const auto offer = [&](float t, std::uint32_t index) {
        if (best == kNone || rayBetter(t, index, bestT, best)) {
            bestT = t;
            best = index;
        }
    };

    for (const std::uint32_t index : large_) {
        if ((layerBit_[index] & layerMask) == 0) continue;
        if (const std::optional<float> t = nw::raycast(geometry_[index], ray, maxDistance)) {
            offer(*t, index);
        }
    }

    // A collider filed in several cells may be tested again in a later cell; that gives the
    // same distance and so the same answer, and costs less than remembering it.
    grid_.walkRay(ray, maxDistance, [&](std::span<const GridEntry> entries, float tExit) {
        for (const GridEntry& e : entries) {
            if ((e.bits & layerMask) == 0) continue;
            const std::uint32_t index = e.item & SpatialGrid::kIndexMask;
            if (e.item & SpatialGrid::kExactBound) {
                if (const auto t = raycastSphere(e.center, e.radius, ray, maxDistance)) {
                    offer(*t, index);
                }
                continue;
            }
            // A box: first its bounding sphere, which the ray must reach no later than the
            // best hit so far.
            const Vec3 m = ray.origin - e.center;
            const float b = glm::dot(m, ray.direction);
            const float c = glm::dot(m, m) - e.radius * e.radius;
            if (c > 0 && b > 0) continue;
            const float discriminant = b * b - c;
            if (discriminant < 0 || -b - std::sqrt(discriminant) > bestT) continue;
            if (const auto t = nw::raycast(geometry_[index], ray, maxDistance)) offer(*t, index);
        }
        // Every cell still ahead is entered at tExit or later, so nothing there can be
        // nearer. A hit exactly on the boundary may still tie with one beyond it: go on then.
        return !(bestT < tExit);
    });

    if (best == kNone) return std::nullopt;
    return RayHit{{best, meta_[best].generation}, meta_[best].owner, bestT, ray.at(bestT)};
}

bool PhysicsWorld::entryOverlaps(const GridEntry& e, Vec3 center, float radius) const {
    if (!sphereOverlapsSphere(e.center, e.radius, center, radius)) return false;
    return (e.item & SpatialGrid::kExactBound) ||
           overlapsSphere(geometry_[e.item & SpatialGrid::kIndexMask], center, radius);
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, std::uint32_t layerMask) const {
    if (!isFinite(center) || !(radius >= 0) || !std::isfinite(radius)) return false;
    if (inRegion(center, radius, layerMask)) return checkRegion(center, radius);
    for (const std::uint32_t index : large_) {
        if ((layerBit_[index] & layerMask) != 0 &&
            overlapsSphere(geometry_[index], center, radius)) {
            return true;
        }
    }
    // No visit stamps here: the first overlap ends the query.
    bool found = false;
    grid_.forEachCellInSphere(center, radius, [&](std::span<const GridEntry> entries) {
        for (const GridEntry& e : entries) {
            if ((e.bits & layerMask) != 0 && entryOverlaps(e, center, radius)) {
                found = true;
                return false;
            }
        }
        return true;
    });
    return found;
}

void PhysicsWorld::overlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                 std::vector<OverlapHit>& out) const {
    out.clear();
    if (!isFinite(center) || !(radius >= 0) || !std::isfinite(radius)) return;
    if (inRegion(center, radius, layerMask)) {
        overlapRegion(center, radius, out);
        return;
    }
    // Hits are gathered by slot first and their owner and order read afterwards, with the
    // reads issued ahead, so the misses on the per-slot data overlap.
    for (const std::uint32_t index : large_) {
        if ((layerBit_[index] & layerMask) != 0 &&
            overlapsSphere(geometry_[index], center, radius)) {
            out.push_back({{index, 0}, 0, 0});
        }
    }

    // A collider filed in several cells is reported once: the stamp marks it for this query.
    // The stamp is read only for colliders that overlap, so most candidates cost nothing but
    // their cell's own memory.
    const std::uint32_t stamp = nextStamp();
    grid_.forEachCellInSphere(center, radius, [&](std::span<const GridEntry> entries) {
        for (const GridEntry& e : entries) {
            if ((e.bits & layerMask) == 0 || !entryOverlaps(e, center, radius)) continue;
            const std::uint32_t index = e.item & SpatialGrid::kIndexMask;
            if (e.item & SpatialGrid::kMultiCell) {
                if (stamp_[index] == stamp) continue;
                stamp_[index] = stamp;
            }
            __builtin_prefetch(&meta_[index]);
            out.push_back({{index, 0}, 0, 0});
        }
        return true;
    });

    for (OverlapHit& hit : out) {
        const Meta& m = meta_[hit.id.index];
        hit.id.generation = m.generation;
        hit.owner = m.owner;
        hit.order = m.order;
    }
    sortHits(out);
}

void PhysicsWorld::touchRegion(std::uint32_t index) {
    if (region_.ready && reachOf(index).intersects(region_.box)) region_.ready = false;
}

Aabb PhysicsWorld::reachOf(std::uint32_t index) const {
    const GridEntry e = gridEntry(index);
    return sphereBox(e.center, e.radius);
}

bool PhysicsWorld::inRegion(Vec3 center, float radius, std::uint32_t layerMask) const {
    if (!region_.ready || layerMask != region_.mask) return false;
    const Aabb& b = region_.box;
    return center.x - radius >= b.min.x && center.y - radius >= b.min.y &&
           center.z - radius >= b.min.z && center.x + radius <= b.max.x &&
           center.y + radius <= b.max.y && center.z + radius <= b.max.z;
}

void PhysicsWorld::releaseRegion() {
    region_.ready = false;
    region_.large.clear();
}

std::size_t PhysicsWorld::Region::binOf(Vec3 p) const {
    const int x =
        std::clamp(static_cast<int>(std::floor((p.x - origin.x) * invBin)), 0, columns - 1);
    const int y = std::clamp(static_cast<int>(std::floor((p.y - origin.y) * invBin)), 0, rows - 1);
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(rows) +
           static_cast<std::size_t>(y);
}

glm::ivec4 PhysicsWorld::Region::binsNear(Vec3 p, float reach) const {
    const auto at = [&](float v, float from, int n) {
        return std::clamp(static_cast<int>(std::floor((v - from) * invBin)), 0, n - 1);
    };
    return {at(p.x - reach, origin.x, columns), at(p.x + reach, origin.x, columns),
            at(p.y - reach, origin.y, rows), at(p.y + reach, origin.y, rows)};
}

void PhysicsWorld::prepareRegion(const Aabb& region, std::uint32_t layerMask, std::size_t toCome) {
    releaseRegion();
    if (!grid_.representable(region)) return;
    Region& g = region_;
    g.box = region;
    g.mask = layerMask;
    for (const std::uint32_t index : large_) {
        if ((layerBit_[index] & layerMask) != 0 && bounds_[index].intersects(region))
            g.large.push_back(index);
    }

    // Every collider that can overlap a sphere inside the region has a point of its bounds
    // there, and so is filed in a cell of the region's range; those whose enclosing sphere
    // misses the region cannot overlap such a sphere and are left out. What a hit reports is
    // read later, in the order of the bins: the cells come in the table's order, which would
    // make each read a miss.
    const std::uint32_t stamp = nextStamp();
    g.widest = 0;
    g.gathered.clear();
    grid_.forEachCellInRange(grid_.rangeOf(region), [&](std::span<const GridEntry> cell) {
        for (const GridEntry& e : cell) {
            if ((e.bits & layerMask) == 0) continue;
            if (!sphereBox(e.center, e.radius).intersects(region)) continue;
            const std::uint32_t index = e.item & SpatialGrid::kIndexMask;
            if (e.item & SpatialGrid::kMultiCell) {
                if (stamp_[index] == stamp) continue;
                stamp_[index] = stamp;
            }
            g.gathered.push_back({e.center, e.radius, e.item, 0, 0, 0});
            g.widest = std::max(g.widest, e.radius);
        }
    });

    // Bins of a cell's edge hold a neuron or two of a layer; a region wide for what it holds
    // gets coarser bins, so that the table stays of the order of what it holds.
    const std::size_t held = g.gathered.size() + toCome;
    const std::size_t mostBins = 4 * held + 4096;
    float bin = grid_.cellSize();
    g.origin = Vec2(region.min.x, region.min.y);
    for (;;) {
        g.invBin = 1.0f / bin;
        const auto binsOver = [&](float extent) {
            return std::clamp(static_cast<int>(std::ceil(extent * g.invBin)), 1, 1 << 20);
        };
        g.columns = binsOver(region.max.x - region.min.x);
        g.rows = binsOver(region.max.y - region.min.y);
        if (static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows) <= mostBins)
            break;
        bin *= 2;
    }
    const std::size_t bins = static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows);
    g.count.assign(bins, 0);
    for (const RegionEntry& e : g.gathered)
        ++g.count[g.binOf(e.center)];
    // Room for what is there and, when more are to come, for a couple more in every bin, or
    // for twice the newcomers spread evenly where that is more; a bin that fills up sends the
    // queries back to the grid. A layer made on a grid of a bin's edge puts about one neuron in
    // each bin: more room would only spread the table, which a large layer's queries and its
    // packing read and write across, over more lines.
    constexpr std::size_t kRoomToGrow = 2;
    const std::size_t spare =
        toCome == 0 ? 0 : std::max(kRoomToGrow, (2 * toCome + bins - 1) / bins);
    layOutRegion(static_cast<std::uint32_t>(spare));
    g.packed = spare == 0;
    std::fill(g.count.begin(), g.count.end(), 0u);
    for (const RegionEntry& e : g.gathered) {
        const std::size_t b = g.binOf(e.center);
        g.entries[g.binStart[b] + g.count[b]++] = e;
    }

    // A layer is made in the order of its bins, so these reads mostly go forwards; they are
    // issued a few bins ahead all the same.
    constexpr std::size_t kAhead = 4;
    const auto fill = [&](std::size_t b) {
        RegionEntry* first = g.entries.get() + g.binStart[b];
        for (RegionEntry* e = first; e != first + g.count[b]; ++e) {
            const Meta& m = meta_[e->item & SpatialGrid::kIndexMask];
            e->generation = m.generation;
            e->owner = m.owner;
            e->order = m.order;
        }
    };
    for (std::size_t b = 0; b < bins; ++b) {
        if (b + kAhead < bins) {
            const RegionEntry* ahead = g.entries.get() + g.binStart[b + kAhead];
            for (std::uint32_t k = 0; k < g.count[b + kAhead]; ++k)
                __builtin_prefetch(&meta_[ahead[k].item & SpatialGrid::kIndexMask]);
        }
        fill(b);
    }
    g.ready = true;
}

void PhysicsWorld::layOutRegion(std::uint32_t spare) {
    Region& g = region_;
    const std::size_t bins = g.count.size();
    g.binStart.resize(bins + 1);
    g.binStart[0] = 0;
    for (std::size_t b = 0; b < bins; ++b)
        g.binStart[b + 1] = g.binStart[b] + g.count[b] + spare;
    if (g.binStart[bins] > g.room) {
        g.room = g.binStart[bins];
        // Left uninitialised: only the first `count` of a bin are read.
        static_assert(std::is_trivially_default_constructible_v<RegionEntry>);
        const std::size_t bytes = g.room * sizeof(RegionEntry);
        g.entries = {static_cast<RegionEntry*>(allocateLargeBlock(bytes, alignof(RegionEntry))),
                     Region::EntriesFree{bytes}};
    }
}

void PhysicsWorld::packRegion() {
    Region& g = region_;
    if (!g.ready) return;
    // Bins only move towards the front, each to where the ones before it end: in order,
    // nothing is overwritten before it is moved.
    std::uint32_t to = 0;
    const std::size_t bins = g.count.size();
    RegionEntry* const entries = g.entries.get();
    for (std::size_t b = 0; b < bins; ++b) {
        const std::uint32_t from = g.binStart[b];
        g.binStart[b] = to;
        // A bin holds an entry or two: a plain loop, not a call per bin.
        for (std::uint32_t k = 0; k < g.count[b]; ++k)
            entries[to + k] = entries[from + k];
        to += g.count[b];
    }
    g.binStart[bins] = to;
    g.packed = true;
}

void PhysicsWorld::addToRegion(std::uint32_t index) {
    Region& g = region_;
    if (!g.ready || !reachOf(index).intersects(g.box)) return;
    // One the region's queries cannot see needs no place; should it become visible, that is
    // a change, and the table is given up then.
    if ((layerBit_[index] & g.mask) == 0) return;
    if (meta_[index].large) {
        g.large.push_back(index);
        return;
    }
    const GridEntry e = gridEntry(index);
    const std::size_t b = g.binOf(e.center);
    if (g.count[b] == g.binStart[b + 1] - g.binStart[b]) {
        g.ready = false;
        return;
    }
    const Meta& m = meta_[index];
    g.entries[g.binStart[b] + g.count[b]++] = {e.center,     e.radius, e.item,
                                               m.generation, m.owner,  m.order};
    g.widest = std::max(g.widest, e.radius);
}

void PhysicsWorld::overlapRegion(Vec3 center, float radius, std::vector<OverlapHit>& out) const {
    const Region& g = region_;
    for (const std::uint32_t index : g.large) {
        if ((layerBit_[index] & g.mask) != 0 && overlapsSphere(geometry_[index], center, radius))
            out.push_back(
                {{index, meta_[index].generation}, meta_[index].owner, meta_[index].order});
    }
    // The bins whose centres can lie within reach; each entry then faces the grid's own test.
    const glm::ivec4 r = g.binsNear(center, radius + g.widest);
    const auto offer = [&](const RegionEntry* e, const RegionEntry* end) {
        for (; e != end; ++e) {
            if (!entryOverlaps({e->center, e->radius, e->item, 0}, center, radius)) continue;
            out.push_back({{e->item & SpatialGrid::kIndexMask, e->generation}, e->owner, e->order});
        }
    };
    const RegionEntry* const entries = g.entries.get();
    for (int x = r.x; x <= r.y; ++x) {
        const std::size_t column = static_cast<std::size_t>(x) * static_cast<std::size_t>(g.rows);
        const std::size_t first = column + static_cast<std::size_t>(r.z);
        const std::size_t last = column + static_cast<std::size_t>(r.w);
        // Packed, the bins of a column's run follow one another without a gap.
        if (g.packed) {
            offer(entries + g.binStart[first], entries + g.binStart[last + 1]);
            continue;
        }
        for (std::size_t b = first; b <= last; ++b)
            offer(entries + g.binStart[b], entries + g.binStart[b] + g.count[b]);
    }
    sortHits(out);
}

bool PhysicsWorld::checkRegion(Vec3 center, float radius) const {
    const Region& g = region_;
    for (const std::uint32_t index : g.large) {
        if ((layerBit_[index] & g.mask) != 0 && overlapsSphere(geometry_[index], center, radius))
            return true;
    }
    const glm::ivec4 r = g.binsNear(center, radius + g.widest);
    for (int x = r.x; x <= r.y; ++x) {
        const std::size_t column = static_cast<std::size_t>(x) * static_cast<std::size_t>(g.rows);
        for (int y = r.z; y <= r.w; ++y) {
            const std::size_t b = column + static_cast<std::size_t>(y);
            const RegionEntry* e = g.entries.get() + g.binStart[b];
            for (const RegionEntry* end = e + g.count[b]; e != end; ++e)
                if (entryOverlaps({e->center, e->radius, e->item, 0}, center, radius)) return true;
        }
    }
    return false;
}

void PhysicsWorld::sortHits(std::vector<OverlapHit>& out) {
    const auto before = [](const OverlapHit& a, const OverlapHit& b) {
        return a.order != b.order ? a.order < b.order : a.id.index < b.id.index;
    };
    // The grid hands the hits over nearly in creation order (cells in x, y, z order, and a
    // layer of neurons is made in the same order), so a plain insertion sort costs little more
    // than one pass, where a general sort would first scramble them.
    if (out.size() > kInsertionSortLimit) {
        std::sort(out.begin(), out.end(), before);
        return;
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (!before(out[i], out[i - 1])) continue;
        const OverlapHit hit = out[i];
        std::size_t j = i;
        for (; j > 0 && before(hit, out[j - 1]); --j)
            out[j] = out[j - 1];
        out[j] = hit;
    }
}

std::optional<float> rayPlane(const Ray& ray, Vec3 planeNormal, Vec3 planePoint) {
    const float denom = glm::dot(planeNormal, ray.direction);
    const float scale = glm::length(planeNormal) * glm::length(ray.direction);
    if (!(std::abs(denom) > 1e-6f * scale)) return std::nullopt;
    const float t = glm::dot(planePoint - ray.origin, planeNormal) / denom;
    if (!(t > 0) || !std::isfinite(t)) return std::nullopt;
    return t;
}

}  // namespace nw
