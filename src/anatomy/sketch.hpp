#pragma once
// Outline drawing for the viewer's schematic pictures, over the GUI pass's draw list. Pictures are
// drawn in their own design coordinates; a SketchFrame maps them onto the screen, so the same
// picture serves every window size.

#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/math_types.hpp"

namespace nw::sketch {

struct Frame {
    Vec2 origin{0, 0};  // screen position of design point (0, 0)
    float scale = 1;
    Vec2 toScreen(Vec2 p) const { return origin + p * scale; }
};

struct Pen {
    RgbaF colour{0.85f, 0.85f, 0.9f, 1};
    float width = 2;  // in design units
};

// Must be called inside a GUI pass; they draw into the window being built.
void line(const Frame& f, Vec2 a, Vec2 b, const Pen& pen);
void polyline(const Frame& f, std::span<const Vec2> points, bool closed, const Pen& pen);
void polyline(const Frame& f, std::initializer_list<Vec2> points, bool closed, const Pen& pen);
// A smooth curve through the points (Catmull-Rom), for organ and vessel outlines.
void curve(const Frame& f, std::initializer_list<Vec2> points, bool closed, const Pen& pen);
void ellipse(const Frame& f, Vec2 centre, Vec2 radii, const Pen& pen);
void filledEllipse(const Frame& f, Vec2 centre, Vec2 radii, RgbaF colour);
void rect(const Frame& f, Vec2 min, Vec2 max, const Pen& pen, float rounding = 0);
void filledRect(const Frame& f, Vec2 min, Vec2 max, RgbaF colour, float rounding = 0);
void text(const Frame& f, Vec2 topLeft, std::string_view text, RgbaF colour);

}  // namespace nw::sketch
