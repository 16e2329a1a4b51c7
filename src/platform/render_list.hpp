#pragma once
// What the renderer draws in one frame, as plain data: cameras and the items they may see.
//
// The scene fills a RenderList and keeps it from frame to frame. Sprites, lines and meshes live in
// RenderBatch containers that carry a revision: the renderer re-uploads a batch only when its
// revision moved, and only the changed range (or its changed spans, when they lie far apart) when
// the owner said which items changed. Volumes and labels have no buffers of their own and are
// read every frame. The item structs are the exact layout of the GPU instance buffers, so a
// changed batch goes to the GPU as one copy, with no repacking on the CPU (1,000,000 lines are
// 28 MB, and their looks 16 MB more).
//
// A line whose look a style source keeps in a compact state of its own (a synapse's pulse) does
// not carry the look itself: it names the source and its key, which stay as they are while the
// look moves, and the list says where the source keeps that state, a few bytes per line, which
// the renderer sends as they are and the line shader decodes. drawnLineLook() is that decode on
// the CPU.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/math_types.hpp"

namespace nw {

// Render layers are 0..31; an item is drawn by a camera whose layer mask has the item's bit set.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// An item on no layer is drawn by no camera: it keeps the place of something not shown.
inline constexpr std::uint32_t kNoLayer = 32;
inline constexpr std::uint32_t layerBit(std::uint32_t layer) {
    return layer < 32 ? (1u << layer) : 0u;
}
inline constexpr bool layerVisible(std::uint32_t mask, std::uint32_t layer) {
    return (mask & layerBit(layer)) != 0;
}

enum class ClearMode : std::uint8_t {
    ColorAndDepth,  // fill the viewport with the clear colour, reset depth
    DepthOnly,      // keep what earlier cameras drew, draw over it
    None,
};

// Part of the framebuffer a camera draws into, as fractions of it, origin at the bottom left.
struct Viewport {
    float x = 0, y = 0, width = 1, height = 1;
};

// View and projection use the OpenGL convention (eye space looks down -z, clip z in -w..w), as
// viewMatrix() and projectionMatrix() of camera_math.hpp build them for the scene's cameras.
struct RenderCamera {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    float depth = 0;  // cameras draw in ascending depth
    std::uint32_t layerMask = kAllLayers;
    ClearMode clear = ClearMode::ColorAndDepth;
    RgbaF clearColor{0, 0, 0, 1};
    Viewport viewport;
};

enum class SpriteShape : std::uint8_t {
    Round,     // a filled disc with a crisp edge; writes depth
    SoftDisc,  // a disc fading from its centre to its rim; blended without writing depth
};

// A camera-facing disc. 24 bytes, the layout of the sprite instance buffer. Its colour lies in a
// buffer of its own (RenderList::spriteColors): in a running network the neurons repaint
// themselves in every step while they stand still, and a frame then sends 4 bytes a sprite.
struct SpriteItem {
    Vec3 position{0};
    float size = 1;  // diameter in world units
    std::uint32_t layer = 0;
    SpriteShape shape = SpriteShape::Round;
};

// A segment drawn as a camera-facing quad from end a to end b. 28 bytes, the layout of the line
// instance buffer. Its layer lies in a buffer of its own (RenderList::lineLayers).
struct LineItem {
    Vec3 a{0};
    Vec3 b{0};
    // 0: the line's LineLook is its look. Else the id of the style source whose bytes in the
    // list's LineLookBytes give the look, at the key its LineLook holds (LineLook::keyed).
    std::uint8_t lookSource = 0;
    std::uint8_t unused0 = 0, unused1 = 0, unused2 = 0;
};

// The colour and width of a line, running from end a to end b. 16 bytes, the layout of the line
// look buffer, which sits beside the lines' own: in a running network every synapse's look
// changes in every step while its place does not, and a frame then rewrites and uploads only
// these.
struct LineLook {
    Rgba8 colorA;
    Rgba8 colorB;
    float widthA = 0.1f;  // world units
    float widthB = 0.1f;

    // What a line with a lookSource holds: its key in the first word, the rest zero.
    static LineLook keyed(std::uint32_t key) {
        return {std::bit_cast<Rgba8>(key), Rgba8{0, 0, 0, 0}, 0.0f, 0.0f};
    }
    std::uint32_t key() const { return std::bit_cast<std::uint32_t>(colorA); }
};

// Keys of a style source come in groups of kLineStyleGroupSize: a source says which groups
// changed, and its raw bytes are uploaded a group at a time.
inline constexpr std::uint32_t kLineStyleGroupBits = 12;
inline constexpr std::uint32_t kLineStyleGroupSize = 1u << kLineStyleGroupBits;

// How the line shader derives a look from a source's raw bytes.
enum class LineLookDecode : std::uint8_t {
    None,
    // Per group of keys four planes of a byte per key: the blue of the colour at end a, the blue
    // at end b, the alpha of both, and the width of both in hundredths. The colours are
    // (221, 221, blue, alpha) over 255.
    Pulse,
};
inline constexpr std::uint32_t kPulsePlanes = 4;

// Bytes per group of keys that a decode reads.
inline constexpr std::uint32_t lookGroupBytes(LineLookDecode decode) {
    return decode == LineLookDecode::Pulse ? kPulsePlanes * kLineStyleGroupSize : 0;
}

// Widths by hundredths, as the division gives them, for the CPU and (as a table of uniforms) the
// shader alike: a division on the GPU need not round as the CPU's does.
struct PulseWidths {
    float width[256];
    constexpr PulseWidths() : width() {
        for (int i = 0; i < 256; ++i)
            width[i] = static_cast<float>(i) / 100.0f;
    }
};
inline constexpr PulseWidths kPulseWidths;

// The pulse decode: the look of one key from its four bytes. The line shader does the same.
inline LineLook pulseLook(std::uint8_t blueA, std::uint8_t blueB, std::uint8_t alpha,
                          std::uint8_t width) {
    const float w = kPulseWidths.width[width];
    return {Rgba8{221, 221, blueA, alpha}, Rgba8{221, 221, blueB, alpha}, w, w};
}

// Only sources with a small id can have their bytes decoded by the shader, which keeps a few
// numbers per source in uniforms; lines of any other source get their look from the CPU.
inline constexpr std::uint32_t kMaxLookByteSources = 16;

enum class VolumeShape : std::uint8_t {
    Box,   // unit cube, -0.5..0.5 on each axis, before the model matrix
    Ball,  // sphere of diameter 1 at the origin, before the model matrix
};

// A translucent box or ball, such as an area or the camera target. Opaque ones (alpha 1) are drawn
// with the meshes; the others after everything else, farthest first, without writing depth.
struct VolumeItem {
    Mat4 model{1.0f};
    RgbaF color{1, 1, 1, 0.25f};
    VolumeShape shape = VolumeShape::Box;
    bool edges = false;  // outline: the box's 12 edges, or the ball's three great circles
    RgbaF edgeColor{1, 1, 1, 1};
    std::uint32_t layer = 0;
};

// Text in screen space, anchored where its world position projects.
struct LabelItem {
    Vec3 position{0};
    std::string text;
    Rgba8 color;
    float pixelSize = 16;
    Vec2 pivot{0.5f, 0.5f};  // point of the text box placed on the anchor: (0,0) top left
    std::uint32_t layer = 0;
};

// A mesh with a colour per vertex, drawn unlit, from both sides, blended by alpha.
struct MeshItem {
    std::vector<Vec3> positions;
    std::vector<Rgba8> colors;           // one per position, or empty for white
    std::vector<std::uint32_t> indices;  // three per triangle
    Mat4 model{1.0f};                    // read every frame: moving a mesh needs no change mark
    std::uint32_t layer = 0;
};

// What the renderer must copy from a batch to bring its GPU copy up to date.
struct UploadPlan {
    // Spans: the batch's changedSpans(), each copied on its own, which costs less than the range
    // that holds them all.
    enum class Kind : std::uint8_t { None, All, Range, Spans };
    Kind kind = Kind::None;
    std::size_t first = 0, count = 0;  // for Range and Spans: the range that holds the changes
    friend bool operator==(const UploadPlan&, const UploadPlan&) = default;
};

// Items [first, end) of a batch.
struct ItemSpan {
    std::size_t first = 0, end = 0;
    friend bool operator==(const ItemSpan&, const ItemSpan&) = default;
};

// What a buffer upload call costs the driver beyond its copy, as bytes copied in the same time:
// two changes closer than this go up as one span, and spans are sent apart only while they and
// their calls cost less than the range that holds them.
inline constexpr std::size_t kUploadCallBytes = 4096;
// Spans a batch keeps apart at most; past them it tells only the range.
inline constexpr std::size_t kMaxUploadSpans = 1024;

// What the renderer holds of a batch: which batch, and the revision and item count it uploaded
// last. Batch 0 means nothing uploaded yet.
struct UploadedState {
    std::uint64_t batch = 0;
    std::uint64_t revision = 0;
    std::size_t count = 0;
};

// Process-wide, so that a batch that replaces another (a new RenderList, a scene load) is never
// mistaken for the one the GPU holds.
inline std::uint64_t nextRenderBatchId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Items of one kind with change tracking. The owner edits `items` and then says what changed:
// markAllChanged() after adding, removing or reordering, markChanged(first, count) after
// overwriting items in place. Changes made without a mark are not seen by the renderer.
// clearChanges() after each render keeps the next frame's range small; forgetting it costs only
// larger uploads, never a stale picture.
template <class Item>
class RenderBatch {
  public:
    std::vector<Item> items;

    RenderBatch() = default;
    // A copy is a batch of its own; assigning replaces the whole content.
    RenderBatch(const RenderBatch& other) : items(other.items) {}
    RenderBatch(RenderBatch&& other) noexcept : items(std::move(other.items)) {
        other.markAllChanged();
    }
    RenderBatch& operator=(const RenderBatch& other) {
        if (this != &other) {
            items = other.items;
            markAllChanged();
        }
        return *this;
    }
    RenderBatch& operator=(RenderBatch&& other) noexcept {
        if (this != &other) {
            items = std::move(other.items);
            other.markAllChanged();
            markAllChanged();
        }
        return *this;
    }

    void markAllChanged() {
        ++revision_;
        rangeBase_ = revision_;
        rangeFirst_ = rangeEnd_ = 0;
        clearSpans();
    }

    // Besides the range, the marks are kept as spans (a mark that starts within
    // kUploadCallBytes after the last span joins it), so that changes scattered over a large
    // batch (a few thousand trend lines among a hundred thousand) can go up without the items
    // between them.
    void markChanged(std::size_t first, std::size_t count) {
        if (count == 0) return;
        const std::size_t end = first + count;
        if (rangeFirst_ == rangeEnd_) {
            rangeBase_ = revision_;
            rangeFirst_ = first;
            rangeEnd_ = end;
            clearSpans();
        } else {
            rangeFirst_ = std::min(rangeFirst_, first);
            rangeEnd_ = std::max(rangeEnd_, end);
        }
        addSpan(first, end);
        ++revision_;
    }

    void clearChanges() {
        rangeFirst_ = rangeEnd_ = 0;
        clearSpans();
    }

    std::uint64_t id() const { return id_; }
    std::uint64_t revision() const { return revision_; }
    // The state the renderer records after bringing its copy up to date.
    UploadedState uploadedNow() const { return {id_, revision_, items.size()}; }

    UploadPlan planUpload(const UploadedState& gpu) const {
        const bool same = gpu.batch == id_;
        if (same && gpu.revision == revision_ && gpu.count == items.size()) return {};
        // The range covers every change since rangeBase_; it is usable only if the GPU copy was
        // taken at or after that point and the item count did not move since.
        const bool rangeUsable = same && rangeFirst_ < rangeEnd_ && gpu.revision >= rangeBase_ &&
                                 gpu.revision <= revision_ && gpu.count == items.size() &&
                                 rangeEnd_ <= items.size();
        if (!rangeUsable) return {UploadPlan::Kind::All, 0, items.size()};
        const std::size_t range = rangeEnd_ - rangeFirst_;
        // The spans cover the same changes as the range, marked since the same base.
        const bool spansCheaper =
            spans_.size() > 1 && spanItems_ * sizeof(Item) + spans_.size() * kUploadCallBytes <
                                     range * sizeof(Item) + kUploadCallBytes;
        return {spansCheaper ? UploadPlan::Kind::Spans : UploadPlan::Kind::Range, rangeFirst_,
                range};
    }

    // The spans the marks since the range's base fall in, in the order marked (they may
    // overlap), for a plan of kind Spans.
    const std::vector<ItemSpan>& changedSpans() const { return spans_; }

    // Items a plan for this batch copies.
    std::size_t itemsToUpload(const UploadPlan& plan) const {
        switch (plan.kind) {
            case UploadPlan::Kind::None:
                return 0;
            case UploadPlan::Kind::Spans:
                return spanItems_;
            default:
                return plan.count;
        }
    }

  private:
    void clearSpans() {
        spans_.clear();
        spanItems_ = 0;
        spansLost_ = false;
    }
    void addSpan(std::size_t first, std::size_t end) {
        if (spansLost_) return;
        constexpr std::size_t gap = std::max<std::size_t>(1, kUploadCallBytes / sizeof(Item));
        if (!spans_.empty()) {
            ItemSpan& last = spans_.back();
            if (first >= last.first && first <= last.end + gap) {
                if (end > last.end) {
                    spanItems_ += end - last.end;
                    last.end = end;
                }
                return;
            }
        }
        if (spans_.size() == kMaxUploadSpans) {
            // Too many to send apart: the range goes up.
            spans_.clear();
            spansLost_ = true;
            return;
        }
        spans_.push_back({first, end});
        spanItems_ += end - first;
    }

    std::uint64_t id_ = nextRenderBatchId();
    std::uint64_t revision_ = 0;
    std::uint64_t rangeBase_ = 0;
    std::size_t rangeFirst_ = 0, rangeEnd_ = 0;
    std::vector<ItemSpan> spans_;
    std::size_t spanItems_ = 0;  // items the spans hold, counting overlaps twice
    bool spansLost_ = false;
};

// What the renderer holds of a LineLookBytes: which one, its layout, and the revision it
// uploaded last.
struct UploadedBytesState {
    std::uint64_t store = 0;
    std::uint64_t layout = 0;
    std::uint64_t revision = 0;
};

// Every byte zero: where a group no source has given yet reads from.
inline constexpr std::array<std::uint8_t, lookGroupBytes(LineLookDecode::Pulse)> kNoLookBytes{};

// Where the raw state of the style sources whose looks the line shader decodes lies, as the GPU
// holds it in one byte buffer: each such source's groups one after another, in the order of
// their ids. The bytes are not copied into the list: each group names where its source keeps
// them, and the renderer sends them from there. A running network changes nearly all of them
// in every step, and a copy would only be read once more, by the upload. The gather notes the
// groups a source says changed, and the revision it did so at, so that the renderer sends those
// groups alone.
//
// A source's bytes must stay where it said, unchanged, until the list is drawn: the gather and
// the renderer run one after the other in a frame, with no simulation between them, and the
// gather asks every source again each frame.
class LineLookBytes {
  public:
    struct Source {
        LineLookDecode decode = LineLookDecode::None;
        std::uint32_t groups = 0;
        std::size_t offset = 0;               // of its group 0 in the GPU buffer
        std::vector<const std::uint8_t*> at;  // per group: where its bytes lie
        std::vector<std::uint64_t> written;   // per group: the revision it last moved at
    };

    LineLookBytes() = default;
    // A copy is a store of its own, which the renderer has not seen; it reads the same bytes.
    LineLookBytes(const LineLookBytes& other)
        : sources_(other.sources_), size_(other.size_), revision_(other.revision_) {}
    // The store moved from is left empty, and as a store of its own too.
    LineLookBytes(LineLookBytes&& other) noexcept
        : sources_(std::exchange(other.sources_, {})),
          size_(std::exchange(other.size_, 0)),
          revision_(other.revision_) {
        other.id_ = nextRenderBatchId();
    }
    LineLookBytes& operator=(LineLookBytes&& other) noexcept {
        if (this != &other) {
            sources_ = std::exchange(other.sources_, {});
            size_ = std::exchange(other.size_, 0);
            revision_ = other.revision_;
            id_ = nextRenderBatchId();
            other.id_ = nextRenderBatchId();
        }
        return *this;
    }
    LineLookBytes& operator=(const LineLookBytes& other) {
        if (this != &other) {
            sources_ = other.sources_;
            size_ = other.size_;
            revision_ = other.revision_;
            id_ = nextRenderBatchId();
        }
        return *this;
    }

    const Source& source(std::uint8_t id) const { return sources_[id < sources_.size() ? id : 0]; }
    // Bytes of the GPU buffer: every source's groups.
    std::size_t size() const { return size_; }

    // Gives each source its decode and number of groups. Keeps all as it is when nothing
    // changed; else lays the sources out anew, with every group reading zero bytes and counting
    // as new, and returns true: each group is then to be given again.
    bool layOut(
        const std::array<std::pair<LineLookDecode, std::uint32_t>, kMaxLookByteSources>& wanted) {
        // A source without bytes is laid out with none, whatever its count of groups.
        const auto groupsOf = [&](std::size_t id) {
            return lookGroupBytes(wanted[id].first) ? wanted[id].second : 0;
        };
        bool same = true;
        for (std::size_t id = 0; id < sources_.size(); ++id)
            same = same && sources_[id].decode == wanted[id].first &&
                   sources_[id].groups == groupsOf(id);
        if (same) return false;
        std::size_t at = 0;
        for (std::size_t id = 0; id < sources_.size(); ++id) {
            Source& s = sources_[id];
            const std::size_t size = lookGroupBytes(wanted[id].first);
            const std::size_t groups = groupsOf(id);
            s.decode = size ? wanted[id].first : LineLookDecode::None;
            s.groups = static_cast<std::uint32_t>(groups);
            s.offset = at;
            s.at.assign(groups, kNoLookBytes.data());
            s.written.assign(groups, revision_);
            at += groups * size;
        }
        size_ = at;
        layout_ = nextRenderBatchId();
        return true;
    }

    // Says that group `group` of source `id` lies at `bytes` (lookGroupBytes() of them, which
    // stay there until the list is drawn) and counts as changed from now.
    void setGroup(std::uint8_t id, std::uint32_t group, const std::uint8_t* bytes,
                  std::uint64_t revision) {
        Source& s = sources_[id];
        s.at[group] = bytes;
        s.written[group] = revision;
    }
    // The revision changes of this frame are noted at.
    std::uint64_t nextRevision() { return ++revision_; }

    // The look of `key` in source `id`'s bytes: none (transparent and of no width) for a key the
    // source has no bytes for.
    LineLook decode(std::uint8_t id, std::uint32_t key) const {
        const Source& s = source(id);
        const std::uint32_t group = key >> kLineStyleGroupBits;
        if (s.decode != LineLookDecode::Pulse || group >= s.groups)
            return {Rgba8{0, 0, 0, 0}, Rgba8{0, 0, 0, 0}, 0.0f, 0.0f};
        const std::uint8_t* g = s.at[group];
        const std::uint32_t i = key & (kLineStyleGroupSize - 1);
        constexpr std::uint32_t n = kLineStyleGroupSize;
        return pulseLook(g[i], g[n + i], g[2 * n + i], g[3 * n + i]);
    }

    UploadedBytesState uploadedNow() const { return {id_, layout_, revision_}; }
    // True when everything must be sent: a store or layout the GPU copy was not made from.
    bool needsAll(const UploadedBytesState& gpu) const {
        return gpu.store != id_ || gpu.layout != layout_;
    }
    // Calls send(offset, size, bytes) for each run of groups changed since the GPU copy was
    // made (every group when the copy is of another store or layout): `size` bytes to go to
    // `offset` of the GPU buffer from `bytes`. Groups next to each other in the buffer and in
    // memory go as one run.
    template <class Send>
    void forEachChange(const UploadedBytesState& gpu, Send&& send) const {
        const bool all = needsAll(gpu);
        if (!all && gpu.revision == revision_) return;
        std::size_t runStart = 0, runEnd = 0;
        const std::uint8_t* runBytes = nullptr;
        for (const Source& s : sources_) {
            const std::size_t size = lookGroupBytes(s.decode);
            for (std::uint32_t g = 0; g < s.groups; ++g) {
                if (!all && s.written[g] <= gpu.revision) continue;
                const std::size_t at = s.offset + g * size;
                if (at != runEnd || s.at[g] != runBytes + (runEnd - runStart)) {
                    if (runEnd > runStart) send(runStart, runEnd - runStart, runBytes);
                    runStart = at;
                    runBytes = s.at[g];
                }
                runEnd = at + size;
            }
        }
        if (runEnd > runStart) send(runStart, runEnd - runStart, runBytes);
    }
    std::size_t bytesToUpload(const UploadedBytesState& gpu) const {
        std::size_t total = 0;
        forEachChange(gpu,
                      [&](std::size_t, std::size_t size, const std::uint8_t*) { total += size; });
        return total;
    }

  private:
    std::array<Source, kMaxLookByteSources> sources_{};
    std::size_t size_ = 0;
    std::uint64_t revision_ = 0;
    std::uint64_t id_ = nextRenderBatchId();
    std::uint64_t layout_ = nextRenderBatchId();
};

// What the scene's gather keeps from one frame to the next, so that a frame in which little
// changed costs little. The renderer never reads it.
//
// Lines: the lines, their looks and their layers hold one item per slot of the line pool, a line
// not shown as one on no layer, so that a line shown or hidden moves no other. Per slot the cache
// keeps what the item was made from besides the line itself: the layer of its object (valid while
// the slot's generation is the one it was read at and the world has not changed that object's
// transform or layer since), the slot's shown flags, and the style source and key of a drawn line
// with a source, so that a source's change is drawn without reading the line. A line is read again
// when it says it changed, when its flags or its object's transform moved, or when its source's
// group of keys changed. A line whose whole look a source with bytes gives is not asked again at
// all: the source's bytes are sent for the groups that changed, and the line's entry only says
// so.
//
// Sprites: the sprites and their colours hold one item per slot of the sprite pool, a sprite not
// shown as one on no layer, as the lines do. A sprite has no change mark: its colour and size are
// read every frame. What its item takes from its object (place, layer, and the scale its size is
// multiplied by) is read again only when the entry is not valid, as for the lines' layers; the
// item itself keeps place and layer, and the entry the rest, so that a frame reads 12 bytes of
// it per sprite.
struct GatherCache {
    struct LineEntry {
        std::uint32_t generation = 0;  // pool generations start at 1: 0 is no layer read
        std::uint32_t key = 0;         // the style key, when `source` is not 0
        std::uint8_t layer = 0;
        std::uint8_t source = 0;  // the source a drawn line asks for its look, else 0
        std::uint8_t sourced = 0;
        std::uint8_t onGpu = 0;  // 1: the shader decodes the look from the source's bytes
    };
    struct SpriteEntry {
        // The slot's generation when its object was read; 0 when it is to be read (and its
        // item may be shown or not), kHidden when the item is on no layer.
        static constexpr std::uint32_t kHidden = ~std::uint32_t{0};
        std::uint32_t generation = 0;
        float scale = 1;  // the largest of the object's world scales, unsigned
        float size = 0;   // the sprite's own size the item's was made from
    };
    // What the gather read last of a style source, per group of its keys.
    struct SourceSeen {
        static constexpr std::uint64_t kUnseen = ~std::uint64_t{0};
        std::vector<std::uint64_t> changes;  // the source's count, or kUnseen
        std::vector<std::uint8_t> changed;   // this gather: 1 where the count moved
        std::uint32_t cpuLines = 0;          // entries whose look the gather asks it for
    };
    // Names this cache among all the program ever made, for the marks it takes off the lines'
    // pool (see LineRenderer::HotBlock). A copy is a cache of its own: it did not take them.
    struct Id {
        std::uint64_t value = nextRenderBatchId();
        Id() = default;
        Id(const Id&) : value(nextRenderBatchId()) {}
        Id& operator=(const Id&) {
            value = nextRenderBatchId();
            return *this;
        }
    };
    Id id;
    std::uint64_t world = 0;  // World::id() of the world the entries describe
    std::uint64_t transformChanges = 0;
    std::vector<LineEntry> lines;
    std::vector<std::uint8_t> lineFlags;  // the shown bits of each line slot's flags
    std::vector<SourceSeen> sources;      // by source id
    std::vector<SpriteEntry> sprites;
    std::uint32_t spritesLost = 0;  // World::componentsLostCount() when the sprites were read
};

struct RenderList {
    std::vector<RenderCamera> cameras;
    RenderBatch<SpriteItem> sprites;
    // spriteColors.items[i] is the colour of sprites.items[i]; a sprite short of a colour (a list
    // filled by hand) is not drawn.
    RenderBatch<Rgba8> spriteColors;
    RenderBatch<LineItem> lines;
    // lineLooks.items[i] is how lines.items[i] looks, or for a line with a lookSource its key.
    RenderBatch<LineLook> lineLooks;
    // lineLayers.items[i] is the layer lines.items[i] is drawn on, kNoLayer for a line not shown;
    // a line short of a look or a layer (a list filled by hand) is not drawn. A line not shown
    // keeps its place and look as they were: in a running network thousands of trend lines are
    // shown and hidden in every step, and each then changes one byte here instead of its 44.
    RenderBatch<std::uint8_t> lineLayers;
    LineLookBytes lookBytes;       // for the lines with a lookSource
    RenderBatch<MeshItem> meshes;  // a change mark re-uploads those meshes' vertices and indices
    std::vector<VolumeItem> volumes;
    std::vector<LabelItem> labels;
    GatherCache gather;

    void clearChanges() {
        sprites.clearChanges();
        spriteColors.clearChanges();
        lines.clearChanges();
        lineLooks.clearChanges();
        lineLayers.clearChanges();
        meshes.clearChanges();
    }
};

// How line `i` of the list is drawn, whether the list holds its look or a source's bytes do.
inline LineLook drawnLineLook(const RenderList& list, std::size_t i) {
    const std::uint8_t source = list.lines.items[i].lookSource;
    const LineLook& look = list.lineLooks.items[i];
    return source == 0 ? look : list.lookBytes.decode(source, look.key());
}

// Framebuffer pixel rectangle of a camera's viewport: x, y from the bottom left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

inline PixelRect viewportPixels(const Viewport& v, int framebufferW, int framebufferH) {
    const auto px = [](float f, int size) { return static_cast<int>(f * size + 0.5f); };
    const int x0 = px(std::clamp(v.x, 0.0f, 1.0f), framebufferW);
    const int y0 = px(std::clamp(v.y, 0.0f, 1.0f), framebufferH);
    const int x1 = px(std::clamp(v.x + v.width, 0.0f, 1.0f), framebufferW);
    const int y1 = px(std::clamp(v.y + v.height, 0.0f, 1.0f), framebufferH);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Where a world point lands in the framebuffer, in pixels from the top left. False when the point
// is behind the camera or outside its near and far planes.
inline bool projectToPixels(const RenderCamera& camera, Vec3 world, int framebufferW,
                            int framebufferH, Vec2& topLeftPixels) {
    const Vec4 clip = camera.projection * camera.view * Vec4(world, 1.0f);
    if (clip.w <= std::numeric_limits<float>::epsilon()) return false;
    const Vec3 ndc = Vec3(clip) / clip.w;
    if (ndc.z < -1.0f || ndc.z > 1.0f) return false;
    const PixelRect r = viewportPixels(camera.viewport, framebufferW, framebufferH);
    const float xBottomLeft = r.x + (ndc.x * 0.5f + 0.5f) * r.width;
    const float yBottomLeft = r.y + (ndc.y * 0.5f + 0.5f) * r.height;
    topLeftPixels = {xBottomLeft, static_cast<float>(framebufferH) - yBottomLeft};
    return true;
}

}  // namespace nw
