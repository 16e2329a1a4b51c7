#include "platform/scene_view.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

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
                                             std::uint8_t lookSource) {
    const std::uint32_t diff = differs(old.a, a) | differs(old.b, b) |
                               static_cast<std::uint32_t>(old.lookSource ^ lookSource);
    if (diff == 0) return false;
    old.a = a;
    old.b = b;
    old.lookSource = lookSource;
    return true;
}

[[gnu::always_inline]] inline bool overwrite(LineLook& old, const LineStyle& st) {
    const std::uint32_t diff =
        (bitsOf(old.colorA) ^ bitsOf(st.startColor)) | (bitsOf(old.colorB) ^ bitsOf(st.endColor)) |
        (bitsOf(old.widthA) ^ bitsOf(st.startWidth)) | (bitsOf(old.widthB) ^ bitsOf(st.endWidth));
    if (diff == 0) return false;
    old.colorA = st.startColor;
    old.colorB = st.endColor;
    old.widthA = st.startWidth;
    old.widthB = st.endWidth;
    return true;
}

[[gnu::always_inline]] inline bool overwrite(SpriteItem& old, const Vec3& position, float size,
                                             std::uint32_t layer) {
    const std::uint32_t diff = differs(old.position, position) | (bitsOf(old.size) ^ bitsOf(size)) |
                               (old.layer ^ layer) |
                               static_cast<std::uint32_t>(old.shape != SpriteShape::Round);
    if (diff == 0) return false;
    old.position = position;
    old.size = size;
    old.layer = layer;
    old.shape = SpriteShape::Round;
    return true;
}

// The range of a batch's items written in place this gather: a frame of a running network
// recolours a fifth of its sprites, scattered, and one range says that with one mark.
template <class Item>
class ChangedRange {
  public:
    explicit ChangedRange(RenderBatch<Item>& batch) : batch_(batch) {}
    void written(std::size_t i) {
        first_ = std::min(first_, i);
        end_ = i + 1;
    }
    void finish() {
        if (first_ < end_) batch_.markChanged(first_, end_ - first_);
    }

  private:
    RenderBatch<Item>& batch_;
    std::size_t first_ = std::numeric_limits<std::size_t>::max(), end_ = 0;
};

// Brings the cache up to date with the world: drops the entries of the objects whose transform
// or layer changed since the last gather and marks their lines changed, or drops every entry
// when the world cannot say which.
void catchUp(World& world, GatherCache& cache) {
    const std::uint64_t now = world.transformChangeCount();
    if (cache.world != world.id()) {
        cache.world = world.id();
        cache.lines.clear();
        cache.sprites.clear();
    } else if (cache.transformChanges != now) {
        const ComponentType lineType = componentType<LineRenderer>();
        const ComponentType spriteType = componentType<SpriteRenderer>();
        ComponentPool<LineRenderer>& lines = world.pool<LineRenderer>();
        const bool told =
            world.forEachTransformChangeSince(cache.transformChanges, [&](std::uint32_t object) {
                const World::Record* r = world.record(world.refOf(object));
                if (!r) return;
                for (const World::Record::Entry& e : r->components) {
                    if (e.type == lineType && e.slot < cache.lines.size()) {
                        cache.lines[e.slot].generation = 0;
                        lines.hotBlock(e.slot).mark(e.slot & (kComponentBlockSize - 1));
                    } else if (e.type == spriteType && e.slot < cache.sprites.size()) {
                        cache.sprites[e.slot].generation = 0;
                    }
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

constexpr std::uint8_t kShown = kSlotLive | kSlotActive | kSlotEnabled;
constexpr std::uint32_t kSpriteAhead = 96;

void gatherSprites(World& world, GatherCache& cache, RenderBatch<SpriteItem>& places,
                   RenderBatch<Rgba8>& colors) {
    using Entry = GatherCache::SpriteEntry;
    ComponentPool<SpriteRenderer>& pool = world.pool<SpriteRenderer>();
    const std::uint32_t slots = pool.capacity();
    // New entries are to be read, and may stand for items still shown: each is looked at once.
    cache.sprites.resize(slots);
    const bool resized = places.items.size() != slots || colors.items.size() != slots;
    if (resized) {
        SpriteItem none;
        none.layer = kNoLayer;
        places.items.resize(slots, none);
        colors.items.resize(slots);
    }
    ChangedRange<SpriteItem> placesOut(places);
    ChangedRange<Rgba8> colorsOut(colors);
    Entry* entries = cache.sprites.data();
    SpriteItem* items = places.items.data();
    Rgba8* colorItems = colors.items.data();
    const std::uint8_t* flags = pool.flagData();
    const std::uint32_t* generations = pool.generationData();
    // A slot is taken by another component only after the one it held was destroyed, which the
    // world counts: while the count stands, an entry read at some generation still has it, and
    // the slots' generations (four bytes a sprite more to walk) need not be read.
    const bool noneLost = cache.spritesLost == world.componentsLostCount();
    cache.spritesLost = world.componentsLostCount();
    const auto known = [&](std::uint32_t slot) {
        const std::uint32_t g = entries[slot].generation;
        return g != 0 && g != Entry::kHidden && (noneLost || g == generations[slot]);
    };
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        // Every sprite is read in order, but the walk goes through five arrays at once, and
        // the sprites' own, the widest, is asked for well ahead of its turn.
        if ((slot & 1) == 0 && slot + kSpriteAhead < slots)
            __builtin_prefetch(pool.item(slot + kSpriteAhead));
        const std::uint32_t ahead = slot + kRecordAhead;
        if (ahead < slots && (flags[ahead] & kShown) == kShown && !known(ahead))
            world.prefetch(pool.item(ahead)->gameObject());
        Entry& e = entries[slot];
        const SpriteRenderer* s = (flags[slot] & kShown) == kShown ? pool.item(slot) : nullptr;
        if (!s || !s->visible) {
            // A sprite not shown keeps its place and colour: nothing draws them.
            if (e.generation != Entry::kHidden) {
                e.generation = Entry::kHidden;
                if (items[slot].layer != kNoLayer) {
                    items[slot].layer = kNoLayer;
                    placesOut.written(slot);
                }
            }
            continue;
        }
        if (!known(slot)) {
            const std::uint32_t generation = generations[slot];
            const ObjectRef o = s->gameObject();
            const World::Record* r = world.record(o);
            const bool root = r->parent == World::kNone;
            const Vec3 scale = glm::abs(root ? world.localScaleOf(o.index()) : o.lossyScale());
            e.generation = generation;
            e.scale = std::max({scale.x, scale.y, scale.z});
            e.size = s->size;
            if (overwrite(items[slot], root ? r->localPosition : o.position(), s->size * e.scale,
                          r->layer))
                placesOut.written(slot);
        } else if (bitsOf(e.size) != bitsOf(s->size)) {
            e.size = s->size;
            const float size = s->size * e.scale;
            if (bitsOf(items[slot].size) != bitsOf(size)) {
                items[slot].size = size;
                placesOut.written(slot);
            }
        }
        if (bitsOf(colorItems[slot]) != bitsOf(s->color)) {
            colorItems[slot] = s->color;
            colorsOut.written(slot);
        }
    }
    if (resized) {
        places.markAllChanged();
        colors.markAllChanged();
    } else {
        placesOut.finish();
        colorsOut.finish();
    }
}

// Marks the lines whose shown flags moved since the last gather (destroyed, deactivated,
// disabled, or back). The flags are a byte per slot: eight are compared at once.
void markFlagChanges(ComponentPool<LineRenderer>& pool, GatherCache& cache, std::uint32_t known) {
    constexpr std::uint64_t kMask = 0x0101010101010101ull * kShown;
    const std::uint8_t* flags = pool.flagData();
    std::uint8_t* seen = cache.lineFlags.data();
    const auto markByte = [&](std::uint32_t slot) {
        const std::uint8_t now = flags[slot] & kShown;
        if (now == seen[slot]) return;
        seen[slot] = now;
        pool.hotBlock(slot).mark(slot & (kComponentBlockSize - 1));
    };
    std::uint32_t slot = 0;
    for (; slot + 8 <= known; slot += 8) {
        std::uint64_t f, s;
        std::memcpy(&f, flags + slot, 8);
        std::memcpy(&s, seen + slot, 8);
        if (((f & kMask) ^ s) == 0) continue;
        for (std::uint32_t k = slot; k < slot + 8; ++k)
            markByte(k);
    }
    for (; slot < known; ++slot)
        markByte(slot);
}

// The lines, their looks and their layers. Each item written is marked on its own: the lines
// that change in a frame of a running network (trend lines) lie far apart, and the renderer may
// then send them without the many between them. Batches that were resized are marked whole at
// the end.
struct LineOut {
    RenderBatch<LineItem>& places;
    RenderBatch<LineLook>& looks;
    RenderBatch<std::uint8_t>& layers;
    bool resized = false;

    void put(std::uint32_t slot, const Vec3& a, const Vec3& b, std::uint8_t layer,
             const LineStyle& st, std::uint8_t lookSource = 0) {
        putLayer(slot, layer);
        if (overwrite(places.items[slot], a, b, lookSource)) written(places, slot);
        if (overwrite(looks.items[slot], st)) written(looks, slot);
    }
    // A line not shown keeps the place and look it had: nothing draws them.
    void hide(std::uint32_t slot) { putLayer(slot, kNoLayer); }

    template <class Item>
    void written(RenderBatch<Item>& batch, std::uint32_t slot) {
        if (!resized) batch.markChanged(slot, 1);
    }

  private:
    void putLayer(std::uint32_t slot, std::uint8_t layer) {
        if (layers.items[slot] == layer) return;
        layers.items[slot] = layer;
        written(layers, slot);
    }
};

// Says which source an entry asks for its look, keeping count of the entries each source is
// asked for on the CPU.
void setEntrySource(GatherCache& cache, GatherCache::LineEntry& e, std::uint8_t source,
                    std::uint8_t sourced, bool onGpu) {
    if (e.source != 0 && !e.onGpu) --cache.sources[e.source].cpuLines;
    e.source = source;
    e.sourced = sourced;
    e.onGpu = onGpu;
    if (e.source != 0 && !e.onGpu) ++cache.sources[e.source].cpuLines;
}

// Whether the shader decodes the look of a line with this source from the source's bytes: it
// must give the whole look, and have bytes in the list.
bool decodedOnGpu(const LineLookBytes& bytes, std::uint8_t source, std::uint8_t sourced) {
    constexpr std::uint8_t kWhole = LineRenderer::kSourcedColors | LineRenderer::kSourcedWidths;
    return source != 0 && sourced == kWhole && bytes.source(source).decode != LineLookDecode::None;
}

// Reads one line again, whole: its entry, its place and its look.
void regatherLine(World& world, ComponentPool<LineRenderer>& pool, GatherCache& cache, LineOut& out,
                  const LineLookBytes& bytes, std::uint32_t slot) {
    GatherCache::LineEntry& e = cache.lines[slot];
    const std::uint8_t flags = pool.flags(slot);
    cache.lineFlags[slot] = flags & kShown;
    const LineRenderer* l = (flags & kShown) == kShown ? pool.item(slot) : nullptr;
    if (!l || !l->lineEnabled()) {
        setEntrySource(cache, e, 0, 0, false);
        out.hide(slot);
        return;
    }
    // The layer is all a line in world space needs of its object.
    if (e.generation != pool.generation(slot)) {
        e.generation = pool.generation(slot);
        e.layer = world.record(l->gameObject())->layer;
    }
    Vec3 a = l->point(0), b = l->point(1);
    // Lines in an object's space are few (gizmo axes): they follow its transform, read again
    // whenever the world says it changed, rather than keep a matrix per line.
    if (!l->useWorldSpace()) {
        const Mat4 m = l->gameObject().localToWorld();
        a = Vec3(m * Vec4(a, 1));
        b = Vec3(m * Vec4(b, 1));
    }
    LineStyle st = l->ownStyle();
    const LineStyleSource* source = l->source();
    const std::uint8_t id = source ? l->styleSource() : 0;
    const bool onGpu = decodedOnGpu(bytes, id, l->sourced());
    setEntrySource(cache, e, id, l->sourced(), onGpu);
    e.key = l->styleKey();
    if (onGpu) {
        // The look stays as it is while the source's state moves: the shader reads that.
        const LineLook k = LineLook::keyed(e.key);
        out.put(slot, a, b, e.layer, {k.colorA, k.colorB, k.widthA, k.widthB}, id);
        return;
    }
    if (source) {
        LineStyle given = st;
        source->lineStyle(e.key, given);
        st = LineRenderer::styleWith(st, given, e.sourced);
    }
    out.put(slot, a, b, e.layer, st);
}

// Reads what each source says changed.
void readSourceChanges(GatherCache& cache) {
    const auto& table = detail::lineStyleSources;
    for (std::size_t id = 1; id < table.size() && table[id]; ++id) {
        if (cache.sources.size() <= id) cache.sources.resize(id + 1);
        GatherCache::SourceSeen& seen = cache.sources[id];
        const std::uint32_t groups = table[id]->styleGroupCount();
        if (seen.changes.size() < groups) {
            seen.changes.resize(groups, GatherCache::SourceSeen::kUnseen);
            seen.changed.resize(groups);
        }
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::uint64_t now = table[id]->styleChanges(g);
            seen.changed[g] = now != seen.changes[g];
            seen.changes[g] = now;
        }
        // Groups the source no longer has are not asked for.
        std::fill(seen.changed.begin() + groups, seen.changed.end(), std::uint8_t{0});
    }
}

// True when a source that changed has lines whose look the gather asks it for.
bool cpuSourcesChanged(const GatherCache& cache) {
    for (const GatherCache::SourceSeen& seen : cache.sources)
        if (seen.cpuLines > 0 &&
            std::find(seen.changed.begin(), seen.changed.end(), 1) != seen.changed.end())
            return true;
    return false;
}

// Tells the list where the sources that offer bytes keep them, for the groups that changed or
// moved (all of them when the layout moved): the renderer sends them from there.
void gatherLookBytes(const GatherCache& cache, LineLookBytes& bytes) {
    const auto& table = detail::lineStyleSources;
    std::array<std::pair<LineLookDecode, std::uint32_t>, kMaxLookByteSources> wanted{};
    for (std::size_t id = 1; id < kMaxLookByteSources && table[id]; ++id)
        wanted[id] = {table[id]->lookDecode(), table[id]->styleGroupCount()};
    const bool all = bytes.layOut(wanted);
    std::uint64_t revision = 0;
    for (std::size_t id = 1; id < kMaxLookByteSources && table[id]; ++id) {
        const auto source = static_cast<std::uint8_t>(id);
        const LineLookBytes::Source& s = bytes.source(source);
        if (s.decode == LineLookDecode::None) continue;
        const std::vector<std::uint8_t>& changed = cache.sources[id].changed;
        for (std::uint32_t g = 0; g < s.groups; ++g) {
            // A source that says it has bytes but gives none reads as zero bytes.
            const std::uint8_t* given = table[id]->lookBytes(g);
            const std::uint8_t* at = given ? given : kNoLookBytes.data();
            if (!all && !changed[g] && at == s.at[g]) continue;
            if (revision == 0) revision = bytes.nextRevision();
            bytes.setGroup(source, g, at, revision);
        }
    }
}

// Asks the sources again for the drawn lines whose group of keys changed, and writes the parts
// of the look they give. Only the cache's entries are read, not the lines.
void regatherSourcedLooks(GatherCache& cache, LineOut& out) {
    const std::uint32_t slots = static_cast<std::uint32_t>(cache.lines.size());
    const GatherCache::LineEntry* entries = cache.lines.data();
    LineLook* items = out.looks.items.data();
    // Lines go in runs: first every line of the run asks its source, then the run's items are
    // written. A source writes the look it gives in small pieces, and reading it back at once
    // would wait on every line for those writes to land; a run later they have.
    constexpr std::uint32_t kRun = 64;
    std::uint32_t runSlots[kRun], runKeys[kRun];
    std::uint8_t runSources[kRun], runSourced[kRun];
    LineStyle given[kRun];
    // Per source id, its groups' change marks: none for id 0, a line without a source.
    const std::uint8_t* changedOf[256];
    std::uint32_t groupsOf[256];
    const std::size_t ids = cache.sources.size();
    for (std::size_t id = 0; id < 256; ++id) {
        const bool known = id > 0 && id < ids;
        changedOf[id] = known ? cache.sources[id].changed.data() : nullptr;
        groupsOf[id] = known ? static_cast<std::uint32_t>(cache.sources[id].changed.size()) : 0;
    }
    for (std::uint32_t base = 0; base < slots; base += kRun) {
        const std::uint32_t runEnd = std::min(slots, base + kRun);
        std::uint32_t n = 0;
        for (std::uint32_t slot = base; slot < runEnd; ++slot) {
            const GatherCache::LineEntry& e = entries[slot];
            const std::uint32_t group = e.key >> kLineStyleGroupBits;
            if (e.onGpu || group >= groupsOf[e.source] || !changedOf[e.source][group]) continue;
            const LineLook& item = items[slot];
            given[n] = {item.colorA, item.colorB, item.widthA, item.widthB};
            runKeys[n] = e.key;
            runSources[n] = e.source;
            runSourced[n] = e.sourced;
            runSlots[n++] = slot;
        }
        // Each source is asked for a stretch of its lines at once.
        for (std::uint32_t k = 0; k < n;) {
            std::uint32_t end = k + 1;
            while (end < n && runSources[end] == runSources[k])
                ++end;
            lineStyleSource(runSources[k])->lineStyles(runKeys + k, end - k, given + k);
            k = end;
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t slot = runSlots[k];
            LineLook& item = items[slot];
            const LineStyle was{item.colorA, item.colorB, item.widthA, item.widthB};
            const LineStyle st = LineRenderer::styleWith(was, given[k], runSourced[k]);
            if (overwrite(item, st)) out.written(out.looks, slot);
        }
    }
}

void gatherLines(World& world, GatherCache& cache, RenderBatch<LineItem>& places,
                 RenderBatch<LineLook>& looks, RenderBatch<std::uint8_t>& layers,
                 LineLookBytes& bytes) {
    ComponentPool<LineRenderer>& pool = world.pool<LineRenderer>();
    const std::uint32_t slots = pool.capacity();
    // Slots the cache did not describe (new ones, or all after a reset) are read whole.
    const std::uint32_t known = static_cast<std::uint32_t>(cache.lines.size());
    if (known == 0) cache.sources.clear();
    cache.lines.resize(slots);
    cache.lineFlags.resize(slots);
    const bool resized =
        places.items.size() != slots || looks.items.size() != slots || layers.items.size() != slots;
    if (resized) {
        places.items.resize(slots);
        looks.items.resize(slots);
        layers.items.resize(slots, static_cast<std::uint8_t>(kNoLayer));
    }
    LineOut out{places, looks, layers, resized};
    constexpr std::uint32_t kLineAhead = 8;
    static thread_local std::uint32_t marked[kComponentBlockSize];

    markFlagChanges(pool, cache, std::min(known, slots));
    readSourceChanges(cache);
    gatherLookBytes(cache, bytes);
    for (std::uint32_t slot = known; slot < slots; ++slot)
        pool.hotBlock(slot).mark(slot & (kComponentBlockSize - 1));

    // Lines marked changed since the last gather, block by block; every line of a block whose
    // marks another gather took.
    for (std::uint32_t base = 0; base < slots; base += kComponentBlockSize) {
        LineRenderer::HotBlock& block = pool.hotBlock(base);
        if (block.takenBy != cache.id.value) {
            block.takenBy = cache.id.value;
            std::fill(std::begin(block.changed), std::end(block.changed), ~std::uint64_t{0});
            block.anyChanged = true;
        }
        if (!block.anyChanged) continue;
        block.anyChanged = false;
        std::uint32_t n = 0;
        for (std::uint32_t w = 0; w < LineRenderer::HotBlock::kWords; ++w) {
            std::uint64_t bits = block.changed[w];
            block.changed[w] = 0;
            while (bits) {
                const std::uint32_t slot = base + w * 64 + std::countr_zero(bits);
                bits &= bits - 1;
                if (slot < slots) marked[n++] = slot;
            }
        }
        // The marked lines of a running network lie far apart (trend lines shown and hidden):
        // each is asked for a few lines ahead, and its shared points once it has come in.
        for (std::uint32_t k = 0; k < n; ++k) {
            if (k + kLineAhead < n) {
                const std::uint32_t ahead = marked[k + kLineAhead];
                __builtin_prefetch(pool.item(ahead));
                __builtin_prefetch(&cache.lines[ahead], 1);
                __builtin_prefetch(&places.items[ahead], 1);
                __builtin_prefetch(pool.generationData() + ahead);
                __builtin_prefetch(&layers.items[ahead], 1);
            }
            if (k + kLineAhead / 2 < n) {
                const std::uint32_t ahead = marked[k + kLineAhead / 2];
                if (pool.flags(ahead) & kSlotConstructed) {
                    const LineRenderer& l = *pool.item(ahead);
                    l.prefetchPoints();
                    __builtin_prefetch(&looks.items[ahead], 1);
                }
            }
            regatherLine(world, pool, cache, out, bytes, marked[k]);
        }
    }
    if (cpuSourcesChanged(cache)) regatherSourcedLooks(cache, out);
    if (resized) {
        places.markAllChanged();
        looks.markAllChanged();
        layers.markAllChanged();
    }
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

    // Sprites are read every frame, as their colours change nearly every physics step in a
    // running network (responding neurons). Lines are read only when they, their flags, their
    // object's transform or their style source changed. What either needs of its object (place,
    // scale, layer) rarely changes: it is kept between frames and read again only for the
    // objects the world says changed.
    catchUp(world, list.gather);
    gatherSprites(world, list.gather, list.sprites, list.spriteColors);
    gatherLines(world, list.gather, list.lines, list.lineLooks, list.lineLayers, list.lookBytes);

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
