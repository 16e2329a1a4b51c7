// CPU cost of GlRenderer::render for the large network: 1,000,000 lines and 100,000 sprites.
// Needs an X display (xvfb-run -a -s "-screen 0 1280x720x24"). No camera is drawn, so the
// figures are what render() itself costs the frame: planning and sending the changed buffers.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/window.hpp"
#include "platform/render_list.hpp"

namespace {

constexpr std::size_t kLines = 1'000'000;
constexpr std::size_t kSprites = 100'000;

struct Session {
    nw::Window window;  // declared first: the renderer's buffers go before the context
    nw::GlRenderer renderer;
    nw::RenderList list;
    bool ready = false;
    std::string error;

    Session() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            error = "no DISPLAY: run under xvfb-run";
            return;
        }
        nw::WindowOptions options;
        options.width = 64;
        options.height = 64;
        options.visible = false;
        options.vsync = false;
        options.gui = false;
        if (!window.open(options, error) || !renderer.init(error)) return;
        list.lines.items.resize(kLines);
        list.lineLooks.items.resize(kLines);
        list.lineLayers.items.assign(kLines, 0);
        for (std::size_t i = 0; i < kLines; ++i) {
            const float f = static_cast<float>(i);
            list.lines.items[i] = {{f, 0, 0}, {f, 1, 0}};
        }
        list.sprites.items.resize(kSprites);
        list.spriteColors.items.resize(kSprites);
        list.lines.markAllChanged();
        list.lineLooks.markAllChanged();
        list.lineLayers.markAllChanged();
        list.sprites.markAllChanged();
        list.spriteColors.markAllChanged();
        renderer.render(list, 64, 64);
        list.clearChanges();
        ready = true;
    }
};

Session& session() {
    static Session s;
    return s;
}

bool start(benchmark::State& state) {
    if (!session().ready) state.SkipWithError(session().error.c_str());
    return session().ready;
}

void BM_RenderUnchanged(benchmark::State& state) {
    if (!start(state)) return;
    Session& s = session();
    for (auto _ : state)
        s.renderer.render(s.list, 64, 64);
}
BENCHMARK(BM_RenderUnchanged);

// A pulse wave: a contiguous run of lines and sprites recoloured each frame.
void BM_RenderChangedRange(benchmark::State& state) {
    if (!start(state)) return;
    Session& s = session();
    const auto lines = static_cast<std::size_t>(state.range(0));
    const std::size_t sprites = lines / 10;
    std::size_t at = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines; ++i)
            s.list.lineLooks.items[at + i].colorA.r ^= 1;
        s.list.lineLooks.markChanged(at, lines);
        s.list.spriteColors.markChanged(at / 10, sprites);
        s.renderer.render(s.list, 64, 64);
        s.list.clearChanges();
        at = (at + lines) % (kLines - lines);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(lines * sizeof(nw::LineLook) + sprites * sizeof(nw::Rgba8)));
}
BENCHMARK(BM_RenderChangedRange)->Arg(1'000)->Arg(10'000)->Arg(100'000);

// A running network's trend lines: some 1,500 places change per frame in runs of a few lines,
// scattered over the first 100,000 lines. Arg 0 marks them as one range, as a list without spans
// would send them; arg 1 marks each line, and the renderer sends the spans alone.
void BM_RenderScatteredPlaces(benchmark::State& state) {
    if (!start(state)) return;
    Session& s = session();
    const bool spans = state.range(0) != 0;
    constexpr std::size_t kRuns = 200, kRunLength = 7, kStretch = 100'000;
    std::size_t frame = 0;
    for (auto _ : state) {
        const std::size_t shift = (frame++ % 16) * kRunLength;
        std::size_t first = kLines, end = 0;
        for (std::size_t r = 0; r < kRuns; ++r) {
            const std::size_t at = r * (kStretch / kRuns) + shift;
            for (std::size_t i = at; i < at + kRunLength; ++i) {
                s.list.lines.items[i].a.z += 1;
                if (spans) s.list.lines.markChanged(i, 1);
            }
            first = std::min(first, at);
            end = std::max(end, at + kRunLength);
        }
        if (!spans) s.list.lines.markChanged(first, end - first);
        s.renderer.render(s.list, 64, 64);
        s.list.clearChanges();
    }
    state.counters["sent"] = static_cast<double>(s.renderer.lastFrameStats().uploadedBytes);
}
BENCHMARK(BM_RenderScatteredPlaces)->Arg(0)->Arg(1);

// A running network whose synapse lines take their looks from the pulse's bytes: every line's
// look moves each frame, and what is sent is the pulse's four bytes per line, not a look.
void BM_RenderEveryPulseMoved(benchmark::State& state) {
    if (!start(state)) return;
    Session& s = session();
    constexpr std::uint8_t kSource = 1;
    const auto groups = static_cast<std::uint32_t>((kLines + nw::kLineStyleGroupSize - 1) /
                                                   nw::kLineStyleGroupSize);
    std::array<std::pair<nw::LineLookDecode, std::uint32_t>, nw::kMaxLookByteSources> layout{};
    layout[kSource] = {nw::LineLookDecode::Pulse, groups};
    nw::RenderList list = s.list;
    list.lookBytes.layOut(layout);
    for (std::size_t i = 0; i < kLines; ++i) {
        list.lines.items[i].lookSource = kSource;
        list.lineLooks.items[i] = nw::LineLook::keyed(static_cast<std::uint32_t>(i));
    }
    const std::size_t bytes = nw::lookGroupBytes(nw::LineLookDecode::Pulse);
    // The pulse's state, each group in a block of its own as the synapses keep them: the
    // renderer sends them from there, a group at a time.
    std::vector<std::vector<std::uint8_t>> pulse(groups, std::vector<std::uint8_t>(bytes));
    const std::uint64_t first = list.lookBytes.nextRevision();
    for (std::uint32_t g = 0; g < groups; ++g)
        list.lookBytes.setGroup(kSource, g, pulse[g].data(), first);
    s.renderer.render(list, 64, 64);
    list.clearChanges();
    for (auto _ : state) {
        // The pulse's own step is measured elsewhere; here each group moves a byte.
        const std::uint64_t revision = list.lookBytes.nextRevision();
        for (std::uint32_t g = 0; g < groups; ++g) {
            pulse[g][0] ^= 1;
            list.lookBytes.setGroup(kSource, g, pulse[g].data(), revision);
        }
        s.renderer.render(list, 64, 64);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(groups * bytes));
    state.counters["sent"] = static_cast<double>(s.renderer.lastFrameStats().uploadedBytes);
}
BENCHMARK(BM_RenderEveryPulseMoved)->Unit(benchmark::kMillisecond);

void BM_RenderEverythingChanged(benchmark::State& state) {
    if (!start(state)) return;
    Session& s = session();
    for (auto _ : state) {
        s.list.lines.markAllChanged();
        s.list.lineLooks.markAllChanged();
        s.list.lineLayers.markAllChanged();
        s.list.sprites.markAllChanged();
        s.list.spriteColors.markAllChanged();
        s.renderer.render(s.list, 64, 64);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(kLines * (sizeof(nw::LineItem) + sizeof(nw::LineLook) + 1) +
                                  kSprites * (sizeof(nw::SpriteItem) + sizeof(nw::Rgba8))));
}
BENCHMARK(BM_RenderEverythingChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
