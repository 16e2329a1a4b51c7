#pragma once
// Rendering data that components write and the renderer draws. No GL here: the program's
// renderer reads these pools each frame; headless runs and tests simply never draw them.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/component_pool.hpp"
#include "platform/math_types.hpp"
#include "platform/render_list.hpp"

namespace nw {

// A camera-facing disc at the object's position.
struct SpriteRenderer : Component {
    Rgba8 color{255, 255, 255, 255};
    float size = 1.0f;  // world units across, times the object's largest scale
    bool visible = true;
};

// How a line looks: a colour and a width at each end.
struct LineStyle {
    Rgba8 startColor{255, 255, 255, 255};
    Rgba8 endColor{255, 255, 255, 255};
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

// Something that keeps the look of many lines in its own compact state, because it changes that
// look every physics step (a synapse's pulse): writing it into every line instead would double
// the memory such a step walks through.
//
// The scene's gather keeps what it drew from one frame to the next and asks a source again only
// for the keys whose look may have changed. Keys come in groups of kLineStyleGroupSize (key
// >> kLineStyleGroupBits); each group has a count that the source moves whenever a look in the
// group may have changed (a count that wraps around to the value last read is taken as no
// change: it takes four billion changes between two frames).
//
// A source may also offer its state as raw bytes that the line shader decodes (lookDecode()):
// the lines it gives a whole look to then carry only its key, and a frame in which all their
// looks moved sends those bytes, a few per line, from where the source keeps them, instead of
// asking for each look.
class LineStyleSource {
  public:
    // Overwrites the colours and/or widths of `style` for the line registered under `key`.
    virtual void lineStyle(std::uint32_t key, LineStyle& style) const = 0;
    // lineStyle() for `count` keys at once, which a source with many lines does in one pass.
    virtual void lineStyles(const std::uint32_t* keys, std::uint32_t count,
                            LineStyle* styles) const {
        for (std::uint32_t k = 0; k < count; ++k)
            lineStyle(keys[k], styles[k]);
    }
    // Groups of keys the source has now; a key in a group past these has no look yet, and the
    // group counts as changed when it appears.
    virtual std::uint32_t styleGroupCount() const = 0;
    virtual std::uint32_t styleChanges(std::uint32_t group) const = 0;
    // The decode the shader applies to the bytes lookBytes() gives, or None for a source that
    // gives its looks through lineStyle() alone; the same for the source's whole life.
    // Whichever way, the looks are the same: lineStyle() is the decode done on the CPU.
    virtual LineLookDecode lookDecode() const { return LineLookDecode::None; }
    // Where the raw bytes of `group` lie (lookGroupBytes(lookDecode()) of them, in the decode's
    // order), for a source with a decode. They are read there, not copied, by the renderer in
    // the same frame: they must stay where they are, changed by nothing but the source's own
    // simulation, until then. The gather asks again every frame, so the place may move between
    // frames.
    virtual const std::uint8_t* lookBytes([[maybe_unused]] std::uint32_t group) const {
        return nullptr;
    }

  protected:
    ~LineStyleSource() = default;
};

// Sources live as long as the program and are named by a small number, which keeps every line
// as small as it would be without one. The first registration of a source gives its number;
// 0 names none.
std::uint8_t lineStyleSourceId(const LineStyleSource& source);
namespace detail {
// Filled by lineStyleSourceId(); read inline, as every drawn line with a source reads it.
inline constinit std::array<const LineStyleSource*, 256> lineStyleSources{};
}  // namespace detail
inline const LineStyleSource* lineStyleSource(std::uint8_t id) {
    return detail::lineStyleSources[id];
}

namespace detail {
// The ends of lines, shared: a point is kept once however many lines end at it, with a count of
// the line ends that use it. A network of a million synapses has a line per synapse from its
// neuron to another, so a hundred thousand neuron positions serve two million line ends, and a
// line holds two small numbers instead of six floats. Point 0 is the origin, used by every new
// line and never released. Points are compared bit for bit: a point reads back as it was set.
struct LinePointStore {
    const Vec3* values = nullptr;  // by point number; moves when the store grows
    std::uint32_t intern(const Vec3& at);
    // Point 0 needs no count: a copy of a line not yet placed (every clone of a template's
    // line) costs nothing here.
    void retain(std::uint32_t point) const {
        if (point != 0) retainPlaced(point);
    }
    void retainPlaced(std::uint32_t point) const;
    void release(std::uint32_t point);
    // The number of `to` for a holder of `point` that sets it to `to` (a release of `point`
    // and an intern of `to`). A point that holder alone holds takes the new value where it is:
    // a trend line's end moves at every direction step, and looking up the old value and the
    // new one would be several waits each time.
    std::uint32_t move(std::uint32_t point, const Vec3& to);
    // Points in use besides the origin, and the bytes the store holds, for memory accounting.
    std::size_t pointCount() const;
    std::size_t bytes() const;
};
inline constinit LinePointStore linePoints{};

// The looks lines have of their own, shared as the points are: nearly every line of a network
// looks like the template it was cloned from. Look 0 is the default and never released; a look
// that finds no free place among these is kept beside its line (kLookAside).
inline constexpr std::uint8_t kLookAside = 255;
struct LineLookTable {
    std::array<LineStyle, kLookAside> looks{};
    std::array<std::uint32_t, kLookAside> uses{};  // line copies holding the look, but for look 0
    std::uint8_t intern(const LineStyle& look);
    void retain(std::uint8_t look) {
        if (look != 0 && look != kLookAside) ++uses[look];
    }
    void release(std::uint8_t look) {
        if (look != 0 && look != kLookAside) --uses[look];
    }
};
inline constinit LineLookTable lineLooks{};
}  // namespace detail

// A segment between two points with a colour and a width at each end.
//
// What it draws is reached through setters, and every setter that changes it marks the line in
// a bit array beside the pool: the gather then reads again only the lines marked since the
// frame before, instead of a million lines that nearly all look as they did.
//
// A million lines are kept small: the points and the own look are numbers into tables shared by
// every line (detail::linePoints, detail::lineLooks), and the flags and the style source's id
// share a byte. What a caller sets reads back exactly, on the line and on its copies.
struct LineRenderer : Component {
    enum Sourced : std::uint8_t { kSourcedColors = 1, kSourcedWidths = 2 };
    // Style sources a line can name: ids below this (see lineStyleSourceId()).
    static constexpr std::uint32_t kMaxStyleSources = 16;

    LineRenderer() = default;
    LineRenderer(const LineRenderer& o)
        : Component(o),
          bits_(o.bits_),
          look_(o.look_),
          enabled_(o.enabled_),
          styleKey_(o.styleKey_),
          points_(o.points_) {
        retainShared(o);
    }
    LineRenderer& operator=(const LineRenderer& o) {
        if (this == &o) return *this;
        // The new shares are taken before the old are given back: both may be the same.
        const std::uint8_t oldLook = look_;
        const std::array<std::uint32_t, 2> oldPoints = points_;
        retainShared(o);
        Component::operator=(o);
        bits_ = o.bits_;
        look_ = o.look_;
        enabled_ = o.enabled_;
        styleKey_ = o.styleKey_;
        points_ = o.points_;
        releaseShared(oldLook, oldPoints);
        if (oldLook == detail::kLookAside && look_ != detail::kLookAside) dropLookAside();
        return *this;
    }
    ~LineRenderer() {
        releaseShared(look_, points_);
        if (look_ == detail::kLookAside) dropLookAside();
    }

    // One bit per slot of a storage block: set by every change, taken off by the gather. The
    // gather that took them off last is named, so that another one (a second list of the same
    // world) knows it missed them.
    struct HotBlock {
        static constexpr std::uint32_t kWords = kComponentBlockSize / 64;
        std::uint64_t changed[kWords] = {};
        bool anyChanged = false;
        std::uint64_t takenBy = 0;
        void mark(std::uint32_t index) {
            changed[index >> 6] |= std::uint64_t{1} << (index & 63);
            anyChanged = true;
        }
    };
    void bindHot(HotBlock& block, std::uint32_t index, const LineRenderer*) { block.mark(index); }

    std::array<Vec3, 2> points() const { return {point(0), point(1)}; }
    // For a caller that reads the points of many lines: asks for them ahead of the read.
    void prefetchPoints() const {
        for (const std::uint32_t p : points_)
            if (p != 0) __builtin_prefetch(detail::linePoints.values + p);
    }
    Vec3 point(int end) const {
        const std::uint32_t p = points_[static_cast<std::size_t>(end)];
        return p == 0 ? Vec3(0) : detail::linePoints.values[p];
    }
    void setPoints(const Vec3& start, const Vec3& end) {
        putPoint(0, start);
        putPoint(1, end);
        markChanged();
    }
    void setPoint(int end, const Vec3& at) {
        putPoint(static_cast<std::size_t>(end), at);
        markChanged();
    }

    Rgba8 startColor() const { return ownStyle().startColor; }
    Rgba8 endColor() const { return ownStyle().endColor; }
    void setColors(Rgba8 start, Rgba8 end) {
        LineStyle look = ownStyle();
        look.startColor = start;
        look.endColor = end;
        setOwnStyle(look);
    }
    float startWidth() const { return ownStyle().startWidth; }
    float endWidth() const { return ownStyle().endWidth; }
    void setWidths(float start, float end) {
        LineStyle look = ownStyle();
        look.startWidth = start;
        look.endWidth = end;
        setOwnStyle(look);
    }

    bool lineEnabled() const { return enabled_; }
    void setLineEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        markChanged();
    }
    // The same for a caller that switches many lines it has not read lately (a neuron's trend
    // line, at every response) and knows where each one's mark lies: the flag is written without
    // being read first, so a line far from the cache costs no wait. It marks the line even when
    // the flag held already, which only has the gather read it again.
    void setLineEnabled(bool on, HotBlock& marks, std::uint32_t index) {
        enabled_ = on;
        marks.mark(index);
    }
    // false: points are in the object's local space
    bool useWorldSpace() const { return bits_ & kWorldSpace; }
    void setUseWorldSpace(bool on) { setBit(kWorldSpace, on); }

    // What the source named by styleSource() provides in place of the line's own look (kSourced*
    // bits); a script that paints the line over takes the bits off and gives them back when it
    // is done.
    std::uint8_t sourced() const { return static_cast<std::uint8_t>(bits_ & kSourcedBits); }
    void setSourced(std::uint8_t sourced) {
        const auto bits =
            static_cast<std::uint8_t>((bits_ & ~kSourcedBits) | (sourced & kSourcedBits));
        if (bits == bits_) return;
        bits_ = bits;
        markChanged();
    }
    std::uint8_t styleSource() const { return static_cast<std::uint8_t>(bits_ >> kSourceShift); }
    std::uint32_t styleKey() const { return styleKey_; }
    // `source` is an id lineStyleSourceId() gave, or 0.
    void setStyleSource(std::uint8_t source, std::uint32_t key) {
        if (source >= kMaxStyleSources) std::abort();
        if (source == styleSource() && key == styleKey_) return;
        bits_ = static_cast<std::uint8_t>((bits_ & kFlagBits) | (source << kSourceShift));
        styleKey_ = key;
        markChanged();
    }

    // The look the renderer draws.
    LineStyle style() const {
        const LineStyleSource* from = source();
        if (!from) return ownStyle();
        LineStyle given = ownStyle();
        from->lineStyle(styleKey_, given);
        return styleWith(given);
    }

    // style() in its steps, for a caller that asks many sources before it reads what they gave:
    // the line's own look; the source to ask (none when the line has none), which overwrites
    // a copy of the own look; and the look drawn, given what the source left in that copy (the
    // own look itself when there was no source).
    LineStyle ownStyle() const {
        return look_ != detail::kLookAside ? detail::lineLooks.looks[look_] : lookAside();
    }
    const LineStyleSource* source() const {
        return sourced() ? lineStyleSource(styleSource()) : nullptr;
    }
    LineStyle styleWith(const LineStyle& given) const {
        return styleWith(ownStyle(), given, sourced());
    }
    static LineStyle styleWith(LineStyle own, const LineStyle& given, std::uint8_t sourced) {
        if (sourced & kSourcedColors) {
            own.startColor = given.startColor;
            own.endColor = given.endColor;
        }
        if (sourced & kSourcedWidths) {
            own.startWidth = given.startWidth;
            own.endWidth = given.endWidth;
        }
        return own;
    }

  private:
    static constexpr std::uint8_t kSourcedBits = kSourcedColors | kSourcedWidths;
    static constexpr std::uint8_t kWorldSpace = 8;
    static constexpr std::uint8_t kFlagBits = 15, kSourceShift = 4;

    // The flags are compared first: a script that sets them every step changes nothing then.
    void setBit(std::uint8_t bit, bool on) {
        const auto bits =
            on ? static_cast<std::uint8_t>(bits_ | bit) : static_cast<std::uint8_t>(bits_ & ~bit);
        if (bits == bits_) return;
        bits_ = bits;
        markChanged();
    }
    // Marks the line in the current world, where the engine keeps every component a caller can
    // reach.
    void markChanged() const;

    // A point set again as it is (a trend line's start, at every direction step) is not looked
    // up in the store again.
    void putPoint(std::size_t end, const Vec3& at) {
        std::uint32_t& p = points_[end];
        if (std::bit_cast<std::array<std::uint32_t, 3>>(point(static_cast<int>(end))) ==
            std::bit_cast<std::array<std::uint32_t, 3>>(at))
            return;
        p = detail::linePoints.move(p, at);
    }
    void setOwnStyle(const LineStyle& look);
    LineStyle lookAside() const;
    void dropLookAside();
    // Inline: every clone of a line copies it.
    void retainShared(const LineRenderer& o) {
        detail::lineLooks.retain(o.look_);
        if (o.look_ == detail::kLookAside) copyLookAside(o);
        detail::linePoints.retain(o.points_[0]);
        detail::linePoints.retain(o.points_[1]);
    }
    void copyLookAside(const LineRenderer& o);
    static void releaseShared(std::uint8_t look, const std::array<std::uint32_t, 2>& points) {
        detail::lineLooks.release(look);
        detail::linePoints.release(points[0]);
        detail::linePoints.release(points[1]);
    }

    // The small fields first, right after the Component base. The low four bits of bits_ are
    // the flags, the high four the style source's id. The enabled flag has a byte of its own,
    // so that it can be stored without reading what shares it.
    std::uint8_t bits_ = kWorldSpace;
    std::uint8_t look_ = 0;  // in detail::lineLooks, or kLookAside
    bool enabled_ = true;
    std::uint32_t styleKey_ = 0;
    std::array<std::uint32_t, 2> points_{0, 0};  // in detail::linePoints
};
static_assert(sizeof(LineRenderer) == 24);

// A text anchored at the object's position, drawn facing the screen.
struct TextLabel : Component {
    std::string text;
    Rgba8 color{255, 255, 255, 255};
    float pixelSize = 14.0f;
    Vec3 offset{0};
    bool visible = true;
};

// A unit box or ball (scaled by the object's transform) with a material colour.
struct MeshRenderer : Component {
    enum class Shape : std::uint8_t { Box, Ball };
    Shape shape = Shape::Box;
    RgbaF color{1, 1, 1, 1};
    bool shown = true;
    bool wireframe = false;
};

// A generated mesh with a colour per vertex, drawn unlit.
struct VertexColorMesh : Component {
    std::vector<Vec3> vertices;
    std::vector<Rgba8> colors;
    std::vector<std::uint32_t> indices;
    bool shown = true;
};

// A view into the scene; cameras draw in ascending depth, each only its layers.
struct Camera : Component {
    enum class Clear : std::uint8_t { Color, DepthOnly, Nothing };
    float depth = 0;
    std::uint32_t layerMask = 0xffffffffu;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Clear clear = Clear::Color;
    RgbaF clearColor{0.1f, 0.1f, 0.12f, 1.0f};
    bool isMain = false;
};

}  // namespace nw
