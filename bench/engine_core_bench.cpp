// The engine's own costs: a physics-step walk over a large pool, named message delivery, and
// timed routine start and resume.

#include <benchmark/benchmark.h>

#include "platform/world.hpp"

namespace nw {
namespace {

// The step, the message handler and the routine only add to a float, so the times below are nearly
// all the engine's own.
struct Ticker : Component {
    float value = 0;
    void physicsStep() { value += 1.0f; }
    void Poke(float f) { value += f; }
    static void registerMessages(MessageTable<Ticker>& t) { t.on<&Ticker::Poke>("Poke"); }
    Routine Twice() {
        value += 1;
        co_await wait(0);
        value += 1;
    }
};

void BM_PhysicsStepWalk(benchmark::State& state) {
    World w;
    w.makeCurrent();
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        w.create().add<Ticker>();
    w.frame(0.02);  // start-ups
    for (auto _ : state)
        w.frame(0.02);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PhysicsStepWalk)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_MessageDispatch(benchmark::State& state) {
    World w;
    w.makeCurrent();
    std::vector<ObjectRef> objs;
    for (int i = 0; i < 100'000; ++i) {
        objs.push_back(w.create());
        objs.back().add<Ticker>();
    }
    // Built once outside the timed loop, so that making the id from its name is not part of a
    // send's cost.
    const MessageId poke("Poke");
    std::size_t i = 0;
    for (auto _ : state) {
        objs[i].send(poke, 1.0f);
        // 7919 shares no factor with 100,000, so the walk reaches each object once before it
        // repeats, in long strides instead of neighbour by neighbour: 0, 7919, and so on to 95028,
        // then 102947 wraps to 2947.
        i = (i + 7919) % objs.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageDispatch);

void BM_RoutineStartAndResume(benchmark::State& state) {
    World w;
    w.makeCurrent();
    // The pointers are taken while more Tickers are being added, which relies on add leaving the
    // earlier ones in place.
    std::vector<Ticker*> ts;
    for (int i = 0; i < 10'000; ++i)
        ts.push_back(&w.create().add<Ticker>());
    w.frame(0.02);
    const Atom name("Twice");
    for (auto _ : state) {
        for (Ticker* t : ts)
            t->startRoutine(name, t->Twice());
        w.frame(0.02);  // every routine resumes once and ends
    }
    // One item is a start together with its resume, 10,000 to an iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ts.size()));
}
BENCHMARK(BM_RoutineStartAndResume)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nw

BENCHMARK_MAIN();
