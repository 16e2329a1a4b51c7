/*
 * Draws lines, curves, ellipses, rectangles and text into the current ImGui window from shapes
 * given in design coordinates. Every function maps its points through the frame it is given and
 * adds the result to the window's draw list, so nothing is kept between calls. Curves and ellipse
 * outlines are first turned into short straight segments in design space and then handed to
 * polyline, which does the mapping and the drawing. Pen widths and corner roundings are design
 * units as well and are scaled along with the points.
 */
#include "anatomy/sketch.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nw::sketch {

namespace {

ImU32 packed(RgbaF c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImVec2 screen(const Frame& f, Vec2 p) {
    const Vec2 s = f.toScreen(p);
    return ImVec2(s.x, s.y);
}

// Lines thin out with the picture but never below one pixel, so outlines stay visible in a small
// window. A pen of width 1.2 gives 2.4 pixels at scale 2, and 1 pixel instead of 0.6 at scale 0.5.
float thickness(const Frame& f, const Pen& pen) {
    return std::max(1.0f, pen.width * f.scale);
}

// Returns the point at t on the piece between p1 and p2: exactly p1 at t = 0 and p2 at t = 1. The
// outer points p0 and p3 only shape the bend. The direction at p1 follows p2 - p0, and the next
// piece uses the same rule at p2, so the pieces meet without a corner.
Vec2 catmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void line(const Frame& f, Vec2 a, Vec2 b, const Pen& pen) {
    ImGui::GetWindowDrawList()->AddLine(screen(f, a), screen(f, b), packed(pen.colour),
                                        thickness(f, pen));
}

// Fewer than two points draw nothing. With closed set, ImGui adds the edge from the last point
// back to the first, so callers shouldn't repeat the first point at the end.
void polyline(const Frame& f, std::span<const Vec2> points, bool closed, const Pen& pen) {
    if (points.size() < 2) return;
    std::vector<ImVec2> onScreen;
    onScreen.reserve(points.size());
    for (Vec2 p : points)
        onScreen.push_back(screen(f, p));
    ImGui::GetWindowDrawList()->AddPolyline(
        onScreen.data(), static_cast<int>(onScreen.size()), packed(pen.colour),
        closed ? ImDrawFlags_Closed : ImDrawFlags_None, thickness(f, pen));
}

// The span only borrows the list's elements, which is enough because they live until this call
// returns.
void polyline(const Frame& f, std::initializer_list<Vec2> points, bool closed, const Pen& pen) {
    polyline(f, std::span<const Vec2>(points.begin(), points.size()), closed, pen);
}

void curve(const Frame& f, std::initializer_list<Vec2> points, bool closed, const Pen& pen) {
    const std::vector<Vec2> p(points);
    const int n = static_cast<int>(p.size());
    // Two points have no bend to smooth, so they are drawn as a straight line, and a shorter list
    // ends in polyline's own check.
    if (n < 3) {
        polyline(f, points, closed, pen);
        return;
    }
    constexpr int kSteps = 8;
    std::vector<Vec2> smooth;
    // A closed outline has one more piece, from the last point back to the first. Four points give
    // 3 pieces when open and 4 when closed, which makes 25 or 32 points after smoothing.
    const int segments = closed ? n : n - 1;
    // Supplies the neighbours that lie past either end. A closed curve wraps around, and the
    // second % is needed because -1 % 4 is -1 in C++: (-1 + 4) % 4 gives 3, the last point. An
    // open curve repeats its end point instead.
    auto at = [&](int i) {
        if (closed) return p[static_cast<std::size_t>((i % n + n) % n)];
        return p[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
    };
    for (int s = 0; s < segments; ++s) {
        for (int k = 0; k < kSteps; ++k) {
            smooth.push_back(
                catmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), static_cast<float>(k) / kSteps));
        }
    }
    // Each piece stops at t = 7/8, because its end is the start of the next one. The last piece of
    // an open curve has no successor, so its end point is added here; a closed curve is completed
    // by polyline.
    if (!closed) smooth.push_back(p.back());
    polyline(f, smooth, closed, pen);
}

void ellipse(const Frame& f, Vec2 centre, Vec2 radii, const Pen& pen) {
    constexpr int kSegments = 40;
    std::vector<Vec2> points;
    points.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        // Forty steps of 9 degrees. The last point lies at 351 degrees, so the start isn't doubled
        // and the closing edge fills the gap.
        const float a = 6.2831853f * static_cast<float>(i) / kSegments;
        points.push_back(centre + Vec2(std::cos(a) * radii.x, std::sin(a) * radii.y));
    }
    polyline(f, points, true, pen);
}

// Builds the same 40 points as ellipse but maps them to the screen directly, since it fills them
// and doesn't pass through polyline. An ellipse is convex, as ImGui's convex fill requires. With y
// pointing down, the growing angle runs clockwise on screen, the order ImGui expects for smoothed
// edges.
void filledEllipse(const Frame& f, Vec2 centre, Vec2 radii, RgbaF colour) {
    constexpr int kSegments = 40;
    std::vector<ImVec2> points;
    points.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSegments;
        points.push_back(screen(f, centre + Vec2(std::cos(a) * radii.x, std::sin(a) * radii.y)));
    }
    ImGui::GetWindowDrawList()->AddConvexPolyFilled(points.data(), kSegments, packed(colour));
}

// The corner rounding is multiplied by the scale so that corners keep their proportion to the
// rectangle. Unlike the line width it has no lower limit, and 0 gives square corners.
void rect(const Frame& f, Vec2 min, Vec2 max, const Pen& pen, float rounding) {
    ImGui::GetWindowDrawList()->AddRect(screen(f, min), screen(f, max), packed(pen.colour),
                                        rounding * f.scale, ImDrawFlags_None, thickness(f, pen));
}

void filledRect(const Frame& f, Vec2 min, Vec2 max, RgbaF colour, float rounding) {
    ImGui::GetWindowDrawList()->AddRectFilled(screen(f, min), screen(f, max), packed(colour),
                                              rounding * f.scale);
}

// Only the position goes through the frame. The glyphs keep ImGui's current font size at every
// scale, so the room a text takes in design units changes with the window.
void text(const Frame& f, Vec2 topLeft, std::string_view text, RgbaF colour) {
    ImGui::GetWindowDrawList()->AddText(screen(f, topLeft), packed(colour), text.data(),
                                        text.data() + text.size());
}

}  // namespace nw::sketch
