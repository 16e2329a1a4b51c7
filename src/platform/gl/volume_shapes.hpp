#pragma once
// Geometry of the unit volumes the renderer scales with each volume's model matrix: a cube of side
// 1 and a sphere of diameter 1, both centred on the origin. Triangles wind counter-clockwise seen
// from outside, so the renderer can draw the inner faces of a translucent volume before the outer
// ones.

#include <cstdint>
#include <vector>

#include "platform/math_types.hpp"

namespace nw {

struct VolumeVertex {
    Vec3 position{0};
    Vec3 normal{0};
};

struct VolumeShapeGeometry {
    std::vector<VolumeVertex> vertices;
    std::vector<std::uint32_t> triangles;  // three indices per triangle
    std::vector<Vec3> edgePoints;          // outline, two points per segment
};

// Faces carry their own vertices, so each keeps a flat normal.
VolumeShapeGeometry unitBoxGeometry();

// `segments` around the vertical axis, `rings` from pole to pole; the outline is the three great
// circles in the xy, yz and zx planes.
VolumeShapeGeometry unitBallGeometry(int segments = 32, int rings = 16);

}  // namespace nw
