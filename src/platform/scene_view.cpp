#include "platform/scene_view.hpp"

#include <algorithm>
#include <cstring>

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

// The in-place comparison of lines below reads them bytewise.
static_assert(sizeof(LineItem) ==
                  2 * sizeof(Vec3) + 2 * sizeof(Rgba8) + 2 * sizeof(float) + sizeof(std::uint32_t),
              "LineItem must have no padding");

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

    // Sprites and lines change nearly every physics step in a running network (colours of
    // responding neurons, synapse pulses), so they are gathered whole each frame.
    // Read straight from the object records: this runs for every neuron and synapse each frame.
    auto& sprites = list.sprites.items;
    sprites.clear();
    world.pool<SpriteRenderer>().forEachEnabled([&](SpriteRenderer& s) {
        if (!s.visible) return;
        const ObjectRef o = s.gameObject();
        const World::Record* r = world.record(o);
        const bool root = r->parent == World::kNone;
        const Vec3 scale = glm::abs(root ? r->localScale : o.lossyScale());
        const float across = s.size * std::max({scale.x, scale.y, scale.z});
        sprites.push_back({root ? r->localPosition : o.position(), across, s.color, r->layer,
                           SpriteShape::Round});
    });
    list.sprites.markAllChanged();

    // Lines are written over the last frame's in place, and only where they differ: most of a
    // large network's lines look the same from one frame to the next, so the renderer then
    // re-uploads the changed span alone, and unchanged items cost a read instead of a write.
    auto& lines = list.lines.items;
    const std::size_t linesBefore = lines.size();
    std::size_t lineCount = 0, changedFirst = linesBefore, changedEnd = 0;
    // A line reads its object's record for the layer, and a million synapse records do not fit
    // any cache: each is asked for a few lines ahead, so that the fetches overlap.
    ComponentPool<LineRenderer>& linePool = world.pool<LineRenderer>();
    constexpr std::uint32_t kRecordAhead = 8;
    const std::uint32_t lineSlots = linePool.capacity();
    for (std::uint32_t slot = 0; slot < lineSlots; ++slot) {
        if (slot + kRecordAhead < lineSlots && (linePool.flags(slot + kRecordAhead) & kSlotLive))
            world.prefetchHead(linePool.item(slot + kRecordAhead)->gameObject());
        constexpr std::uint8_t kShown = kSlotLive | kSlotActive | kSlotEnabled;
        if ((linePool.flags(slot) & kShown) != kShown) continue;
        const LineRenderer& l = *linePool.item(slot);
        if (!l.lineEnabled) continue;
        const ObjectRef o = l.gameObject();
        Vec3 a = l.points[0], b = l.points[1];
        if (!l.useWorldSpace) {
            const Mat4 m = o.localToWorld();
            a = Vec3(m * Vec4(a, 1));
            b = Vec3(m * Vec4(b, 1));
        }
        const LineStyle st = l.style();
        const LineItem item{
            a, b, st.startColor, st.endColor, st.startWidth, st.endWidth, world.record(o)->layer};
        if (lineCount < linesBefore) {
            // Bytewise: LineItem has no padding, and a float that compares equal but differs in
            // its bits (-0 and 0) is simply written again.
            LineItem& old = lines[lineCount];
            if (std::memcmp(&old, &item, sizeof item) != 0) {
                old = item;
                changedFirst = std::min(changedFirst, lineCount);
                changedEnd = lineCount + 1;
            }
        } else {
            lines.push_back(item);
        }
        ++lineCount;
    }
    if (lineCount != linesBefore) {
        lines.resize(lineCount);
        list.lines.markAllChanged();
    } else if (changedFirst < changedEnd) {
        list.lines.markChanged(changedFirst, changedEnd - changedFirst);
    }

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
