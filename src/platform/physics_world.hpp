#pragma once
// Collider storage and the physics queries the app runs against it: first hit along a ray, any
// or all colliders in a sphere, and a collider's bounds. Colliders are spheres and oriented boxes
// on one of 32 layers; every query takes a mask with one bit per layer.
//
// Small colliders live in a uniform hash grid, so that a query touches only the cells around it
// and costs about the same in a network of a thousand neurons as in one of a million. Colliders
// that would span many cells (area volumes, the camera target box) sit in a short list that every
// query tests directly.
//
// Queries keep scratch state (a visit stamp per collider), so one world must not be queried from
// several threads at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/collider_geometry.hpp"
#include "platform/large_blocks.hpp"
#include "platform/math_types.hpp"
#include "platform/spatial_grid.hpp"

namespace nw {

// A handle to a collider. Slots are reused; the generation tells a stale handle from the
// collider that took its slot later. The default value is the null handle and is never live.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isNull() const { return generation == 0; }
    friend bool operator==(const ColliderId&, const ColliderId&) = default;
};

struct RayHit {
    ColliderId id;
    std::uint64_t owner = 0;
    float distance = 0;
    Vec3 point{0};
};

struct OverlapHit {
    ColliderId id;
    std::uint64_t owner = 0;
    std::uint64_t order = 0;
};

struct PhysicsWorldConfig {
    // Edge of a grid cell in world units. Neurons are spheres of radius up to 1 spaced a few
    // units apart, so a cell holds a handful of them.
    float cellSize = 4.0f;
    // A collider touching more cells than this goes to the list of large colliders.
    std::uint32_t maxCellsPerCollider = 64;
};

class PhysicsWorld {
  public:
    static constexpr std::uint32_t kAllLayers = ~std::uint32_t{0};
    static constexpr std::uint32_t kLayerCount = 32;

    explicit PhysicsWorld(PhysicsWorldConfig config = {});

    // owner is an opaque value handed back with every hit; order sorts the results of
    // overlapSphere (the creation order of the owning object). layer must be below 32.
    ColliderId create(std::uint64_t owner, std::uint64_t order, std::uint32_t layer,
                      const ColliderGeometry& geometry);

    // Makes room for this many colliders in all, for a caller about to create many at once.
    // Never shrinks.
    void reserve(std::size_t colliders);

    // Mutations through a stale or null handle are ignored and return false: a collider whose
    // object was destroyed simply no longer exists.
    bool update(ColliderId id, const ColliderGeometry& geometry);
    bool setLayer(ColliderId id, std::uint32_t layer);
    // A disabled collider keeps its place but no query finds it.
    bool setEnabled(ColliderId id, bool enabled);
    bool destroy(ColliderId id);

    bool isValid(ColliderId id) const;
    std::size_t size() const { return size_; }

    // The nearest collider whose surface the ray enters within maxDistance, on a layer in the
    // mask. The direction need not be unit length; distances are in world units. A ray that
    // starts inside a collider does not hit that collider. Equal distances go to the lower
    // order, then the lower slot.
    std::optional<RayHit> raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask) const;

    // Whether any collider on a layer in the mask overlaps the sphere; touching counts.
    bool checkSphere(Vec3 center, float radius, std::uint32_t layerMask) const;

    // Every collider on a layer in the mask overlapping the sphere, sorted by order, then by
    // slot. out is cleared first and does not allocate once it has enough capacity.
    void overlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                       std::vector<OverlapHit>& out) const;

    // Readies the answers to many sphere queries (overlapSphere, checkSphere) asked within
    // `region` with `layerMask`: the colliders there are gathered once into a compact table of
    // their own, laid out by place, which each such query then reads instead of the grid's
    // cells, scattered over a table that a large scene has made far larger than the caches.
    // Colliders created there later join the table. Results are exactly those of the grid: a
    // query that does not lie wholly inside the region or asks for another mask goes to the
    // grid, and so does every query once a collider touching the region was changed or
    // destroyed, or a new one found no room in the table. `toCome` tells about how many
    // colliders the caller is about to create there, for the table's size. Holds until
    // releaseRegion() or the next prepareRegion().
    void prepareRegion(const Aabb& region, std::uint32_t layerMask, std::size_t toCome = 0);
    void releaseRegion();
    // Packs the prepared region's table tight, for a caller done creating colliders there:
    // its queries then read fewer lines. A collider created there later finds no room, and
    // sends the queries back to the grid.
    void packRegion();
    // Whether queries inside the prepared region are still answered from its table.
    bool regionReady() const { return region_.ready; }

    // A hint for a caller about to create a collider within these bounds after other work:
    // starts loading the grid slots it will be filed in. Changes nothing.
    void prefetchPlace(const Aabb& bounds) const { grid_.prefetchCells(cellsFor(bounds)); }

    // Accessors require a live handle; a stale one is a programmer error and aborts with a
    // message (there is no collider whose value could be returned).
    Aabb bounds(ColliderId id) const;
    const ColliderGeometry& geometry(ColliderId id) const;
    std::uint64_t owner(ColliderId id) const;
    std::uint64_t order(ColliderId id) const;
    std::uint32_t layer(ColliderId id) const;
    bool enabled(ColliderId id) const;

  private:
    struct Meta {
        std::uint64_t owner = 0;
        std::uint64_t order = 0;
        CellRange cells;
        std::uint32_t generation = 1;
        // Index in large_ while the collider is large.
        std::uint32_t largeIndex = 0;
        std::uint8_t layer = 0;
        bool live = false;
        bool enabled = true;
        bool large = false;
    };

    // What the prepared region keeps of one collider: its grid entry, and what a hit reports.
    // Left uninitialised where the table is made: only the first `count` of a bin are read.
    struct RegionEntry {
        Vec3 center;
        float radius;
        std::uint32_t item;
        std::uint32_t generation;
        std::uint64_t owner;
        std::uint64_t order;
    };
    // The colliders of the prepared region, binned by the x and y of their centres in square
    // bins of a grid cell's edge, each bin with room for its entries and, while more are to
    // come, a few more, the bins of one x column after one another: the queries of a layer
    // made or wired in order read memory in nearly the same order.
    struct Region {
        bool ready = false;
        Aabb box;
        std::uint32_t mask = 0;
        Vec2 origin{0};
        float invBin = 1;
        int columns = 0, rows = 0;
        // The largest radius among the entries: how far beyond a query's reach a centre may be.
        float widest = 0;
        std::vector<std::uint32_t> count;     // per bin
        std::vector<std::uint32_t> binStart;  // per bin, and the end
        // No room between bins: a new entry finds none.
        bool packed = false;
        // From the large blocks, which keep a freed table for the next one of its size: a
        // table from the heap would be pages the system must first find and clear, each time
        // a scene asks for one as large as a big layer needs.
        struct EntriesFree {
            std::size_t bytes;  // value-initialised (0) with an empty table
            void operator()(RegionEntry* p) const noexcept {
                freeLargeBlock(p, bytes, alignof(RegionEntry));
            }
        };
        std::unique_ptr<RegionEntry[], EntriesFree> entries;
        std::size_t room = 0;  // of entries
        std::vector<RegionEntry> gathered;
        // Large colliders in the mask whose bounds touch the region.
        std::vector<std::uint32_t> large;

        std::size_t binOf(Vec3 p) const;
        // The bins whose centres may lie within `reach` of the point, as x and y ranges.
        glm::ivec4 binsNear(Vec3 p, float reach) const;
    };

    std::uint32_t liveIndex(ColliderId id) const;
    // A collider that the prepared region may hold changes: its table no longer holds. What
    // the region may hold is judged, here and when it gathers and adds, by the box around
    // each collider's grid entry (which holds its bounds), so that no entry it holds can
    // change unseen.
    void touchRegion(std::uint32_t index);
    Aabb reachOf(std::uint32_t index) const;
    // Gives each bin room for its count and `spare` more.
    void layOutRegion(std::uint32_t spare);
    // A new collider touching the prepared region joins its table.
    void addToRegion(std::uint32_t index);
    bool inRegion(Vec3 center, float radius, std::uint32_t layerMask) const;
    void overlapRegion(Vec3 center, float radius, std::vector<OverlapHit>& out) const;
    bool checkRegion(Vec3 center, float radius) const;
    // Sorts hits by order, then by slot.
    static void sortHits(std::vector<OverlapHit>& out);
    std::uint32_t requireLive(ColliderId id, const char* what) const;
    // The grid cells for the bounds; empty when they cannot be filed in the grid.
    CellRange cellsFor(const Aabb& bounds) const;
    void place(std::uint32_t index);
    GridEntry gridEntry(std::uint32_t index) const;
    // Copies a collider's current sphere and layer bit into its grid cells.
    void refreshEntry(std::uint32_t index);
    bool entryOverlaps(const GridEntry& e, Vec3 center, float radius) const;
    void unplace(std::uint32_t index);
    void refreshLayerBit(std::uint32_t index);
    std::uint32_t nextStamp() const;
    bool rayBetter(float t, std::uint32_t index, float bestT, std::uint32_t bestIndex) const;

    PhysicsWorldConfig config_;
    SpatialGrid grid_;
    // Per slot, split by use: queries read the grid's copies first, then the geometry of boxes,
    // the stamp of overlapping colliders and the owner of hits; the rest is touched only when
    // colliders change.
    LargeVector<ColliderGeometry> geometry_;
    LargeVector<Aabb> bounds_;
    // 1 << layer while live and enabled, else 0, so one AND answers both filters.
    LargeVector<std::uint32_t> layerBit_;
    LargeVector<Meta> meta_;
    mutable LargeVector<std::uint32_t> stamp_;
    mutable std::uint32_t currentStamp_ = 0;
    std::vector<std::uint32_t> large_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t size_ = 0;
    Region region_;
};

// Distance along the ray to the plane through planePoint with the given normal (any length), in
// units of the ray direction's length. None when the ray is parallel to the plane or meets it at
// or behind its origin: a drag plane seen edge-on or behind the camera gives no point.
std::optional<float> rayPlane(const Ray& ray, Vec3 planeNormal, Vec3 planePoint);

}  // namespace nw
