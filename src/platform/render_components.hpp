#pragma once
// Rendering data that components write and the renderer draws. No GL here: the program's
// renderer reads these pools each frame; headless runs and tests simply never draw them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math_types.hpp"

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
class LineStyleSource {
  public:
    // Overwrites the colours and/or widths of `style` for the line registered under `key`.
    virtual void lineStyle(std::uint32_t key, LineStyle& style) const = 0;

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

// A segment between two points with a colour and a width at each end.
struct LineRenderer : Component {
    enum Sourced : std::uint8_t { kSourcedColors = 1, kSourcedWidths = 2 };

    std::array<Vec3, 2> points{Vec3(0), Vec3(0)};
    Rgba8 startColor{255, 255, 255, 255};
    Rgba8 endColor{255, 255, 255, 255};
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool lineEnabled = true;
    bool useWorldSpace = true;  // false: points are in the object's local space
    // What the source named by `styleSource` provides in place of the fields above (kSourced*
    // bits); a script that paints the line over takes the bits off and gives them back when it
    // is done.
    std::uint8_t sourced = 0;
    std::uint8_t styleSource = 0;
    std::uint32_t styleKey = 0;

    // The look the renderer draws.
    LineStyle style() const {
        const LineStyleSource* from = source();
        if (!from) return ownStyle();
        LineStyle given = ownStyle();
        from->lineStyle(styleKey, given);
        return styleWith(given);
    }

    // style() in its steps, for a caller that asks many sources before it reads what they gave:
    // the fields' own look; the source to ask (none when the line has none), which overwrites
    // a copy of the own look; and the look drawn, given what the source left in that copy (the
    // own look itself when there was no source).
    LineStyle ownStyle() const { return {startColor, endColor, startWidth, endWidth}; }
    const LineStyleSource* source() const {
        return sourced ? lineStyleSource(styleSource) : nullptr;
    }
    LineStyle styleWith(const LineStyle& given) const {
        LineStyle s = ownStyle();
        if (sourced & kSourcedColors) {
            s.startColor = given.startColor;
            s.endColor = given.endColor;
        }
        if (sourced & kSourcedWidths) {
            s.startWidth = given.startWidth;
            s.endWidth = given.endWidth;
        }
        return s;
    }
};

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
