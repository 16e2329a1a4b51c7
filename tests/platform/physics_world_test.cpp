#include "platform/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

namespace nw {
namespace {

using Shape = ColliderGeometry::Shape;

ColliderGeometry ball(Vec3 c, float r) {
    return ColliderGeometry::sphere({}, r, c, Quat(1, 0, 0, 0), Vec3(1));
}

ColliderGeometry cube(Vec3 c, Vec3 size, Quat q = Quat(1, 0, 0, 0)) {
    return ColliderGeometry::box({}, size, c, q, Vec3(1));
}

Quat aroundZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1));
}

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// ---------------------------------------------------------------------------------------------
// Shapes on their own

TEST(ColliderGeometry, BuildersApplyOffsetRotationAndLossyScale) {
    const Quat q = aroundZ(90);
    const ColliderGeometry s = ColliderGeometry::sphere({1, 0, 0}, 0.5f, {10, 0, 0}, q, {2, -3, 1});
    EXPECT_EQ(s.shape, Shape::Sphere);
    // The offset is scaled (x by 2), then turned by 90 degrees about z onto +y.
    expectNear(s.center, {10, 2, 0});
    EXPECT_FLOAT_EQ(s.radius, 1.5f);  // largest absolute scale component is 3

    const ColliderGeometry b =
        ColliderGeometry::box({0, 1, 0}, {1, 2, 4}, {0, 0, 5}, q, {2, -3, 0.5f});
    EXPECT_EQ(b.shape, Shape::Box);
    expectNear(b.center, {3, 0, 5});  // (0, -3, 0) turned onto +x... by 90 about z: (3, 0, 0)
    expectNear(b.halfExtents, {1, 3, 1});
    EXPECT_FLOAT_EQ(glm::dot(b.rotation, q), 1.0f);
}

TEST(ColliderGeometry, BoundsOfRotatedBoxEncloseItsCornersTightly) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 200; ++i) {
        const Quat q = glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng)));
        const Vec3 half(1 + u(rng) * 0.5f, 2 + u(rng), 0.5f + u(rng) * 0.25f);
        ColliderGeometry g = cube({u(rng) * 10, u(rng) * 10, u(rng) * 10}, half * 2.0f, q);
        Aabb corners{Vec3(1e30f), Vec3(-1e30f)};
        for (int c = 0; c < 8; ++c) {
            const Vec3 sign(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
            const Vec3 p = g.center + q * (sign * half);
            corners.min = glm::min(corners.min, p);
            corners.max = glm::max(corners.max, p);
        }
        const Aabb b = worldBounds(g);
        expectNear(b.min, corners.min);
        expectNear(b.max, corners.max);
    }
}

TEST(ColliderGeometry, SphereOverlapIsExactForOrientedBoxes) {
    // A unit cube turned 45 degrees about z: its corners reach sqrt(2) * 0.5 along x, and its
    // axis-aligned bounds are larger than the box itself near the bounds' corners.
    const ColliderGeometry box = cube({0, 0, 0}, Vec3(1), aroundZ(45));
    const float reach = std::sqrt(2.0f) * 0.5f;
    struct Case {
        Vec3 center;
        float radius;
        bool overlaps;
    } cases[] = {
        {{reach + 0.5f, 0, 0}, 0.501f, true},   // reaching the corner
        {{reach + 0.5f, 0, 0}, 0.499f, false},  // just short of it
        {{0.6f, 0.6f, 0}, 0.1f, false},         // inside the bounds, outside the box
        // On the diagonal the face lies 0.5 from the centre, the point sqrt(0.5) from it.
        {{0.5f, 0.5f, 0}, std::sqrt(0.5f) - 0.5f + 1e-3f, true},
        {{0.5f, 0.5f, 0}, std::sqrt(0.5f) - 0.5f - 1e-3f, false},
        {{0, 0, 0.9f}, 0.4f, true},  // touching the top face
        {{0, 0, 0.9f}, 0.39f, false},
        {{0, 0, 0}, 0.01f, true},  // centre inside the box
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlapsSphere(box, c.center, c.radius), c.overlaps)
            << c.center.x << "," << c.center.y << "," << c.center.z << " r " << c.radius;
    }
}

TEST(ColliderGeometry, RayEntersAtTheSurfaceAndNeverFromInside) {
    const ColliderGeometry s = ball({0, 0, 10}, 2);
    const ColliderGeometry b = cube({0, 0, 10}, Vec3(4), aroundZ(30));
    struct Case {
        const ColliderGeometry* g;
        Ray ray;
        float maxDistance;
        std::optional<float> t;
    } cases[] = {
        {&s, {{0, 0, 0}, {0, 0, 1}}, 100, 8.0f},
        {&s, {{0, 0, 0}, {0, 0, 1}}, 8.0f, 8.0f},  // exactly at the limit
        {&s, {{0, 0, 0}, {0, 0, 1}}, 7.99f, std::nullopt},
        {&s, {{0, 0, 0}, {0, 0, -1}}, 100, std::nullopt},  // behind
        {&s, {{0, 0, 10}, {0, 0, 1}}, 100, std::nullopt},  // from inside
        {&s, {{0, 0, 8}, {0, 0, 1}}, 100, 0.0f},           // on the surface, heading in
        {&s, {{0, 0, 8}, {0, 0, -1}}, 100, std::nullopt},  // on the surface, heading out
        {&s, {{2, -5, 10}, {0, 1, 0}}, 100, 5.0f},         // grazing
        {&b, {{0, 0, 0}, {0, 0, 1}}, 100, 8.0f},
        {&b, {{0, 0, 10}, {1, 0, 0}}, 100, std::nullopt},  // from inside
        {&b, {{0, 0, 8}, {0, 0, 1}}, 100, 0.0f},
        {&b, {{0, 0, 8}, {0, 0, -1}}, 100, std::nullopt},
        {&b, {{0, 0, 0}, {0, 0, -1}}, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> t = raycast(*c.g, c.ray, c.maxDistance);
        ASSERT_EQ(t.has_value(), c.t.has_value())
            << "origin z " << c.ray.origin.z << " dir " << c.ray.direction.z;
        if (t) {
            EXPECT_NEAR(*t, *c.t, 1e-5f);
        }
    }
}

// Random oriented boxes and spheres: a reported entry lies on the surface with the segment
// before it outside, and a miss leaves the whole segment outside. Checked by sampling points,
// independently of the slab arithmetic.
TEST(ColliderGeometry, RaycastAgreesWithPointSampling) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    const auto shrunk = [](ColliderGeometry g, float by) {
        g.radius -= by;
        g.halfExtents -= Vec3(by);
        return g;
    };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        ColliderGeometry g =
            i % 2 ? ball({u(rng), u(rng), u(rng)}, 1 + u(rng) * 0.5f)
                  : cube({u(rng), u(rng), u(rng)}, Vec3(2 + u(rng), 1.5f + u(rng), 2.5f + u(rng)),
                         glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng))));
        Ray ray{Vec3(u(rng), u(rng), u(rng)) * 5.0f, {}};
        ray.direction = glm::normalize(Vec3(u(rng), u(rng), u(rng)) * 0.7f - ray.origin);
        const float maxDistance = 10;
        const bool startsInside = containsPoint(g, ray.origin);
        const std::optional<float> t = raycast(g, ray, maxDistance);
        if (startsInside) {
            EXPECT_FALSE(t.has_value());
            continue;
        }
        const float end = t ? *t : maxDistance;
        for (int k = 0; k <= 500; ++k) {
            ASSERT_FALSE(containsPoint(shrunk(g, 1e-3f), ray.at(end * k / 500.0f)))
                << "case " << i << " sample " << k;
        }
        if (t) {
            ++hits;
            ASSERT_TRUE(containsPoint(shrunk(g, -1e-3f), ray.at(*t))) << "case " << i;
        }
    }
    EXPECT_GT(hits, 100);  // the scene is built so that many rays hit
}

TEST(RayPlane, MeetsOnlyInFrontAndNeverWhenParallel) {
    struct Case {
        Ray ray;
        Vec3 normal;
        Vec3 point;
        std::optional<float> t;
    } cases[] = {
        {{{0, 0, -5}, {0, 0, 1}}, {0, 0, 1}, {3, 4, 0}, 5.0f},
        {{{0, 0, -5}, {0, 0, 1}}, {0, 0, -7}, {0, 0, 0}, 5.0f},         // normal length and sign
        {{{0, 0, 5}, {0, 0, 1}}, {0, 0, 1}, {0, 0, 0}, std::nullopt},   // behind
        {{{0, 0, 0}, {0, 0, 1}}, {0, 0, 1}, {0, 0, 0}, std::nullopt},   // origin on the plane
        {{{0, 0, -5}, {1, 0, 0}}, {0, 0, 1}, {0, 0, 0}, std::nullopt},  // parallel
        {{{0, 0, -5}, glm::normalize(Vec3(1, 0, 1))}, {0, 0, 1}, {0, 0, 0}, 5 * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        const std::optional<float> t = rayPlane(c.ray, c.normal, c.point);
        ASSERT_EQ(t.has_value(), c.t.has_value());
        if (t) {
            EXPECT_NEAR(*t, *c.t, 1e-5f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The world against a brute-force answer

// A mirror of the world kept as a plain list, answered by testing every collider.
struct Mirror {
    struct Entry {
        ColliderId id;
        std::uint64_t owner, order;
        std::uint32_t layer;
        bool enabled;
        ColliderGeometry g;
    };
    std::vector<Entry> entries;

    Entry* find(ColliderId id) {
        for (Entry& e : entries) {
            if (e.id == id) return &e;
        }
        return nullptr;
    }
    bool visible(const Entry& e, std::uint32_t mask) const {
        return e.enabled && (mask & (1u << e.layer));
    }
    std::vector<OverlapHit> overlap(Vec3 c, float r, std::uint32_t mask) const {
        std::vector<OverlapHit> out;
        for (const Entry& e : entries) {
            if (visible(e, mask) && overlapsSphere(e.g, c, r))
                out.push_back({e.id, e.owner, e.order});
        }
        std::sort(out.begin(), out.end(), [](const OverlapHit& a, const OverlapHit& b) {
            return a.order != b.order ? a.order < b.order : a.id.index < b.id.index;
        });
        return out;
    }
    std::optional<RayHit> ray(const Ray& ray, float maxDistance, std::uint32_t mask) const {
        std::optional<RayHit> best;
        for (const Entry& e : entries) {
            if (!visible(e, mask)) continue;
            if (const auto t = raycast(e.g, ray, maxDistance);
                t && (!best || *t < best->distance)) {
                best = RayHit{e.id, e.owner, *t, ray.at(*t)};
            }
        }
        return best;
    }
};

// Compares one overlap query, and the sphere test at the same place, with the brute-force
// answer: the same hits in the same order, with their owners and orders. Adds the hits to
// `overlaps`, which shows that the queries found something at all.
void compareOverlaps(const PhysicsWorld& world, const Mirror& mirror, Vec3 c, float r,
                     std::uint32_t mask, std::vector<OverlapHit>& got, std::size_t& overlaps) {
    world.overlapSphere(c, r, mask, got);
    const std::vector<OverlapHit> want = mirror.overlap(c, r, mask);
    ASSERT_EQ(got.size(), want.size()) << "at " << c.x << " " << c.y << " " << c.z << " r " << r;
    for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(got[k].id, want[k].id);
        ASSERT_EQ(got[k].owner, want[k].owner);
        ASSERT_EQ(got[k].order, want[k].order);
    }
    ASSERT_EQ(world.checkSphere(c, r, mask), !want.empty());
    overlaps += want.size();
}

class RandomScene : public ::testing::TestWithParam<PhysicsWorldConfig> {
  protected:
    std::mt19937 rng{12345};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Vec3 point(float half) {
        return {uniform(-half, half), uniform(-half, half), uniform(-half, half)};
    }
    Quat rotation() {
        return glm::normalize(Quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
    }
    ColliderGeometry shape(float half) {
        const float kind = uniform(0, 1);
        if (kind < 0.6f) return ball(point(half), uniform(0.05f, 1.5f));
        if (kind < 0.97f)
            return cube(point(half), {uniform(0.1f, 3), uniform(0.1f, 3), uniform(0.1f, 3)},
                        rotation());
        // Now and then a volume much larger than a cell, like an area.
        return cube(point(half), {uniform(20, 80), uniform(20, 80), uniform(2, 10)}, rotation());
    }
};

TEST_P(RandomScene, QueriesMatchBruteForceThroughEdits) {
    PhysicsWorld world(GetParam());
    Mirror mirror;
    const float half = 40;
    std::uint64_t nextOrder = 0;

    const auto add = [&] {
        // Orders are shuffled against creation so the sort cannot lean on slot order.
        const std::uint64_t order = (nextOrder++ * 7919) % 100003;
        const std::uint32_t layer = static_cast<std::uint32_t>(uniform(0, 6));
        const ColliderGeometry g = shape(half);
        const ColliderId id = world.create(order + 1000, order, layer, g);
        mirror.entries.push_back({id, order + 1000, order, layer, true, g});
    };
    for (int i = 0; i < 3000; ++i)
        add();

    std::vector<OverlapHit> got;
    got.reserve(64);
    std::size_t overlaps = 0;
    int rayHits = 0;
    for (int round = 0; round < 4; ++round) {
        // Edit: move (mostly a little, sometimes far), destroy, recreate, toggle, relayer.
        for (int i = 0; i < 600; ++i) {
            auto& e =
                mirror
                    .entries[static_cast<std::size_t>(uniform(0, 1) * (mirror.entries.size() - 1))];
            const float what = uniform(0, 1);
            if (what < 0.3f) {
                e.g.center += point(uniform(0, 1) < 0.8f ? 1.0f : half);
                ASSERT_TRUE(world.update(e.id, e.g));
            } else if (what < 0.4f) {
                e.g = shape(half);
                ASSERT_TRUE(world.update(e.id, e.g));
            } else if (what < 0.55f) {
                ASSERT_TRUE(world.destroy(e.id));
                e = mirror.entries.back();
                mirror.entries.pop_back();
                add();
            } else if (what < 0.7f) {
                e.enabled = !e.enabled;
                ASSERT_TRUE(world.setEnabled(e.id, e.enabled));
            } else if (what < 0.8f) {
                e.layer = static_cast<std::uint32_t>(uniform(0, 6));
                ASSERT_TRUE(world.setLayer(e.id, e.layer));
            }
        }
        ASSERT_EQ(world.size(), mirror.entries.size());

        for (int q = 0; q < 300; ++q) {
            const std::uint32_t mask =
                q % 5 == 0 ? PhysicsWorld::kAllLayers : static_cast<std::uint32_t>(uniform(0, 64));
            const Vec3 c = point(half * 1.2f);
            const float r = q % 10 == 0 ? uniform(10, 40) : uniform(0, 5);

            SCOPED_TRACE(testing::Message() << "round " << round << " query " << q);
            ASSERT_NO_FATAL_FAILURE(compareOverlaps(world, mirror, c, r, mask, got, overlaps));

            // Rays from inside and from outside the scene, of short and long reach.
            Ray ray{q % 3 == 0 ? point(half * 3) : point(half),
                    glm::normalize(point(1) + Vec3(1e-3f))};
            const float maxDistance = q % 4 == 0 ? 1000.0f : uniform(0, 30);
            const std::optional<RayHit> hit = world.raycast(ray, maxDistance, mask);
            const std::optional<RayHit> expected = mirror.ray(ray, maxDistance, mask);
            ASSERT_EQ(hit.has_value(), expected.has_value()) << "round " << round << " ray " << q;
            if (hit) {
                EXPECT_NEAR(hit->distance, expected->distance, 1e-4f);
                // Another collider is acceptable only as an exact tie.
                if (hit->id != expected->id) {
                    EXPECT_NEAR(hit->distance, expected->distance, 1e-6f);
                }
                ++rayHits;
                EXPECT_EQ(hit->owner, world.owner(hit->id));
                expectNear(hit->point, ray.at(hit->distance));
            }
        }
    }

    // The scene is dense enough that the comparison is not between empty answers.
    EXPECT_GT(overlaps, 2000u);
    EXPECT_GT(rayHits, 300);

    for (const Mirror::Entry& e : mirror.entries) {
        const Aabb b = world.bounds(e.id);
        const Aabb want = worldBounds(e.g);
        ASSERT_EQ(b.min, want.min);
        ASSERT_EQ(b.max, want.max);
    }
}

// Compares every overlap and sphere test with the brute-force answer.
struct Checker {
    PhysicsWorld& world;
    Mirror& mirror;
    std::vector<OverlapHit> got;
    std::size_t overlaps = 0;

    void compare(Vec3 c, float r) {
        compareOverlaps(world, mirror, c, r, PhysicsWorld::kAllLayers, got, overlaps);
    }
    void add(Vec3 c, float radius) {
        const auto order = static_cast<std::uint64_t>(mirror.entries.size()) * 3;
        const ColliderGeometry g = ball(c, radius);
        mirror.entries.push_back(
            {world.create(order + 1000, order, 0, g), order + 1000, order, 0, true, g});
    }
    template <class Pred>
    void destroyWhere(Pred pred) {
        std::vector<Mirror::Entry> kept;
        for (std::size_t i = 0; i < mirror.entries.size(); ++i) {
            if (pred(mirror.entries[i], i))
                ASSERT_TRUE(world.destroy(mirror.entries[i].id));
            else
                kept.push_back(mirror.entries[i]);
        }
        mirror.entries = kept;
    }
};

// A generated layer: a jittered grid of small balls a few cells thick, with wide queries over
// it, where most cells in reach are empty. Storage is reserved part way, as the generator does,
// and a band is destroyed so that whole neighbourhoods of cells empty out.
TEST_P(RandomScene, LayerMatchesBruteForceThroughReserveAndRemoval) {
    PhysicsWorld world(GetParam());
    Mirror mirror;
    Checker check{world, mirror, {}};
    for (int x = -79; x <= 79; x += 4) {
        if (x == 1) world.reserve(world.size() + 2000);
        for (int y = -79; y <= 79; y += 4)
            check.add({x + uniform(-1, 1), y + uniform(-1, 1), uniform(-1.5f, 1.5f)}, 0.5f);
    }
    ASSERT_EQ(world.size(), mirror.entries.size());
    const auto queries = [&] {
        for (int q = 0; q < 200; ++q) {
            const float r = q % 4 == 0 ? uniform(10, 40) : uniform(0, 5);
            check.compare({uniform(-90, 90), uniform(-90, 90), uniform(-3, 3)}, r);
        }
        check.compare({0, 0, 0}, 85);
        check.compare({0, 0, 20}, 15);  // a summator's place: nothing within reach
    };
    queries();
    check.destroyWhere([](const Mirror::Entry& e, std::size_t) {
        return e.g.center.x > -30 && e.g.center.x < 10;
    });
    queries();
    check.compare({-10, 0, 0}, 15);  // inside the emptied band
    EXPECT_FALSE(world.checkSphere({-10, 0, 0}, 15, PhysicsWorld::kAllLayers));
    EXPECT_GT(check.overlaps, 5000u);
}

// A long line of balls, one per cell along z: a query over all of it covers few cells but a
// great many of them in one direction.
TEST_P(RandomScene, LineMatchesBruteForceFromEndToEnd) {
    PhysicsWorld world(GetParam());
    Mirror mirror;
    Checker check{world, mirror, {}};
    for (int z = 0; z < 1200; ++z)
        check.add({200.5f, -49.5f, static_cast<float>(z) + 0.5f}, 0.4f);
    const auto queries = [&] {
        check.compare({200.5f, -49.5f, 600}, 700);
        check.compare({200.5f, -49.5f, 600}, 100);
        check.compare({200.5f, -49.5f, 0}, 1);
        check.compare({201, -49, 1199.5f}, 0.5f);
        for (int q = 0; q < 50; ++q)
            check.compare({200 + uniform(-2, 2), -50 + uniform(-2, 2), uniform(-10, 1210)},
                          uniform(0, 300));
    };
    queries();
    check.destroyWhere([](const Mirror::Entry&, std::size_t i) { return i % 2 == 0; });
    queries();
    EXPECT_GT(check.overlaps, 20000u);
}

// Queries inside a prepared region are answered from its own table: they must agree with the
// brute-force answer as the grid's do, while edits elsewhere and new colliders inside leave the
// table in use, and a change inside, or more new colliders in one place than the table has
// room for, sends the queries back to the grid.
TEST_P(RandomScene, PreparedRegionMatchesBruteForceUntilTouched) {
    PhysicsWorld world(GetParam());
    Mirror mirror;
    const float half = 40;
    std::uint64_t nextOrder = 0;
    const auto add = [&](const ColliderGeometry& g, int layerOrRandom = -1) {
        const std::uint64_t order = (nextOrder++ * 7919) % 100003;
        const std::uint32_t layer = layerOrRandom >= 0 ? static_cast<std::uint32_t>(layerOrRandom)
                                                       : static_cast<std::uint32_t>(uniform(0, 6));
        const ColliderId id = world.create(order + 1000, order, layer, g);
        mirror.entries.push_back({id, order + 1000, order, layer, true, g});
        return id;
    };
    for (int i = 0; i < 3000; ++i)
        add(shape(half));

    const Aabb region{{-30, -20, -12}, {25, 30, 12}};
    constexpr std::uint32_t kMask = 0b101101;
    std::vector<OverlapHit> got;
    std::size_t overlaps = 0;
    const auto compare = [&](Vec3 c, float r, std::uint32_t mask) {
        compareOverlaps(world, mirror, c, r, mask, got, overlaps);
    };
    // Spheres wholly inside the region, up to as wide as it allows, and some that stick out
    // of it or ask for another mask.
    const auto queries = [&] {
        for (int q = 0; q < 300; ++q) {
            const float r = q % 5 == 0 ? uniform(5, 12) : uniform(0, 4);
            const Vec3 c{uniform(region.min.x + r, region.max.x - r),
                         uniform(region.min.y + r, region.max.y - r),
                         uniform(region.min.z + r, region.max.z - r)};
            compare(c, r, kMask);
            if (q % 10 == 0) compare(c, r, PhysicsWorld::kAllLayers);
            if (q % 10 == 5) compare(c + Vec3(uniform(15, 40), 0, 0), r + 5, kMask);
        }
    };

    world.prepareRegion(region, kMask, 200);
    ASSERT_TRUE(world.regionReady());
    queries();
    // Changes that keep clear of the region leave its table in use.
    const ColliderId far = add(ball({200, 0, 0}, 1));
    mirror.find(far)->g.center = {200, 50, 0};
    ASSERT_TRUE(world.update(far, mirror.find(far)->g));
    ASSERT_TRUE(world.setLayer(far, 3));
    mirror.find(far)->layer = 3;
    EXPECT_TRUE(world.regionReady());
    queries();
    // New colliders inside join the table, on every layer, large ones too, until one place
    // has had more than its room.
    for (int i = 0; i < 40; ++i)
        add(i % 10 == 0 ? cube(point(20), {30, 30, 5}, rotation()) : shape(20));
    EXPECT_TRUE(world.regionReady());
    queries();
    for (int i = 0; i < 200 && world.regionReady(); ++i)
        add(ball(Vec3(5.5f, -3.5f, uniform(-10, 10)), 0.25f));
    EXPECT_FALSE(world.regionReady());
    queries();
    // Packed tight, the table answers the same; there is no room left in it then.
    world.prepareRegion(region, kMask, 40);
    for (int i = 0; i < 40; ++i)
        add(shape(20));
    world.packRegion();
    ASSERT_TRUE(world.regionReady());
    queries();
    add(ball({1, 2, 3}, 0.5f), 1);  // a layer the region's queries do not see
    EXPECT_TRUE(world.regionReady());
    add(ball({1, 2, 3}, 0.5f), 2);
    EXPECT_FALSE(world.regionReady());
    queries();
    world.prepareRegion(region, kMask);
    ASSERT_TRUE(world.regionReady());

    // One collider moved into the region: from now on the grid answers.
    mirror.find(far)->g.center = {0, 0, 0};
    ASSERT_TRUE(world.update(far, mirror.find(far)->g));
    EXPECT_FALSE(world.regionReady());
    queries();
    ASSERT_TRUE(world.destroy(far));
    mirror.entries.erase(std::find_if(mirror.entries.begin(), mirror.entries.end(),
                                      [&](const Mirror::Entry& e) { return e.id == far; }));

    // Each kind of change inside the region does the same to a freshly prepared table.
    const std::size_t insideAt = static_cast<std::size_t>(
        std::find_if(mirror.entries.begin(), mirror.entries.end(),
                     [&](const Mirror::Entry& e) { return region.contains(e.g.center); }) -
        mirror.entries.begin());
    ASSERT_LT(insideAt, mirror.entries.size());
    const auto inside = [&]() -> Mirror::Entry& { return mirror.entries[insideAt]; };
    const std::vector<std::function<void()>> changes = {
        [&] {
            inside().enabled = !inside().enabled;
            ASSERT_TRUE(world.setEnabled(inside().id, inside().enabled));
        },
        [&] {
            inside().layer = (inside().layer + 1) % 6;
            ASSERT_TRUE(world.setLayer(inside().id, inside().layer));
        },
        [&] {
            ASSERT_TRUE(world.destroy(inside().id));
            inside() = mirror.entries.back();
            mirror.entries.pop_back();
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        world.prepareRegion(region, kMask);
        ASSERT_TRUE(world.regionReady());
        changes[i]();
        EXPECT_FALSE(world.regionReady()) << "change " << i;
        queries();
    }
    world.prepareRegion(region, kMask);
    world.releaseRegion();
    EXPECT_FALSE(world.regionReady());
    queries();
    EXPECT_GT(overlaps, 5000u);
}

// A long thin box lying just off a prepared region, in a cell of its edge: its bounds miss the
// region, while the sphere its cells keep around it reaches in. When it goes and a box inside
// takes its slot, a query must report the new box once, as the grid does.
TEST(PhysicsWorld, APreparedRegionForgetsAColliderWhoseSlotIsTakenAgain) {
    PhysicsWorld world;
    const Aabb region{{-10, -10, -10}, {10, 10, 10}};
    const ColliderId box = world.create(1, 1, 0, cube({0, 10.75f, 0}, {16, 0.5f, 0.5f}));
    world.prepareRegion(region, PhysicsWorld::kAllLayers, 10);  // room for the new one
    ASSERT_TRUE(world.destroy(box));
    const ColliderId ball = world.create(
        2, 2, 0, ColliderGeometry::box({}, Vec3(1), {2, 8, 0}, Quat(1, 0, 0, 0), Vec3(1)));
    ASSERT_EQ(ball.index, box.index);
    std::vector<OverlapHit> out;
    world.overlapSphere({2, 7, 0}, 1.5f, PhysicsWorld::kAllLayers, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, ball);
}

INSTANTIATE_TEST_SUITE_P(CellSizes, RandomScene,
                         ::testing::Values(PhysicsWorldConfig{4.0f, 64},
                                           PhysicsWorldConfig{1.0f, 8},
                                           PhysicsWorldConfig{16.0f, 512}),
                         [](const ::testing::TestParamInfo<PhysicsWorldConfig>& info) {
                             return "cell" + std::to_string(static_cast<int>(info.param.cellSize));
                         });

// ---------------------------------------------------------------------------------------------
// Edge cases

TEST(PhysicsWorld, TouchingCountsAndRayLimitIsInclusive) {
    PhysicsWorld world;
    const ColliderId id = world.create(1, 0, 0, ball({2, 0, 0}, 1));
    EXPECT_TRUE(world.checkSphere({0, 0, 0}, 1, PhysicsWorld::kAllLayers));
    EXPECT_FALSE(world.checkSphere({0, 0, 0}, 0.999f, PhysicsWorld::kAllLayers));
    std::vector<OverlapHit> out;
    world.overlapSphere({0, 0, 0}, 1, PhysicsWorld::kAllLayers, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, id);

    const Ray ray{{-4, 0, 0}, {1, 0, 0}};
    const std::optional<RayHit> hit = world.raycast(ray, 5, PhysicsWorld::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, id);
    EXPECT_EQ(hit->owner, 1u);
    EXPECT_FLOAT_EQ(hit->distance, 5);
    expectNear(hit->point, {1, 0, 0});
    EXPECT_FALSE(world.raycast(ray, 4.99f, PhysicsWorld::kAllLayers));
    // The direction is normalised: distances stay in world units.
    const std::optional<RayHit> longDir =
        world.raycast({{-4, 0, 0}, {3, 0, 0}}, 5, PhysicsWorld::kAllLayers);
    ASSERT_TRUE(longDir);
    EXPECT_FLOAT_EQ(longDir->distance, 5);
}

TEST(PhysicsWorld, MasksAndDisabledCollidersHideFromEveryQuery) {
    PhysicsWorld world;
    const ColliderId onLayer3 = world.create(3, 0, 3, ball({0, 0, 10}, 1));
    const ColliderId onLayer31 = world.create(31, 1, 31, ball({0, 0, 20}, 1));
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    struct Case {
        std::uint32_t mask;
        std::uint64_t firstHitOwner;  // 0: none
        std::size_t overlapping;
    } cases[] = {
        {PhysicsWorld::kAllLayers, 3, 2},
        {1u << 3, 3, 1},
        {1u << 31, 31, 1},
        {~(1u << 3), 31, 1},
        {1u << 4, 0, 0},
        {0, 0, 0},
    };
    std::vector<OverlapHit> out;
    for (const Case& c : cases) {
        const std::optional<RayHit> hit = world.raycast(ray, 100, c.mask);
        EXPECT_EQ(hit ? hit->owner : 0u, c.firstHitOwner) << "mask " << c.mask;
        world.overlapSphere({0, 0, 15}, 5, c.mask, out);
        EXPECT_EQ(out.size(), c.overlapping) << "mask " << c.mask;
        EXPECT_EQ(world.checkSphere({0, 0, 15}, 5, c.mask), c.overlapping > 0);
    }

    world.setEnabled(onLayer3, false);
    EXPECT_EQ(world.raycast(ray, 100, PhysicsWorld::kAllLayers)->owner, 31u);
    world.setLayer(onLayer31, 4);
    EXPECT_FALSE(world.raycast(ray, 100, ~(1u << 4)));
    world.overlapSphere({0, 0, 10}, 1, PhysicsWorld::kAllLayers, out);
    EXPECT_TRUE(out.empty());
    world.setEnabled(onLayer3, true);
    EXPECT_EQ(world.raycast(ray, 100, PhysicsWorld::kAllLayers)->owner, 3u);
    EXPECT_EQ(world.layer(onLayer31), 4u);
    EXPECT_TRUE(world.enabled(onLayer3));
}

TEST(PhysicsWorld, StaleHandlesAreIgnoredAndNeverReachTheSlotsNewCollider) {
    PhysicsWorld world;
    const ColliderId old = world.create(1, 0, 0, ball({0, 0, 0}, 1));
    ASSERT_TRUE(world.destroy(old));
    EXPECT_FALSE(world.isValid(old));
    EXPECT_FALSE(world.destroy(old));

    const ColliderId fresh = world.create(2, 1, 0, ball({50, 0, 0}, 1));
    EXPECT_EQ(fresh.index, old.index);  // the slot is reused...
    EXPECT_NE(fresh, old);              // ...under a new generation
    EXPECT_FALSE(world.update(old, ball({0, 0, 0}, 1)));
    EXPECT_FALSE(world.setEnabled(old, false));
    EXPECT_FALSE(world.setLayer(old, 5));
    EXPECT_FALSE(world.destroy(old));
    EXPECT_FALSE(world.isValid(ColliderId{}));
    EXPECT_FALSE(world.update(ColliderId{}, ball({0, 0, 0}, 1)));

    EXPECT_EQ(world.size(), 1u);
    EXPECT_EQ(world.geometry(fresh).center, Vec3(50, 0, 0));
    EXPECT_TRUE(world.enabled(fresh));
    EXPECT_EQ(world.layer(fresh), 0u);
    EXPECT_FALSE(world.checkSphere({0, 0, 0}, 2, PhysicsWorld::kAllLayers));
    EXPECT_TRUE(world.checkSphere({50, 0, 0}, 0.5f, 1u));
}

TEST(PhysicsWorldDeathTest, AccessorsRejectStaleHandles) {
    PhysicsWorld world;
    const ColliderId id = world.create(1, 0, 0, ball({0, 0, 0}, 1));
    world.destroy(id);
    EXPECT_DEATH(world.owner(id), "stale");
    EXPECT_DEATH(world.geometry(id), "stale");
    EXPECT_DEATH(world.bounds(ColliderId{}), "stale");
    EXPECT_DEATH(world.create(1, 0, 32, ball({0, 0, 0}, 1)), "layer");
}

TEST(PhysicsWorld, OverlapsComeInOwnerOrderThenSlot) {
    PhysicsWorld world;
    const ColliderId a = world.create(10, 5, 0, ball({0, 0, 0}, 1));
    const ColliderId b = world.create(11, 2, 0, ball({1, 0, 0}, 1));
    const ColliderId c = world.create(12, 5, 0, ball({30, 0, 0}, 40));  // large, same order as a
    const ColliderId d = world.create(13, 0, 0, ball({-1, 0, 0}, 1));
    std::vector<OverlapHit> out;
    world.overlapSphere({0, 0, 0}, 2, PhysicsWorld::kAllLayers, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].id, d);
    EXPECT_EQ(out[1].id, b);
    EXPECT_EQ(out[2].id, a);
    EXPECT_EQ(out[3].id, c);
    EXPECT_EQ(out[3].owner, 12u);
}

TEST(PhysicsWorld, RayFromInsideAVolumeReachesWhatItHolds) {
    // An area volume of 400 x 400 x 10 with a neuron inside, like picking inside an area.
    PhysicsWorld world;
    const ColliderId area = world.create(1, 0, 8, cube({0, 0, 0}, {400, 400, 10}));
    const ColliderId neuron = world.create(2, 1, 0, ball({0, 0, 3}, 0.5f));
    const Ray ray{{0, 0, -2}, {0, 0, 1}};
    const std::optional<RayHit> hit = world.raycast(ray, 1000, PhysicsWorld::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, neuron);
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);
    // From outside, the volume is hit first unless its layer is masked out.
    const Ray outside{{0, 0, -20}, {0, 0, 1}};
    EXPECT_EQ(world.raycast(outside, 1000, PhysicsWorld::kAllLayers)->id, area);
    EXPECT_EQ(world.raycast(outside, 1000, ~(1u << 8))->id, neuron);
    EXPECT_TRUE(world.checkSphere({150, 150, 0}, 1, 1u << 8));
    EXPECT_FALSE(world.checkSphere({150, 150, 0}, 1, ~(1u << 8)));

    // Moving the volume between the grid and the large list keeps it findable.
    world.update(area, cube({100, 0, 0}, {2, 2, 2}));
    EXPECT_TRUE(world.checkSphere({100, 0, 0}, 0.1f, 1u << 8));
    EXPECT_FALSE(world.checkSphere({150, 150, 0}, 1, 1u << 8));
    world.update(area, cube({0, 0, 0}, {400, 400, 10}));
    EXPECT_TRUE(world.checkSphere({150, 150, 0}, 1, 1u << 8));
    EXPECT_EQ(world.bounds(area).max, Vec3(200, 200, 5));
}

TEST(PhysicsWorld, FarAndDegenerateInputsAreSafe) {
    PhysicsWorld world;
    // Beyond the grid's coordinate range: kept in the large list, still found.
    const ColliderId far = world.create(1, 0, 0, ball({1e8f, 0, 0}, 1));
    world.create(2, 1, 0, ball({0, 0, 0}, 1));
    EXPECT_TRUE(world.checkSphere({1e8f, 0, 0}, 0.5f, PhysicsWorld::kAllLayers));
    const std::optional<RayHit> hit =
        world.raycast({{1e8f - 100, 0, 0}, {1, 0, 0}}, 1000, PhysicsWorld::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, far);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(world.raycast({{0, 0, -5}, {0, 0, 0}}, 100, PhysicsWorld::kAllLayers));
    EXPECT_FALSE(world.raycast({{nan, 0, -5}, {0, 0, 1}}, 100, PhysicsWorld::kAllLayers));
    EXPECT_FALSE(world.raycast({{0, 0, -5}, {0, 0, 1}}, nan, PhysicsWorld::kAllLayers));
    EXPECT_FALSE(world.raycast({{0, 0, -5}, {0, 0, 1}}, -1, PhysicsWorld::kAllLayers));
    EXPECT_TRUE(world.raycast({{0, 0, -5}, {0, 0, 1}}, inf, PhysicsWorld::kAllLayers));
    EXPECT_FALSE(world.checkSphere({0, 0, 0}, nan, PhysicsWorld::kAllLayers));
    EXPECT_FALSE(world.checkSphere({0, 0, 0}, -1, PhysicsWorld::kAllLayers));
    // A huge query walks the occupied cells rather than every cell coordinate in reach.
    std::vector<OverlapHit> out;
    world.overlapSphere({0, 0, 0}, 1e7f, PhysicsWorld::kAllLayers, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(PhysicsWorld, OverlapResultsReuseTheCallersBuffer) {
    PhysicsWorld world;
    for (int i = 0; i < 100; ++i)
        world.create(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(i), 0,
                     ball({i % 10 * 1.0f, i / 10 * 1.0f, 0}, 0.5f));
    std::vector<OverlapHit> out;
    out.reserve(256);
    const OverlapHit* storage = out.data();
    world.overlapSphere({5, 5, 0}, 20, PhysicsWorld::kAllLayers, out);
    EXPECT_EQ(out.size(), 100u);
    world.overlapSphere({0, 0, 0}, 1, PhysicsWorld::kAllLayers, out);
    EXPECT_EQ(out.size(), 4u);  // (0, 0), (1, 0), (0, 1) and (1, 1), at sqrt(2) < 1.5
    EXPECT_EQ(out.data(), storage);
    EXPECT_EQ(out.capacity(), 256u);
}

}  // namespace
}  // namespace nw
