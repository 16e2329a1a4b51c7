/*
 * Checks the vector helpers on hand-worked values: direction, angle, near-zero test and turning
 * one vector toward another. Most expected numbers are compared with a tolerance, since the
 * results are rounded floats. The turning tests lean on angleBetween to measure what turnToward
 * returns, so an error in the angle shows up there too.
 */
#include "neuron/vector_math.hpp"

#include <gtest/gtest.h>

namespace nw {
namespace {

TEST(VectorMath, DirectionHasUnitLengthAboveTheCutOffAndIsZeroAtOrBelowIt) {
    struct Case {
        Vec3 v;
        Vec3 expected;
    };
    // The fourth vector has no component near 1e-5, yet its length counts: 4e-6 times the root of
    // 3 is about 6.9e-6, below the cut-off.
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},       {{0, -2e-5f, 0}, {0, -1, 0}},
        {{0, 0, 1e-5f}, {0, 0, 0}},  // exactly at the cut-off: no direction
        {{4e-6f, 4e-6f, 4e-6f}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 d = directionOf(c.v);
        EXPECT_NEAR(d.x, c.expected.x, 1e-6f) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_NEAR(d.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(d.z, c.expected.z, 1e-6f);
    }
}

TEST(VectorMath, AngleIsUnsignedInDegreesAndZeroForVectorsTooShortToCompare) {
    struct Case {
        Vec3 a, b;
        float degrees;
    };
    // Parallel and opposite pairs sit at the ends of the cosine's range, where rounding past 1 or
    // -1 would make acos return NaN; EXPECT_NEAR fails on NaN.
    const Case cases[] = {
        {{1, 0, 0}, {0, 3, 0}, 90},
        {{1, 0, 0}, {-2, 0, 0}, 180},
        {{0.6f, 0.8f, 0}, {-0.6f, -0.8f, 0}, 180},
        {{1, 1, 0}, {5, 5, 0}, 0},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{0, 0, 1}, {0, 1, -1}, 135},
        {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0},   // lengths multiply to 1e-16
        {{1e-7f, 0, 0}, {0, 1e-7f, 0}, 90},  // 1e-14: still has an angle
        {{0, 0, 0}, {1, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angleBetween(c.a, c.b), c.degrees, 1e-4f) << c.degrees;
}

TEST(VectorMath, ZeroTestUsesTheSquaredLength) {
    // The squares 8.1e-11 and 1.21e-10 fall on either side of the limit.
    EXPECT_TRUE(isNearZero(Vec3(0)));
    EXPECT_TRUE(isNearZero(Vec3(0.9e-5f, 0, 0)));
    EXPECT_FALSE(isNearZero(Vec3(0, 1.1e-5f, 0)));
    EXPECT_FALSE(isNearZero(Vec3(-1, 0, 0)));
}

TEST(VectorMath, TurningRotatesByTheFractionOfTheAngleAndInterpolatesTheLength) {
    // A plain linear blend would give (0.5, 0.5, 0), which is too short.
    const Vec3 half = turnToward(Vec3(1, 0, 0), Vec3(0, 1, 0), 0.5f);
    EXPECT_NEAR(half.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(half.y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(half.z, 0, 1e-6f);

    // A quarter of 90 degrees is 22.5, and the length goes from 2 to 2 + 0.25 * (4 - 2) = 2.5.
    const Vec3 longer = turnToward(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.25f);
    EXPECT_NEAR(glm::length(longer), 2.5f, 1e-5f);
    EXPECT_NEAR(angleBetween(longer, Vec3(1, 0, 0)), 22.5f, 1e-4f);

    const Vec3 same = turnToward(Vec3(0, 1, 0), Vec3(0, 1, 0), 0.3f);
    EXPECT_NEAR(same.y, 1, 1e-6f);
    EXPECT_NEAR(glm::length(same), 1, 1e-6f);

    EXPECT_NEAR(glm::length(turnToward(Vec3(1, 0, 0), Vec3(0, 1, 0), 0)), 1, 1e-6f);
    const Vec3 all = turnToward(Vec3(1, 0, 0), Vec3(0, 1, 0), 1);
    EXPECT_NEAR(all.y, 1, 1e-6f);
}

TEST(VectorMath, OppositeVectorsTurnAboutSomePerpendicularAxis) {
    // The first turn of every novelty memory starts from the reversed trend, in any direction.
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0.48f, -0.6f, 0.64f}};
    for (const Vec3& a : axes) {
        // A tenth of 180 degrees is 18, leaving 162. The axis is free, so only length and angles
        // are checked, not components.
        const Vec3 turned = turnToward(-a, a, 0.1f);
        EXPECT_NEAR(glm::length(turned), 1, 1e-6f);
        EXPECT_NEAR(angleBetween(turned, a), 162, 1e-3f);
        EXPECT_NEAR(angleBetween(turned, -a), 18, 1e-3f);
        EXPECT_NEAR(angleBetween(turnToward(-a, a, 0.5f), a), 90, 1e-3f);
    }
}

TEST(VectorMath, TurningFromOrToAVectorWithoutDirectionBlendsLinearly) {
    // With no angle to turn through, 0.25 of the way from 0 to 2 is 0.5.
    const Vec3 fromZero = turnToward(Vec3(0), Vec3(0, 0, 2), 0.25f);
    EXPECT_NEAR(fromZero.z, 0.5f, 1e-6f);
    const Vec3 toZero = turnToward(Vec3(4, 0, 0), Vec3(0), 0.5f);
    EXPECT_NEAR(toZero.x, 2, 1e-6f);
}

}  // namespace
}  // namespace nw
