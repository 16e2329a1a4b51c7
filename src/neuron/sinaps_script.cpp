#include "neuron/sinaps_script.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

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
    // The decode the line shader applies to copyLookBytes(), done on the CPU.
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
    // The planes the decode reads, as they lie in the block but for the bits between them.
    LineLookDecode lookDecode() const override { return LineLookDecode::Pulse; }
    void copyLookBytes(std::uint32_t group, std::uint8_t* out) const override {
        const SinapsScript::HotBlock& h =
            world().pool<SinapsScript>().hotBlock(group * kComponentBlockSize);
        constexpr std::size_t n = kComponentBlockSize;
        std::memcpy(out, h.BStart, n);
        std::memcpy(out + n, h.BEnd, n);
        std::memcpy(out + 2 * n, h.BA, n);
        std::memcpy(out + 3 * n, h.width, n);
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

const PulseLineStyle kPulseLineStyle;

// Sixteen synapses at a time. Every test and update of the pulse is done as a lane mask, so the
// step is the same for all of them; lanes whose synapse is not running keep what they had.
using Lanes = std::uint8_t __attribute__((vector_size(16)));

inline Lanes load(const std::uint8_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(std::uint8_t* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

// Comparisons give all-ones lanes where they hold.
template <class M>
inline Lanes lanes(M m) {
    return reinterpret_cast<Lanes>(m);
}

inline Lanes pick(Lanes m, Lanes a, Lanes b) {
    return (a & m) | (b & ~m);
}

// Returns the lanes whose look changed.
inline Lanes pulseLanes(SinapsScript::HotBlock& h, std::uint32_t at, const std::uint8_t* flags) {
    constexpr std::uint8_t kRunnable = kSlotRunnable;
    const Lanes run = lanes((load(flags) & kRunnable) == kRunnable);
    const Lanes bs0 = load(h.BStart + at), be0 = load(h.BEnd + at), ba0 = load(h.BA + at);
    const Lanes bits0 = load(h.bits + at), bh0 = load(h.width + at);
    const Lanes zero = {};

    // A transmission restarts the ramp at the source end and the fade.
    const Lanes go = lanes((bits0 & SinapsScript::kGoAction) != 0);
    Lanes up = lanes((bits0 & SinapsScript::kUp) != 0);
    const Lanes bs = bs0 & ~go;
    const Lanes ba = ba0 | go;
    const Lanes bh = pick(go, zero + kWidthPulse, bh0);
    // Halfway along, the ramp at the target end starts down from the middle.
    const Lanes middle = ~go & lanes(bs == 111);
    const Lanes be = pick(middle, zero + 111, be0);
    up = (up | middle) & ~lanes(be == 0);

    const Lanes nbs = bs - lanes(bs <= 221);
    const Lanes nbe = pick(up, be - 1, be - lanes(be <= 221));
    const Lanes fade = lanes(ba >= 110);
    const Lanes nba = ba + fade;
    const Lanes nbh = pick(fade, bh, zero + kWidthFaded);
    const Lanes nbits =
        (bits0 & static_cast<std::uint8_t>(~(SinapsScript::kUp | SinapsScript::kGoAction))) |
        (up & SinapsScript::kUp);

    store(h.BStart + at, pick(run, nbs, bs0));
    store(h.BEnd + at, pick(run, nbe, be0));
    store(h.BA + at, pick(run, nba, ba0));
    store(h.width + at, pick(run, nbh, bh0));
    store(h.bits + at, pick(run, nbits, bits0));
    return run & ((nbs ^ bs0) | (nbe ^ be0) | (nba ^ ba0) | (nbh ^ bh0));
}

}  // namespace

namespace {

// The pool of `w` that holds the synapse, or null.
ComponentPool<SinapsScript>* poolHolding(const World& w, const SinapsScript& s) {
    const std::uint32_t slot = s.key().slot;
    auto* pool = static_cast<ComponentPool<SinapsScript>*>(w.poolOf(componentType<SinapsScript>()));
    if (!pool || slot >= pool->capacity() || pool->item(slot) != &s) return nullptr;
    return pool;
}

}  // namespace

const World* SinapsScript::worldOf(const SinapsScript& s) {
    const World* current = World::hasCurrent() ? &World::current() : nullptr;
    if (current && poolHolding(*current, s)) [[likely]]
        return current;
    for (const World* w : World::all())
        if (w != current && poolHolding(*w, s)) return w;
    return nullptr;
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
    ++block.lookChanges;
    // The object is set by onCreate(), once the pool has given it.
    block.link[i].object = ObjectRef{};
    block.link[i].word = kNoTarget;
    if (copyFrom) {
        const HotBlock& from = copyFrom->hot();
        const std::uint32_t j = copyFrom->index();
        block.link[i].target = from.link[j].target;
        block.link[i].force = from.link[j].force;
        if (kindCode(from, j) == kOtherKind) block.link[i].word = from.link[j].word;
        block.BStart[i] = from.BStart[j];
        block.BEnd[i] = from.BEnd[j];
        block.BA[i] = from.BA[j];
        block.bits[i] = static_cast<std::uint8_t>(from.bits[j] & ~kNotFirst);
        block.width[i] = from.width[j];
        return;
    }
    block.link[i].target = ObjectRef{};
    block.link[i].force = 0;
    block.BStart[i] = 0;
    block.BEnd[i] = 0;
    block.BA[i] = 255;
    block.bits[i] = kUp;
    block.width[i] = kWidthAtRest;
}

void SinapsScript::onCreate() {
    HotBlock& h = hot();
    h.link[index()].object = gameObject();
    // A copy's line is the source's: its own is found again at start-up.
    h.bits[index()] &= static_cast<std::uint8_t>(~kHasLine);
    // The object's list does not hold this component yet: any synapse found on it came first,
    // and stays first, since components are never taken off a live object.
    if (const World* w = worldOf(*this); w && w->get<SinapsScript>(gameObject()))
        h.bits[index()] |= kNotFirst;
}

void SinapsScript::onDestroy() {
    hot().link[index()].object = ObjectRef{};
}

void SinapsScript::forgetTargets(HotBlock& h, std::uint32_t epoch) {
    for (std::uint32_t k = 0; k < HotBlock::N; ++k)
        if (kindCode(h, k) < kOtherKind) h.link[k].word = kNoTarget;
    h.targetEpoch = epoch;
}

void SinapsScript::TypeSinaps(std::int32_t value) {
    HotBlock& h = hot();
    const std::uint32_t k = index();
    const bool sends = value >= 0 && value < kOtherKind;
    const std::uint32_t code = sends ? static_cast<std::uint32_t>(value) : kOtherKind;
    h.bits[k] = static_cast<std::uint8_t>((h.bits[k] & ~kKindBits) | (code << kKindShift));
    h.link[k].word = sends ? kNoTarget : static_cast<std::uint32_t>(value);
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
    // The pulse creates nothing, so the flags stay where they are for the whole block.
    const std::uint8_t* flags = pool.flagData() + first;
    std::uint32_t at = 0;
    Lanes changed = {};
    for (; at + 16 <= count; at += 16)
        changed |= pulseLanes(block, at, flags + at);
    if (at < count) {
        // The last lanes of a pool that does not fill its block: lanes past the end are idle.
        std::uint8_t tail[16] = {};
        std::memcpy(tail, flags + at, count - at);
        changed |= pulseLanes(block, at, tail);
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &changed, sizeof halves);
    if (halves[0] | halves[1]) ++block.lookChanges;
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
