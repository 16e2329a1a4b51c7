#include "platform/gl/volume_shapes.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace nw {
namespace {

// The renderer draws a translucent volume's inner faces before its outer ones by culling on
// winding, so every triangle must wind counter-clockwise seen from outside.
void expectClosedOutwardSurface(const VolumeShapeGeometry& g, float radiusLimit, const char* name) {
    ASSERT_EQ(g.triangles.size() % 3, 0u) << name;
    ASSERT_FALSE(g.triangles.empty()) << name;
    for (std::uint32_t i : g.triangles)
        ASSERT_LT(i, g.vertices.size()) << name;
    for (std::size_t t = 0; t < g.triangles.size(); t += 3) {
        const Vec3 a = g.vertices[g.triangles[t]].position;
        const Vec3 b = g.vertices[g.triangles[t + 1]].position;
        const Vec3 c = g.vertices[g.triangles[t + 2]].position;
        const Vec3 facing = glm::cross(b - a, c - a);
        ASSERT_GT(glm::length(facing), 0.0f) << name << " triangle " << t / 3 << " is degenerate";
        EXPECT_GT(glm::dot(facing, (a + b + c) / 3.0f), 0.0f)
            << name << " triangle " << t / 3 << " faces inward";
    }
    for (const VolumeVertex& v : g.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5) << name;
        EXPECT_GT(glm::dot(v.normal, v.position), 0.0f) << name << " normal points inward";
        EXPECT_LE(std::abs(v.position.x), radiusLimit + 1e-6f) << name;
        EXPECT_LE(std::abs(v.position.y), radiusLimit + 1e-6f) << name;
        EXPECT_LE(std::abs(v.position.z), radiusLimit + 1e-6f) << name;
    }
    EXPECT_EQ(g.edgePoints.size() % 2, 0u) << name;
}

TEST(VolumeShapesTest, UnitBoxIsASideOneCubeWoundOutward) {
    const VolumeShapeGeometry box = unitBoxGeometry();
    expectClosedOutwardSurface(box, 0.5f, "box");
    EXPECT_EQ(box.triangles.size(), 36u);
    for (const VolumeVertex& v : box.vertices) {
        // Each vertex lies on the face its normal names.
        EXPECT_FLOAT_EQ(glm::dot(v.position, v.normal), 0.5f);
    }
    ASSERT_EQ(box.edgePoints.size(), 24u);
    for (std::size_t i = 0; i < box.edgePoints.size(); i += 2) {
        EXPECT_FLOAT_EQ(glm::length(box.edgePoints[i + 1] - box.edgePoints[i]), 1.0f);
    }
}

TEST(VolumeShapesTest, UnitBallIsADiameterOneSphereWoundOutward) {
    const VolumeShapeGeometry ball = unitBallGeometry(24, 12);
    expectClosedOutwardSurface(ball, 0.5f, "ball");
    // Both poles get one triangle per segment, every other band two.
    EXPECT_EQ(ball.triangles.size() / 3, 24u * 2 * 12 - 2 * 24);
    for (const VolumeVertex& v : ball.vertices)
        EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-6);
    for (const Vec3& p : ball.edgePoints)
        EXPECT_NEAR(glm::length(p), 0.5f, 1e-6);
}

}  // namespace
}  // namespace nw
