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

// A segment between two points with a colour and a width at each end.
struct LineRenderer : Component {
    std::array<Vec3, 2> points{Vec3(0), Vec3(0)};
    Rgba8 startColor{255, 255, 255, 255};
    Rgba8 endColor{255, 255, 255, 255};
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool lineEnabled = true;
    bool useWorldSpace = true;  // false: points are in the object's local space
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
