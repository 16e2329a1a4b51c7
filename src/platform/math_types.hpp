#pragma once
// Basic value types shared by every subsystem: vectors, colours and screen rectangles.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace nw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A colour given as bytes 0..255 per channel.
struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// A colour given as floats 0..1 per channel.
struct RgbaF {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const RgbaF&, const RgbaF&) = default;
};

inline RgbaF toFloat(Rgba8 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// x, y, width and height in pixels, origin at the top left of the screen.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 topLeftPoint) const {
        return topLeftPoint.x >= x && topLeftPoint.x < x + width && topLeftPoint.y >= y &&
               topLeftPoint.y < y + height;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Axis-aligned bounds, as a centre and half extents.
struct Aabb {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    bool intersects(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// A ray with a unit direction.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 at(float t) const { return origin + direction * t; }
};

}  // namespace nw
