#include "platform/scene_view.hpp"

#include <algorithm>
#include <bit>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

CameraView cameraViewOf(ObjectRef cameraObject, const Camera& camera, float screenW,
                        float screenH) {
    CameraView v;
    v.position = cameraObject.position();
    v.rotation = cameraObject.rotation();
    v.fovYDegrees = camera.fieldOfView;
    v.nearClip = camera.nearClip;
    v.farClip = camera.farClip;
    v.screenWidth = screenW;
    v.screenHeight = screenH;
    return v;
}

ObjectRef findMainCamera(World& world) {
    ObjectRef found;
    world.pool<Camera>().forEachActive([&](Camera& c) {
        if (!found && c.isMain) found = c.gameObject();
    });
    return found;
}

std::optional<CameraView> mainCameraView(World& world, float screenW, float screenH) {
    const ObjectRef cam = findMainCamera(world);
    if (!cam) return std::nullopt;
    return cameraViewOf(cam, *cam.get<Camera>(), screenW, screenH);
}

ScreenSize& screenSize() {
    static ScreenSize s;
    return s;
}

namespace {

ClearMode clearModeOf(Camera::Clear c) {
    switch (c) {
        case Camera::Clear::Color:
            return ClearMode::ColorAndDepth;
        case Camera::Clear::DepthOnly:
            return ClearMode::DepthOnly;
        case Camera::Clear::Nothing:
            return ClearMode::None;
    }
    return ClearMode::ColorAndDepth;
}

std::uint32_t bitsOf(float f) {
    return std::bit_cast<std::uint32_t>(f);
}
std::uint32_t bitsOf(Rgba8 c) {
    return std::bit_cast<std::uint32_t>(c);
}
std::uint32_t differs(const Vec3& a, const Vec3& b) {
    return (bitsOf(a.x) ^ bitsOf(b.x)) | (bitsOf(a.y) ^ bitsOf(b.y)) | (bitsOf(a.z) ^ bitsOf(b.z));
}

// Items are compared bit for bit, field by field: a float that compares equal but differs in its
// bits (-0 and 0) is simply written again. The fields are written one by one from registers, as
// building the item whole on the stack first and copying it stalls on every line.
[[gnu::always_inline]] inline bool overwrite(LineItem& old, const Vec3& a, const Vec3& b,
                                             const LineStyle& st, std::uint32_t layer) {
    const std::uint32_t diff =
        differs(old.a, a) | differs(old.b, b) | (bitsOf(old.colorA) ^ bitsOf(st.startColor)) |
        (bitsOf(old.colorB) ^ bitsOf(st.endColor)) | (bitsOf(old.widthA) ^ bitsOf(st.startWidth)) |
        (bitsOf(old.widthB) ^ bitsOf(st.endWidth)) | (old.layer ^ layer);
    if (diff == 0) return false;
    old.a = a;
    old.b = b;
    old.colorA = st.startColor;
    old.colorB = st.endColor;
    old.widthA = st.startWidth;
    old.widthB = st.endWidth;
    old.layer = layer;
    return true;
}

[[gnu::always_inline]] inline bool overwrite(SpriteItem& old, const Vec3& position, float size,
                                             Rgba8 color, std::uint32_t layer) {
    const std::uint32_t diff = differs(old.position, position) | (bitsOf(old.size) ^ bitsOf(size)) |
                               (bitsOf(old.color) ^ bitsOf(color)) | (old.layer ^ layer) |
                               static_cast<std::uint32_t>(old.shape != SpriteShape::Round);
    if (diff == 0) return false;
    old.position = position;
    old.size = size;
    old.color = color;
    old.layer = layer;
    old.shape = SpriteShape::Round;
    return true;
}

// Items written over the last frame's in place, and only where they differ: most of a large
// network's items look the same from one frame to the next, so the renderer then re-uploads the
// changed span alone, and unchanged items cost a read instead of a write.
template <class Item>
class InPlaceWriter {
  public:
    explicit InPlaceWriter(RenderBatch<Item>& batch)
        : batch_(batch), before_(batch.items.size()), first_(before_) {}

    template <class... Args>
    [[gnu::always_inline]] void put(const Args&... args) {
        if (count_ + kAhead < before_) __builtin_prefetch(&batch_.items[count_ + kAhead]);
        if (count_ < before_) {
            if (overwrite(batch_.items[count_], args...)) {
                first_ = std::min(first_, count_);
                end_ = count_ + 1;
            }
        } else {
            Item& item = batch_.items.emplace_back();
            overwrite(item, args...);
        }
        ++count_;
    }

    // Says what changed: everything when items came or went, else the span overwritten.
    void finish() {
        if (count_ != before_) {
            batch_.items.resize(count_);
            batch_.markAllChanged();
        } else if (first_ < end_) {
            batch_.markChanged(first_, end_ - first_);
        }
    }

  private:
    static constexpr std::size_t kAhead = 32;
    RenderBatch<Item>& batch_;
    std::size_t before_, count_ = 0, first_, end_ = 0;
};

// Brings the cache up to date with the world: drops the entries of the objects whose transform
// or layer changed since the last gather, or every entry when the world cannot say which.
void catchUp(World& world, GatherCache& cache) {
    const std::uint64_t now = world.transformChangeCount();
    if (cache.world != world.id()) {
        cache.world = world.id();
        cache.lines.clear();
        cache.sprites.clear();
    } else if (cache.transformChanges != now) {
        const ComponentType lineType = componentType<LineRenderer>();
        const ComponentType spriteType = componentType<SpriteRenderer>();
        const bool told =
            world.forEachTransformChangeSince(cache.transformChanges, [&](std::uint32_t object) {
                const World::Record* r = world.record(world.refOf(object));
                if (!r) return;
                for (const World::Record::Entry& e : r->components) {
                    if (e.type == lineType && e.slot < cache.lines.size())
                        cache.lines[e.slot].generation = 0;
                    else if (e.type == spriteType && e.slot < cache.sprites.size())
                        cache.sprites[e.slot].generation = 0;
                }
            });
        if (!told) {
            cache.lines.clear();
            cache.sprites.clear();
        }
    }
    cache.transformChanges = now;
}

// Records of a million synapse objects do not fit any cache: those about to be read are asked for
// a few slots ahead, so that the fetches overlap.
constexpr std::uint32_t kRecordAhead = 8;

void gatherSprites(World& world, GatherCache& cache, RenderBatch<SpriteItem>& batch) {
    ComponentPool<SpriteRenderer>& pool = world.pool<SpriteRenderer>();
    const std::uint32_t slots = pool.capacity();
    if (cache.sprites.size() < slots) cache.sprites.resize(slots);
    InPlaceWriter<SpriteItem> out(batch);
    constexpr std::uint8_t kShown = kSlotLive | kSlotActive | kSlotEnabled;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        const std::uint32_t ahead = slot + kRecordAhead;
        if (ahead < slots && (pool.flags(ahead) & kSlotLive) &&
            cache.sprites[ahead].generation != pool.generation(ahead))
            world.prefetch(pool.item(ahead)->gameObject());
        if ((pool.flags(slot) & kShown) != kShown) continue;
        const SpriteRenderer& s = *pool.item(slot);
        if (!s.visible) continue;
        GatherCache::SpriteEntry& e = cache.sprites[slot];
        if (e.generation != pool.generation(slot)) {
            const ObjectRef o = s.gameObject();
            const World::Record* r = world.record(o);
            const bool root = r->parent == World::kNone;
            const Vec3 scale = glm::abs(root ? r->localScale : o.lossyScale());
            e.generation = pool.generation(slot);
            e.layer = r->layer;
            e.position = root ? r->localPosition : o.position();
            e.scale = std::max({scale.x, scale.y, scale.z});
        }
        out.put(e.position, s.size * e.scale, s.color, e.layer);
    }
    out.finish();
}

void gatherLines(World& world, GatherCache& cache, RenderBatch<LineItem>& batch) {
    ComponentPool<LineRenderer>& pool = world.pool<LineRenderer>();
    const std::uint32_t slots = pool.capacity();
    if (cache.lines.size() < slots) cache.lines.resize(slots);
    InPlaceWriter<LineItem> out(batch);
    constexpr std::uint8_t kShown = kSlotLive | kSlotActive | kSlotEnabled;
    // Lines go in runs: first every shown line of the run asks its style source, then the run's
    // items are written. A source writes the look it gives in small pieces, and reading it back
    // at once would wait on every line for those writes to land; a run later they have.
    constexpr std::uint32_t kRun = 64;
    // A run lies inside one storage block, where the pool's elements are contiguous.
    static_assert(kComponentBlockSize % kRun == 0);
    std::uint32_t runSlots[kRun];
    LineStyle given[kRun];
    for (std::uint32_t base = 0; base < slots; base += kRun) {
        const std::uint32_t runEnd = std::min(slots, base + kRun);
        const LineRenderer* const run = pool.item(base);
        // The next run's lines, and the records of those the cache does not know, are asked for
        // while this one is worked through.
        if (runEnd < slots) {
            const LineRenderer* const next = pool.item(runEnd);
            const std::uint32_t nextEnd = std::min(slots, runEnd + kRun);
            for (std::uint32_t slot = runEnd; slot < nextEnd; ++slot) {
                __builtin_prefetch(next + (slot - runEnd));
                if ((pool.flags(slot) & kSlotLive) &&
                    cache.lines[slot].generation != pool.generation(slot))
                    world.prefetchHead(next[slot - runEnd].gameObject());
            }
        }
        std::uint32_t n = 0;
        for (std::uint32_t slot = base; slot < runEnd; ++slot) {
            if ((pool.flags(slot) & kShown) != kShown) continue;
            const LineRenderer& l = run[slot - base];
            if (!l.lineEnabled) continue;
            given[n] = l.ownStyle();
            if (const LineStyleSource* source = l.source()) source->lineStyle(l.styleKey, given[n]);
            runSlots[n++] = slot;
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t slot = runSlots[k];
            const LineRenderer& l = run[slot - base];
            // The layer is all a line in world space needs of its object.
            GatherCache::LineEntry& e = cache.lines[slot];
            if (e.generation != pool.generation(slot)) {
                e.generation = pool.generation(slot);
                e.layer = world.record(l.gameObject())->layer;
            }
            Vec3 a = l.points[0], b = l.points[1];
            // Lines in an object's space are few (gizmo axes): they follow its transform anew
            // each frame rather than keep a matrix per line.
            if (!l.useWorldSpace) {
                const Mat4 m = l.gameObject().localToWorld();
                a = Vec3(m * Vec4(a, 1));
                b = Vec3(m * Vec4(b, 1));
            }
            out.put(a, b, l.styleWith(given[k]), e.layer);
        }
    }
    out.finish();
}

}  // namespace

void collectRenderList(World& world, RenderList& list, float screenW, float screenH) {
    list.cameras.clear();
    world.pool<Camera>().forEachActive([&](Camera& c) {
        const CameraView v = cameraViewOf(c.gameObject(), c, screenW, screenH);
        RenderCamera rc;
        rc.view = viewMatrix(v);
        rc.projection = projectionMatrix(v);
        rc.depth = c.depth;
        rc.layerMask = c.layerMask;
        rc.clear = clearModeOf(c.clear);
        rc.clearColor = c.clearColor;
        list.cameras.push_back(rc);
    });
    std::stable_sort(
        list.cameras.begin(), list.cameras.end(),
        [](const RenderCamera& a, const RenderCamera& b) { return a.depth < b.depth; });

    // Sprites and lines are read every frame, as their colours change nearly every physics step
    // in a running network (responding neurons, synapse pulses). What they need of their objects
    // (place, scale, layer) rarely changes: it is kept between frames and read again only for
    // the objects the world says changed.
    catchUp(world, list.gather);
    gatherSprites(world, list.gather, list.sprites);
    gatherLines(world, list.gather, list.lines);

    list.volumes.clear();
    world.pool<MeshRenderer>().forEachEnabled([&](MeshRenderer& m) {
        if (!m.shown) return;
        const ObjectRef o = m.gameObject();
        VolumeItem v;
        v.model = o.localToWorld();
        v.color = m.color;
        v.shape = m.shape == MeshRenderer::Shape::Box ? VolumeShape::Box : VolumeShape::Ball;
        v.edges = m.wireframe;
        v.edgeColor = {m.color.r, m.color.g, m.color.b, std::min(1.0f, m.color.a * 3)};
        v.layer = o.layer();
        list.volumes.push_back(v);
    });

    list.labels.clear();
    world.pool<TextLabel>().forEachEnabled([&](TextLabel& t) {
        if (!t.visible || t.text.empty()) return;
        const ObjectRef o = t.gameObject();
        LabelItem item;
        item.position = o.position() + t.offset;
        item.text = t.text;
        item.color = t.color;
        item.pixelSize = t.pixelSize;
        item.layer = o.layer();
        list.labels.push_back(std::move(item));
    });

    // Generated meshes are copied only when they changed.
    bool meshesChanged = false;
    std::size_t i = 0;
    world.pool<VertexColorMesh>().forEachActive([&](VertexColorMesh& m) {
        if (!m.shown) return;
        if (list.meshes.items.size() <= i) {
            list.meshes.items.emplace_back();
            meshesChanged = true;
        }
        MeshItem& item = list.meshes.items[i++];
        const ObjectRef o = m.gameObject();
        const Mat4 model = o.localToWorld();
        // The arrays are small (a background plane): comparing them is cheaper than tracking.
        if (item.positions != m.vertices || item.colors != m.colors || item.indices != m.indices) {
            item.positions = m.vertices;
            item.colors = m.colors;
            item.indices = m.indices;
            meshesChanged = true;
        }
        item.model = model;
        item.layer = o.layer();
    });
    if (list.meshes.items.size() != i) {
        list.meshes.items.resize(i);
        meshesChanged = true;
    }
    if (meshesChanged) list.meshes.markAllChanged();
}

}  // namespace nw
