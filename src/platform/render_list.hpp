#pragma once
// What the renderer draws in one frame, as plain data: cameras and the items they may see.
//
// The scene fills a RenderList and keeps it from frame to frame. Sprites, lines and meshes live in
// RenderBatch containers that carry a revision: the renderer re-uploads a batch only when its
// revision moved, and only the changed range when the owner said which items changed. Volumes and
// labels have no buffers of their own and are read every frame. The item structs are the exact
// layout of the GPU instance buffers, so a changed batch goes to the GPU as one copy, with no
// repacking on the CPU (1,000,000 lines are 28 MB, and their looks 16 MB more).

#include <algorithm>
#include <atomic>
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

// A camera-facing disc. 28 bytes, the layout of the sprite instance buffer.
struct SpriteItem {
    Vec3 position{0};
    float size = 1;  // diameter in world units
    Rgba8 color;
    std::uint32_t layer = 0;
    SpriteShape shape = SpriteShape::Round;
};

// A segment drawn as a camera-facing quad from end a to end b. 28 bytes, the layout of the line
// instance buffer.
struct LineItem {
    Vec3 a{0};
    Vec3 b{0};
    std::uint32_t layer = 0;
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
};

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
    enum class Kind : std::uint8_t { None, All, Range };
    Kind kind = Kind::None;
    std::size_t first = 0, count = 0;  // for Range
    friend bool operator==(const UploadPlan&, const UploadPlan&) = default;
};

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
    }

    void markChanged(std::size_t first, std::size_t count) {
        if (count == 0) return;
        if (rangeFirst_ == rangeEnd_) {
            rangeBase_ = revision_;
            rangeFirst_ = first;
            rangeEnd_ = first + count;
        } else {
            rangeFirst_ = std::min(rangeFirst_, first);
            rangeEnd_ = std::max(rangeEnd_, first + count);
        }
        ++revision_;
    }

    void clearChanges() { rangeFirst_ = rangeEnd_ = 0; }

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
        return {UploadPlan::Kind::Range, rangeFirst_, rangeEnd_ - rangeFirst_};
    }

  private:
    std::uint64_t id_ = nextRenderBatchId();
    std::uint64_t revision_ = 0;
    std::uint64_t rangeBase_ = 0;
    std::size_t rangeFirst_ = 0, rangeEnd_ = 0;
};

// What the scene's gather keeps from one frame to the next, so that a frame in which little
// changed costs little. The renderer never reads it.
//
// Lines: the lines and their looks hold one item per slot of the line pool, a line not shown as
// an item on no layer, so that a line shown or hidden moves no other. Per slot the cache keeps
// what the item was made from besides the line itself: the layer of its object (valid while the
// slot's generation is the one it was read at and the world has not changed that object's transform
// or layer since), the slot's shown flags, and the style source and key of a drawn line with a
// source, so that a source's change is drawn without reading the line. A line is read again when
// it says it changed, when its flags or its object's transform moved, or when its source's group
// of keys changed.
//
// Sprites: per pool slot, the place, scale and layer read from the slot's object, valid as for
// the lines' layers.
struct GatherCache {
    struct LineEntry {
        std::uint32_t generation = 0;  // pool generations start at 1: 0 is no layer read
        std::uint32_t key = 0;         // the style key, when `source` is not 0
        std::uint8_t layer = 0;
        std::uint8_t source = 0;  // the source a drawn line asks for its look, else 0
        std::uint8_t sourced = 0;
    };
    struct SpriteEntry {
        std::uint32_t generation = 0;
        std::uint32_t layer = 0;
        Vec3 position{0};
        float scale = 1;  // the largest of the object's world scales, unsigned
    };
    // What the gather read last of a style source, per group of its keys.
    struct SourceSeen {
        static constexpr std::uint64_t kUnseen = ~std::uint64_t{0};
        std::vector<std::uint64_t> changes;  // the source's count, or kUnseen
        std::vector<std::uint8_t> changed;   // this gather: 1 where the count moved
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
};

struct RenderList {
    std::vector<RenderCamera> cameras;
    RenderBatch<SpriteItem> sprites;
    RenderBatch<LineItem> lines;
    RenderBatch<LineLook> lineLooks;  // lineLooks.items[i] is how lines.items[i] looks
    RenderBatch<MeshItem> meshes;     // a change mark re-uploads those meshes' vertices and indices
    std::vector<VolumeItem> volumes;
    std::vector<LabelItem> labels;
    GatherCache gather;

    void clearChanges() {
        sprites.clearChanges();
        lines.clearChanges();
        lineLooks.clearChanges();
        meshes.clearChanges();
    }
};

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
