// Cost of the physics queries in networks of 1k, 100k and 1M neurons: sphere colliders of radius
// 0.5 scattered in a cube sized so that neighbours are about 3 units apart, as growth and the
// generator lay them out.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics_world.hpp"

namespace {

using nw::PhysicsWorld;
using nw::Vec3;

// The probes and directions are drawn ahead of time, so the timed loops spend nothing on random
// numbers.
struct Network {
    PhysicsWorld world;
    float side = 0;
    std::vector<Vec3> probes;
    std::vector<Vec3> directions;
};

// Gives each collider 3 x 3 x 3 = 27 cubic units whatever the count: 1,000 need a side of 30, a
// million a side of 300. Density stays equal, so the sizes can be compared.
float cubeSide(std::int64_t n) {
    return 3.0f * std::cbrt(static_cast<float>(n));
}

// Builds the network for a size on first use and keeps it until exit. The library may call a
// benchmark function several times while settling its iteration count, and the query benchmarks
// share the same networks.
Network& network(std::int64_t n) {
    static std::map<std::int64_t, std::unique_ptr<Network>> cache;
    std::unique_ptr<Network>& slot = cache[n];
    if (slot) return *slot;
    slot = std::make_unique<Network>();
    Network& net = *slot;
    net.side = cubeSide(n);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(0, net.side);
    for (std::int64_t i = 0; i < n; ++i) {
        const auto order = static_cast<std::uint64_t>(i);
        net.world.create(order, order, 0,
                         nw::ColliderGeometry::sphere({}, 0.5f, {u(rng), u(rng), u(rng)},
                                                      nw::Quat(1, 0, 0, 0), Vec3(1)));
    }
    // Three normal draws, normalized, point evenly in all directions; uniform draws from a cube
    // would favour its corners.
    std::normal_distribution<float> g(0, 1);
    // The count is a power of two so that the benchmarks can wrap their index with & 4095.
    for (int i = 0; i < 4096; ++i) {
        net.probes.push_back({u(rng), u(rng), u(rng)});
        net.directions.push_back(glm::normalize(Vec3(g(rng), g(rng), g(rng))));
    }
    return net;
}

// A collider is hit when its centre lies within 5 + 0.5 units: about 697 cubic units, or some 26
// hits away from the cube's faces. The output vector lives outside the loop, so its storage is
// reused between queries.
void overlapSphere5(benchmark::State& state) {
    Network& net = network(state.range(0));
    std::vector<nw::OverlapHit> out;
    out.reserve(256);
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        net.world.overlapSphere(net.probes[i++ & 4095], 5, PhysicsWorld::kAllLayers, out);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["hits/query"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}

// Centres within 1.5 + 0.5 = 2 units count, about 33.5 cubic units or 1.2 colliders on average, so
// roughly 70 % of probes away from the faces find something.
void checkSphere1_5(benchmark::State& state) {
    Network& net = network(state.range(0));
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const bool any =
            net.world.checkSphere(net.probes[i++ & 4095], 1.5f, PhysicsWorld::kAllLayers);
        found += any;
        benchmark::DoNotOptimize(any);
    }
    state.counters["hit rate"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}

// In the 1,000 network the cube's diagonal is only about 52 units, so every ray leaves it before
// its 100 units are up; hit rates therefore differ between sizes.
void raycast100(benchmark::State& state) {
    Network& net = network(state.range(0));
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 4095;
        const auto hit =
            net.world.raycast({net.probes[k], net.directions[k]}, 100, PhysicsWorld::kAllLayers);
        found += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit rate"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}

// A ray that hits nothing: it walks every cell of its 100 units, the worst case for picking.
void raycast100Empty(benchmark::State& state) {
    Network& net = network(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 4095;
        // The mask has only bit 1 set, which the colliders, all created with layer 0, do not
        // match.
        const auto hit = net.world.raycast({net.probes[k], net.directions[k]}, 100, 0x2u);
        benchmark::DoNotOptimize(hit);
    }
}

// Small moves that stay inside the collider's cells, as neurons nudged by the editor.
void updateSmallMove(benchmark::State& state) {
    Network& net = network(state.range(0));
    std::size_t i = 0;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        // Ids are composed, not stored, which relies on create numbering colliders from 0 and on
        // none having been removed. The multiplier scatters the visits: with 1,000 colliders, i =
        // 1 gives 761 and i = 2 gives 522. It shares no factor with the sizes used, so each
        // collider is visited once before any repeats.
        const nw::ColliderId id{static_cast<std::uint32_t>(i * 2654435761u % n), 1};
        nw::ColliderGeometry g = net.world.geometry(id);
        g.center += net.directions[i++ & 4095] * 0.01f;
        benchmark::DoNotOptimize(net.world.update(id, g));
    }
}

// The points are drawn before timing starts. The world is local to the loop body, so each
// iteration times its destruction as well as the insertions.
void buildNetwork(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const float side = cubeSide(n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, side);
    std::vector<Vec3> points(static_cast<std::size_t>(n));
    for (Vec3& p : points)
        p = {u(rng), u(rng), u(rng)};
    for (auto _ : state) {
        PhysicsWorld world;
        for (std::size_t i = 0; i < points.size(); ++i) {
            world.create(
                i, i, 0,
                nw::ColliderGeometry::sphere({}, 0.5f, points[i], nw::Quat(1, 0, 0, 0), Vec3(1)));
        }
        benchmark::DoNotOptimize(world.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(100'000)->Arg(1'000'000);
}

BENCHMARK(overlapSphere5)->Apply(sizes);
BENCHMARK(checkSphere1_5)->Apply(sizes);
BENCHMARK(raycast100)->Apply(sizes);
BENCHMARK(raycast100Empty)->Apply(sizes);
// Registered after the queries because it shifts colliders in the networks they share;
// buildNetwork has worlds of its own.
BENCHMARK(updateSmallMove)->Apply(sizes);
BENCHMARK(buildNetwork)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
