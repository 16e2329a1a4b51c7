#include "platform/gl/volume_shapes.hpp"

#include <cmath>
#include <numbers>

namespace nw {

VolumeShapeGeometry unitBoxGeometry() {
    VolumeShapeGeometry g;
    // Each face: its outward normal and two in-plane axes u, v with u x v = normal, so the corner
    // order (-u-v, +u-v, +u+v, -u+v) runs counter-clockwise seen from outside.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(0, 0, n.y) : Vec3(-n.z, 0, n.x);
        const Vec3 v = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(g.vertices.size());
        const float su[4] = {-1, 1, 1, -1};
        const float sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            g.vertices.push_back({0.5f * (n + su[k] * u + sv[k] * v), n});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            g.triangles.push_back(base + i);
    }
    // The 12 edges: pairs of corners that differ in one coordinate.
    for (int corner = 0; corner < 8; ++corner) {
        for (int axis = 0; axis < 3; ++axis) {
            if (corner & (1 << axis)) continue;
            const int other = corner | (1 << axis);
            const auto at = [](int c) {
                return Vec3(c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f);
            };
            g.edgePoints.push_back(at(corner));
            g.edgePoints.push_back(at(other));
        }
    }
    return g;
}

VolumeShapeGeometry unitBallGeometry(int segments, int rings) {
    VolumeShapeGeometry g;
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i <= rings; ++i) {
        const float theta = pi * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                         -std::sin(theta) * std::sin(phi));
            g.vertices.push_back({0.5f * n, n});
        }
    }
    // Going down a ring (i + 1) and east (j + 1, phi grows, z falls) seen from outside is
    // down-then-right, so (top-left, bottom-left, bottom-right) is counter-clockwise.
    const auto at = [segments](int i, int j) {
        return static_cast<std::uint32_t>(i * (segments + 1) + j);
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            if (i != 0) {
                g.triangles.insert(g.triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
            }
            if (i != rings - 1) {
                g.triangles.insert(g.triangles.end(),
                                   {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
            }
        }
    }
    const int circleSteps = 48;
    for (int plane = 0; plane < 3; ++plane) {
        for (int k = 0; k < circleSteps; ++k) {
            for (int end = 0; end < 2; ++end) {
                const float a = 2 * pi * static_cast<float>(k + end) / circleSteps;
                const float c = 0.5f * std::cos(a), s = 0.5f * std::sin(a);
                g.edgePoints.push_back(plane == 0   ? Vec3(c, s, 0)
                                       : plane == 1 ? Vec3(0, c, s)
                                                    : Vec3(s, 0, c));
            }
        }
    }
    return g;
}

}  // namespace nw
