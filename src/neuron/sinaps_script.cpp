#include "neuron/sinaps_script.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "neuron/sinaps_pulse_internal.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

constexpr std::uint8_t kWidthAtRest = 60, kWidthPulse = 40, kWidthFaded = 20;

// The line's look, read from the pulse arrays when the line is drawn.
class PulseLineStyle final : public LineStyleSource {
  public:
    void lineStyle(std::uint32_t slot, LineStyle& style) const override {
        lineStyles(&slot, 1, &style);
    }
    // The decode the line shader applies to lookBytes(), done on the CPU.
    void lineStyles(const std::uint32_t* slots, std::uint32_t count,
                    LineStyle* styles) const override {
        ComponentPool<SinapsScript>& pool = world().pool<SinapsScript>();
        for (std::uint32_t k = 0; k < count; ++k) {
            const SinapsScript::HotBlock& h = pool.hotBlock(slots[k]);
            const std::uint32_t i = slots[k] & (kComponentBlockSize - 1);
            const LineLook look = pulseLook(h.BStart[i], h.BEnd[i], h.BA[i], h.width[i]);
            styles[k] = {look.colorA, look.colorB, look.widthA, look.widthB};
        }
    }
    // The planes the decode reads, as they lie in the block.
    LineLookDecode lookDecode() const override { return LineLookDecode::Pulse; }
    const std::uint8_t* lookBytes(std::uint32_t group) const override {
        return world().pool<SinapsScript>().hotBlock(group * kComponentBlockSize).BStart;
    }
    std::uint32_t styleGroupCount() const override {
        return (world().pool<SinapsScript>().capacity() + kComponentBlockSize - 1) /
               kComponentBlockSize;
    }
    std::uint32_t styleChanges(std::uint32_t group) const override {
        return world().pool<SinapsScript>().hotBlock(group * kComponentBlockSize).lookChanges;
    }
};
static_assert(kLineStyleGroupSize == kComponentBlockSize, "a group of keys is a hot block");
static_assert(sizeof(Rgba8) == 4 && offsetof(Rgba8, r) == 0 && offsetof(Rgba8, a) == 3 &&
              std::endian::native == std::endian::little);
static_assert(sizeof(LineStyle) == sizeof(LineLook) &&
              offsetof(LineStyle, endColor) == offsetof(LineLook, colorB) &&
              offsetof(LineStyle, startWidth) == offsetof(LineLook, widthA) &&
              offsetof(LineStyle, endWidth) == offsetof(LineLook, widthB));
static_assert(lookGroupBytes(LineLookDecode::Pulse) == 4 * kComponentBlockSize);
static_assert(offsetof(SinapsScript::HotBlock, BEnd) ==
                      offsetof(SinapsScript::HotBlock, BStart) + kComponentBlockSize &&
                  offsetof(SinapsScript::HotBlock, BA) ==
                      offsetof(SinapsScript::HotBlock, BStart) + 2 * kComponentBlockSize &&
                  offsetof(SinapsScript::HotBlock, width) ==
                      offsetof(SinapsScript::HotBlock, BStart) + 3 * kComponentBlockSize,
              "the look's planes lie in the order the shader decodes them");

const PulseLineStyle kPulseLineStyle;

// A group of synapses at a time, 16, 32 or 64 by the vectors the processor has. Every test and
// update of the pulse is done as a lane mask, so the step is the same for all of them; lanes
// whose synapse is not running keep what they had. The walk is short of instructions more than
// of memory, so the widest vectors pay: each width is compiled for the processors that have it
// and the walk picks one on first use (the generic code of a width the target lacks is far
// slower than the narrow one).
using Lanes16 = std::uint8_t __attribute__((vector_size(16)));
using Lanes32 = std::uint8_t __attribute__((vector_size(32)));
using Lanes64 = std::uint8_t __attribute__((vector_size(64)));

// The helpers below pass wide vectors by value. They are inlined into the walk of their width,
// compiled for processors that have such vectors, and never cross a call, so the note that the
// calling convention differs with and without AVX is moot. GCC gives the note at the end of the
// file, so it is turned off from here to the end.
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
[[gnu::always_inline]] inline V load(const std::uint8_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
[[gnu::always_inline]] inline void store(std::uint8_t* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// Comparisons give all-ones lanes where they hold.
template <class V, class M>
[[gnu::always_inline]] inline V lanes(M m) {
    return reinterpret_cast<V>(m);
}

template <class V>
[[gnu::always_inline]] inline V pick(V m, V a, V b) {
    return (a & m) | (b & ~m);
}

// Returns the lanes whose look changed.
template <class V>
[[gnu::always_inline]] inline V pulseLanes(SinapsScript::HotBlock& h, std::uint32_t at,
                                           const std::uint8_t* flags) {
    constexpr std::uint8_t kRunnable = kSlotRunnable;
    const V run = lanes<V>((load<V>(flags) & kRunnable) == kRunnable);
    const V bs0 = load<V>(h.BStart + at), be0 = load<V>(h.BEnd + at), ba0 = load<V>(h.BA + at);
    const V bits0 = load<V>(h.bits + at), bh0 = load<V>(h.width + at);
    const V zero = {};

    // A transmission restarts the ramp at the source end and the fade.
    const V go = lanes<V>((bits0 & SinapsScript::kGoAction) != 0);
    V up = lanes<V>((bits0 & SinapsScript::kUp) != 0);
    const V bs = bs0 & ~go;
    const V ba = ba0 | go;
    const V bh = pick(go, zero + kWidthPulse, bh0);
    // Halfway along, the ramp at the target end starts down from the middle.
    const V middle = ~go & lanes<V>(bs == 111);
    const V be = pick(middle, zero + 111, be0);
    up = (up | middle) & ~lanes<V>(be == 0);

    const V nbs = bs - lanes<V>(bs <= 221);
    const V nbe = pick(up, be - 1, be - lanes<V>(be <= 221));
    const V fade = lanes<V>(ba >= 110);
    const V nba = ba + fade;
    const V nbh = pick(fade, bh, zero + kWidthFaded);
    const V nbits =
        (bits0 & static_cast<std::uint8_t>(~(SinapsScript::kUp | SinapsScript::kGoAction))) |
        (up & SinapsScript::kUp);

    store(h.BStart + at, pick(run, nbs, bs0));
    store(h.BEnd + at, pick(run, nbe, be0));
    store(h.BA + at, pick(run, nba, ba0));
    store(h.width + at, pick(run, nbh, bh0));
    store(h.bits + at, pick(run, nbits, bits0));
    return run & ((nbs ^ bs0) | (nbe ^ be0) | (nba ^ ba0) | (nbh ^ bh0));
}

// The pulse of the first `count` synapses of the block; whether any look changed.
template <class V>
[[gnu::always_inline]] inline bool pulseBlock(SinapsScript::HotBlock& block,
                                              const std::uint8_t* flags, std::uint32_t count) {
    constexpr std::uint32_t kWidth = sizeof(V);
    static_assert(SinapsScript::HotBlock::N % kWidth == 0, "a block is whole groups of lanes");
    std::uint32_t at = 0;
    V changed = {};
    for (; at + kWidth <= count; at += kWidth)
        changed |= pulseLanes<V>(block, at, flags + at);
    if (at < count) {
        // The last lanes of a pool that does not fill its block: lanes past the end are idle.
        std::uint8_t tail[kWidth] = {};
        std::memcpy(tail, flags + at, count - at);
        changed |= pulseLanes<V>(block, at, tail);
    }
    std::uint64_t words[kWidth / 8];
    std::memcpy(words, &changed, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words)
        any |= word;
    return any != 0;
}

using PulseWalk = bool (*)(SinapsScript::HotBlock&, const std::uint8_t*, std::uint32_t);

bool pulseBlock16(SinapsScript::HotBlock& block, const std::uint8_t* flags, std::uint32_t count) {
    return pulseBlock<Lanes16>(block, flags, count);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NW_WIDE_PULSE 1
[[gnu::target("avx2")]] bool pulseBlock32(SinapsScript::HotBlock& block, const std::uint8_t* flags,
                                          std::uint32_t count) {
    return pulseBlock<Lanes32>(block, flags, count);
}

[[gnu::target("avx2,avx512f,avx512bw")]] bool pulseBlock64(SinapsScript::HotBlock& block,
                                                           const std::uint8_t* flags,
                                                           std::uint32_t count) {
    return pulseBlock<Lanes64>(block, flags, count);
}

PulseWalk choosePulseWalk() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return pulseBlock64;
    if (__builtin_cpu_supports("avx2")) return pulseBlock32;
    return pulseBlock16;
}
#else
PulseWalk choosePulseWalk() {
    return pulseBlock16;
}
#endif

}  // namespace

bool detail::pulseWidthSupported(unsigned lanes) {
#ifdef NW_WIDE_PULSE
    __builtin_cpu_init();
    if (lanes == 64) return __builtin_cpu_supports("avx512bw");
    if (lanes == 32) return __builtin_cpu_supports("avx2");
#endif
    return lanes == 16;
}

bool detail::pulseBlockAtWidth(SinapsScript::HotBlock& block, const std::uint8_t* flags,
                               std::uint32_t count, unsigned lanes) {
    if (!pulseWidthSupported(lanes)) std::abort();
#ifdef NW_WIDE_PULSE
    if (lanes == 64) return pulseBlock64(block, flags, count);
    if (lanes == 32) return pulseBlock32(block, flags, count);
#endif
    return pulseBlock16(block, flags, count);
}

namespace {

// The pool of `w` that holds the synapse, or null.
ComponentPool<SinapsScript>* poolHolding(const World& w, const SinapsScript& s) {
    const std::uint32_t slot = s.key().slot;
    auto* pool = static_cast<ComponentPool<SinapsScript>*>(w.poolOf(componentType<SinapsScript>()));
    if (!pool || slot >= pool->capacity() || pool->item(slot) != &s) return nullptr;
    return pool;
}

// The world and the pool that hold the synapse, both null outside every world.
struct Home {
    const World* world = nullptr;
    ComponentPool<SinapsScript>* pool = nullptr;
};
// For a tool that builds in a world of its own while another is current.
[[gnu::cold, gnu::noinline]] Home homeElsewhere(const SinapsScript& s, const World* current) {
    for (const World* w : World::all())
        if (w != current)
            if (ComponentPool<SinapsScript>* pool = poolHolding(*w, s)) return {w, pool};
    return {};
}
Home homeOf(const SinapsScript& s) {
    const World* current = World::hasCurrent() ? &World::current() : nullptr;
    if (current)
        if (ComponentPool<SinapsScript>* pool = poolHolding(*current, s)) [[likely]]
            return {current, pool};
    return homeElsewhere(s, current);
}

}  // namespace

const World* SinapsScript::worldOf(const SinapsScript& s) {
    return homeOf(s).world;
}

SinapsScript::HotBlock& SinapsScript::hot() const {
    if (World::hasCurrent())
        if (ComponentPool<SinapsScript>* pool = poolHolding(World::current(), *this)) [[likely]]
            return pool->hotBlock(key().slot);
    // Every synapse lives in a pool of some world: one outside them has no fields to read.
    const World* w = worldOf(*this);
    if (!w) std::abort();
    return poolHolding(*w, *this)->hotBlock(key().slot);
}

void SinapsScript::bindHot(HotBlock& block, std::uint32_t i, const SinapsScript* copyFrom) {
    if (copyFrom) {
        bindHotCopy(block, i, copyFrom->hot(), copyFrom->index());
        return;
    }
    startEntry(block, i);
    block.target[i] = ObjectRef{};
    block.link[i].force = 0;
    block.BStart[i] = 0;
    block.BEnd[i] = 0;
    block.BA[i] = 255;
    block.bits[i] = kUp;
    block.width[i] = kWidthAtRest;
}

void SinapsScript::bindHotCopy(HotBlock& block, std::uint32_t i, const HotBlock& from,
                               std::uint32_t j) {
    startEntry(block, i);
    block.target[i] = from.target[j];
    block.link[i].force = from.link[j].force;
    if (kindCode(from, j) == kOtherKind) block.link[i].word = from.link[j].word;
    block.BStart[i] = from.BStart[j];
    block.BEnd[i] = from.BEnd[j];
    block.BA[i] = from.BA[j];
    block.bits[i] = static_cast<std::uint8_t>(from.bits[j] & ~kNotFirst);
    block.width[i] = from.width[j];
}

void SinapsScript::startEntry(HotBlock& block, std::uint32_t i) {
    // Synapses made in a row take the entries one after another, in a block a large network
    // has long pushed out of the caches: the link about four lines on is asked for now.
    constexpr std::uint32_t kLinksAhead = 4 * 64 / sizeof(HotBlock::Link) + 1;
    if (i + kLinksAhead < HotBlock::N) __builtin_prefetch(&block.link[i + kLinksAhead], 1);
    ++block.lookChanges;
    // The object is set by onCreate(), once the pool has given it.
    block.link[i].object = ObjectRef{};
    block.link[i].word = kNoTarget;
}

void SinapsScript::onCreate() {
    // The world, the block and the object are found once: a generator makes tens of thousands.
    const Home home = homeOf(*this);
    if (!home.world) std::abort();
    HotBlock& h = home.pool->hotBlock(key().slot);
    // The object its owner entry names, not simply the one in its record's slot: an earlier
    // component of a clone may have destroyed the object already, and the slot's generation
    // then belongs to whichever object takes the slot next.
    const World* w = home.world;
    const ObjectRef self = w->ownerOf(*this);
    h.link[index()].object = self;
    // A copy's line is the source's: its own is found again at start-up.
    h.bits[index()] &= static_cast<std::uint8_t>(~kHasLine);
    // The object's list does not hold this component yet: any synapse found on it came first,
    // and stays first, since components are never taken off a live object.
    if (w->get<SinapsScript>(self)) h.bits[index()] |= kNotFirst;
}

void SinapsScript::onDestroy() {
    hot().link[index()].object = ObjectRef{};
}

void SinapsScript::forgetTargets(HotBlock& h, std::uint32_t epoch) {
    for (std::uint32_t k = 0; k < HotBlock::N; ++k)
        if (kindCode(h, k) < kOtherKind) h.link[k].word = kNoTarget;
    h.targetEpoch = epoch;
}

void SinapsScript::setKind(HotBlock& h, std::uint32_t k, std::int32_t value) {
    const bool sends = value >= 0 && value < kOtherKind;
    const std::uint32_t code = sends ? static_cast<std::uint32_t>(value) : kOtherKind;
    h.bits[k] = static_cast<std::uint8_t>((h.bits[k] & ~kKindBits) | (code << kKindShift));
    // A kind that sends has its target's slot found again; any other keeps its value here.
    h.link[k].word = sends ? kNoTarget : static_cast<std::uint32_t>(value);
}

void SinapsScript::TypeSinaps(std::int32_t value) {
    setKind(hot(), index(), value);
}

void SinapsScript::setLink(ObjectRef target, std::int32_t kind, float force) {
    HotBlock& h = hot();
    const std::uint32_t k = index();
    h.target[k] = target;
    setKind(h, k, kind);
    h.link[k].force = force;
}

void SinapsScript::BH(float value) {
    const float hundredths = std::round(value * 100.0f);
    HotBlock& h = hot();
    h.width[index()] = static_cast<std::uint8_t>(hundredths < 0     ? 0
                                                 : hundredths > 255 ? 255
                                                                    : hundredths);
    ++h.lookChanges;
}

void SinapsScript::physicsStepBlock(HotBlock& block, const PoolBase& pool, std::uint32_t first,
                                    std::uint32_t count) {
    static const PulseWalk walk = choosePulseWalk();
    // The pulse creates nothing, so the flags stay where they are for the whole block.
    if (walk(block, pool.flagData() + first, count)) ++block.lookChanges;
}

void SinapsScript::start() {
    LineRenderer* line = get<LineRenderer>();
    setBit(kHasLine, line != nullptr);
    if (!line) return;
    line->setPoint(0, gameObject().position());
    if (const ObjectRef target = NeironTarget()) line->setPoint(1, target.position());
    showPulse();
}

void SinapsScript::showPulse() {
    // Before start-up the line is not drawn yet: start() shows the pulse when it is.
    if (!(hot().bits[index()] & kHasLine)) return;
    // The line renderer lives and dies with the synapse on its object.
    LineRenderer* line = get<LineRenderer>();
    if (!line) return;
    static const std::uint8_t source = lineStyleSourceId(kPulseLineStyle);
    line->setStyleSource(source, key().slot);
    line->setSourced(LineRenderer::kSourcedColors | LineRenderer::kSourcedWidths);
}

}  // namespace nw
