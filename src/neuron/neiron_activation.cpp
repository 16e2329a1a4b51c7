// The activation cycle of a neuron: its properties, the messages that excite it, the firing tests
// and damping of every physics step, the transmission along its synapses and the timed routines
// of each kind's response.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

const MessageId kActiveNeiron("ActiveNeiron");
const MessageId kAddSummator("AddSummator");
const MessageId kAddTActual("AddTActual");
const MessageId kStopNeiron("StopNeiron");
const MessageId kPlasticSetTime("plasticSetTime");

const Atom kStartSummator("StartSummator");
const Atom kStartModule("StartModule");
const Atom kStartAssociative("StartAssociative");
const Atom kStartWhite("StartWhite");
const Atom kPositiveRepolarization("PositiveRepolarization");
const Atom kNegativeRepolarization("NegativeRepolarization");
const Atom kRepolarizationTime("repolarizationTime");
const Atom kEvaluationTime("EvaluationTime");
const Atom kAdaptationVoid("AdaptationVoid");

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};

constexpr Rgba8 kKindColors[4] = {
    {255, 255, 0, 255},    // summator: yellow
    {0, 255, 0, 255},      // module: green
    {0, 255, 255, 255},    // associative: cyan
    {255, 255, 255, 255},  // white
};

constexpr int kCurveSamples = 16;

// Moves a value toward zero by `d`, snapping it to zero once it is within `d`. The three tests
// run in this order on purpose: it is what a negative `d` does as well. Written as selects, since
// the physics step runs it twice for every neuron and the outcomes do not follow a pattern.
inline float damp(float value, float d) {
    float a = std::fabs(value) <= d ? 0.0f : value;
    a = a > d ? a - d : a;
    return a < -d ? a + d : a;
}

// The same, four values at a time.
using Floats4 = float __attribute__((vector_size(16)));
using Lanes4 = std::int32_t __attribute__((vector_size(16)));

inline Floats4 dampLanes(Floats4 value, Floats4 d) {
    const Floats4 zero = {};
    const Floats4 magnitude =
        reinterpret_cast<Floats4>(reinterpret_cast<Lanes4>(value) & 0x7fffffff);
    Floats4 a = magnitude <= d ? zero : value;
    a = a > d ? a - d : a;
    return a < -d ? a + d : a;
}

// Sample i of an area's charge curve; a neuron without an area plays a curve of zeros, so its
// routine still runs its course and ends.
inline float curveSample(const AreaScript* area, bool positive, int i) {
    if (!area) return 0;
    return positive ? area->Spike1[static_cast<std::size_t>(i)]
                    : area->Spike2[static_cast<std::size_t>(i)];
}

}  // namespace

Rgba8 neironKindColor(int kind) {
    return kind >= 0 && kind < 4 ? kKindColors[kind] : Rgba8{};
}

// --- properties
// -----------------------------------------------------------------------------------

void NeironScript::TypeIndexNeiron(int value) {
    if (value < 0 || value > 3) return;
    hot().n[index()].kind = static_cast<std::uint8_t>(value);
    paint(kKindColors[value]);
}

void NeironScript::ActionN(bool value) {
    _ActionN = value;
    // A neuron whose area is gone changes neither; one whose area object has no area component
    // still shows or hides its line. The area is found first, which asks whether it lives.
    AreaScript* area = areaScript();
    if (!area && !Area) return;
    // The trend line lies apart from the neuron, and a response reaches it for long: it is only
    // written, its flag stored without a read and its mark set where its slot says, so that
    // nothing waits for its fetch. The area makes its list's edits later, several together.
    if (LineRenderer* trend = trendLine())
        trend->setLineEnabled(value, world().pool<LineRenderer>().hotBlock(trendSlot_),
                              trendSlot_ & (kComponentBlockSize - 1));
    if (!area) return;
    if (value)
        area->addActive(gameObject(), this);
    else
        area->removeActive(gameObject());
}

void NeironScript::bindHot(HotBlock& block, std::uint32_t i, const NeironScript* copyFrom) {
    hot_ = &block;
    block.owner[i] = this;
    // A copy starts with the source's values, a new neuron with the record's initial ones.
    block.n[i] =
        copyFrom ? copyFrom->hot().n[copyFrom->index()] : Hot{0, 30, 1, 1, -5, 0, 1, 0, false};
    block.charge[i] = copyFrom ? copyFrom->Charge() : 0;
}

void NeironScript::onCreate() {
    sprite_ = nullptr;
    trendLine_ = nullptr;
    areaObject_ = {};
    area_ = nullptr;
    // A copy's synapses are the source's: its own, if it gets any, lie elsewhere.
    firstSinaps_ = kNoSlot;
    sinapsJumps_ = {};
    sinapsJumped_ = false;
}

SpriteRenderer* NeironScript::sprite() const {
    if (!sprite_) sprite_ = get<SpriteRenderer>();
    return sprite_;
}

LineRenderer* NeironScript::trendLine() const {
    if (!trendLine_) {
        trendLine_ = get<LineRenderer>();
        if (trendLine_) trendSlot_ = trendLine_->key().slot;
    }
    return trendLine_;
}

AreaScript* NeironScript::areaScript() const {
    if (!world().exists(Area)) return nullptr;
    // Components are never taken off a live object, so the pointer holds while the object
    // named by the same reference lives.
    if (Area != areaObject_ || !area_) {
        areaObject_ = Area;
        area_ = Area.get<AreaScript>();
    }
    return area_;
}

void NeironScript::paint(Rgba8 color) const {
    if (SpriteRenderer* s = sprite()) s->color = color;
}

// --- named messages
// -------------------------------------------------------------------------------

void NeironScript::registerMessages(MessageTable<NeironScript>& t) {
    t.template on<&NeironScript::ActiveNeiron>(kActiveNeiron);
    t.template on<&NeironScript::AddSummator, &addSummatorSlot>(kAddSummator);
    t.template on<&NeironScript::AddTActual, &addTActualSlot>(kAddTActual);
    t.template on<&NeironScript::StopNeiron>(kStopNeiron);
    t.template on<&NeironScript::plasticSetTime>(kPlasticSetTime);
}

// A sum or a threshold is all these two messages change, and it lies in the dense arrays: a
// delivery by message need not fetch the component to find them.
void NeironScript::addSummatorSlot(PoolBase& pool, std::uint32_t slot, const MessageArg& a) {
    if (a.kind != MessageArg::Kind::Float) return;
    addSummatorAt(static_cast<ComponentPool<NeironScript>&>(pool).hotBlock(slot), slot, a.f);
}

void NeironScript::addTActualSlot(PoolBase& pool, std::uint32_t slot, const MessageArg& a) {
    if (a.kind != MessageArg::Kind::Float) return;
    addTActualAt(static_cast<ComponentPool<NeironScript>&>(pool).hotBlock(slot), slot, a.f);
}

void NeironScript::ActiveNeiron() {
    if (IgnoreInput()) return;
    switch (TypeIndexNeiron()) {
        case 0:
            startRoutine(kStartSummator, StartSummator());
            break;
        case 1:
            startRoutine(kStartModule, StartModule());
            break;
        case 2:
            startRoutine(kStartAssociative, StartAssociative());
            break;
        case 3:
            startRoutine(kStartWhite, StartWhite());
            break;
        default:
            break;
    }
}

void NeironScript::addSummatorAt(HotBlock& h, std::uint32_t slot, float value) {
    const std::uint32_t i = slot & (kComponentBlockSize - 1);
    float a = h.n[i].Adder + value;
    if (a > h.n[i].MaxAdder) a = h.n[i].MaxAdder;
    if (a < -h.n[i].MaxAdder) a = -h.n[i].MaxAdder;
    h.n[i].Adder = a;
}

void NeironScript::addTActualAt(HotBlock& h, std::uint32_t slot, float value) {
    const std::uint32_t i = slot & (kComponentBlockSize - 1);
    h.n[i].bonusThreshold += value;
    if (h.n[i].thresholdTop + h.n[i].bonusThreshold < 0)
        h.n[i].bonusThreshold = 0.0001f - h.n[i].thresholdTop;
}

void NeironScript::AddSummator(float value) {
    addSummatorAt(hot(), key().slot, value);
}

void NeironScript::AddTActual(float value) {
    addTActualAt(hot(), key().slot, value);
}

void NeironScript::StopNeiron() {
    stopAllRoutines();
}

// --- physics step
// ---------------------------------------------------------------------------------

void NeironScript::respondToSum() {
    // Kinds 1 to 3 fire above the shifted threshold, with the recurrence count and the end of
    // any adaptation; the summator uses the bare threshold and counts nothing.
    auto fires = [this]() {
        if (!(Adder() > thresholdTop() + bonusThreshold())) return false;
        if (TimeEvaluationBool) {
            ++LimitEvaluationInt;
            stopRoutines(kEvaluationTime);
            TimeEvaluationBool = false;
        } else {
            LimitEvaluationInt = 0;
        }
        if (LimitEvaluationInt > LimitRecurrence && bonusThreshold() == 0)
            thresholdTop() += thresholdTopUp;
        stopRoutines(kAdaptationVoid);
        return true;
    };
    // The lower-threshold test runs even when a response has just started: starting a routine
    // leaves the sum as it was.
    switch (TypeIndexNeiron()) {
        case 0:
            if (Adder() > thresholdTop()) startRoutine(kStartSummator, StartSummator());
            break;
        case 1:
            if (fires()) startRoutine(kStartModule, StartModule());
            if (Adder() < thresholdDown() && Area)
                startRoutine(kRepolarizationTime, repolarizationTime());
            break;
        case 2:
            if (fires()) startRoutine(kStartAssociative, StartAssociative());
            if (Adder() < thresholdDown())
                startRoutine(kNegativeRepolarization, NegativeRepolarization());
            break;
        case 3:
            if (fires()) startRoutine(kStartWhite, StartWhite());
            if (Adder() < thresholdDown())
                startRoutine(kNegativeRepolarization, NegativeRepolarization());
            break;
        default:
            break;
    }
}

void NeironScript::physicsStepBlock(HotBlock& h, const PoolBase& pool, std::uint32_t first,
                                    std::uint32_t count) {
    // Most neurons sit between their thresholds, and only a sum past one of them needs the
    // component (the same comparisons are made again there). One pass over the block tests
    // every neuron and damps at once each one that needs no answer, while its entry is at
    // hand; the few that do are answered afterwards in slot order with their components
    // fetched ahead, each damped after its answer. A response reads and writes no other
    // neuron's sum or shift, so this is the order of a walk that damps each neuron right after
    // its own tests.
    std::uint16_t crossed[HotBlock::N];
    std::uint32_t found = 0;
    const std::uint8_t* flags = pool.flagData() + first;
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Four entries, as the two halves of each, turned into one lane per neuron and field.
        Hot* e = h.n + i;
        Floats4 lo[4], hi[4];
        for (int k = 0; k < 4; ++k) {
            std::memcpy(&lo[k], &e[k].Adder, sizeof lo[k]);
            std::memcpy(&hi[k], &e[k].thresholdDown, sizeof hi[k]);
        }
        static_assert(offsetof(Hot, Adder) == 0 && offsetof(Hot, DampferAdder) == 8 &&
                      offsetof(Hot, thresholdTop) == 12 && offsetof(Hot, thresholdDown) == 16 &&
                      offsetof(Hot, bonusThreshold) == 20 &&
                      offsetof(Hot, DempferBonusThreshold) == 24 && offsetof(Hot, kind) == 28 &&
                      offsetof(Hot, IgnoreInput) == 29);
        const Floats4 lo01a = __builtin_shufflevector(lo[0], lo[1], 0, 4, 1, 5);
        const Floats4 lo01b = __builtin_shufflevector(lo[0], lo[1], 2, 6, 3, 7);
        const Floats4 lo23a = __builtin_shufflevector(lo[2], lo[3], 0, 4, 1, 5);
        const Floats4 lo23b = __builtin_shufflevector(lo[2], lo[3], 2, 6, 3, 7);
        const Floats4 hi01a = __builtin_shufflevector(hi[0], hi[1], 0, 4, 1, 5);
        const Floats4 hi01b = __builtin_shufflevector(hi[0], hi[1], 2, 6, 3, 7);
        const Floats4 hi23a = __builtin_shufflevector(hi[2], hi[3], 0, 4, 1, 5);
        const Floats4 hi23b = __builtin_shufflevector(hi[2], hi[3], 2, 6, 3, 7);
        const Floats4 adder = __builtin_shufflevector(lo01a, lo23a, 0, 1, 4, 5);
        const Floats4 dAdder = __builtin_shufflevector(lo01b, lo23b, 0, 1, 4, 5);
        const Floats4 top = __builtin_shufflevector(lo01b, lo23b, 2, 3, 6, 7);
        const Floats4 down = __builtin_shufflevector(hi01a, hi23a, 0, 1, 4, 5);
        const Floats4 bonus = __builtin_shufflevector(hi01a, hi23a, 2, 3, 6, 7);
        const Floats4 dBonus = __builtin_shufflevector(hi01b, hi23b, 0, 1, 4, 5);
        const Lanes4 tail =
            reinterpret_cast<Lanes4>(__builtin_shufflevector(hi01b, hi23b, 2, 3, 6, 7));
        const Lanes4 kind = tail & 0xff;
        const Lanes4 ignore = (tail >> 8) & 0xff;

        const Lanes4 summator = kind == 0;
        const Lanes4 above = adder > (summator ? top : top + bonus);
        const Lanes4 below = ~summator & (adder < down);
        constexpr std::int32_t kRunnable = kSlotRunnable;
        const Lanes4 run =
            (Lanes4{flags[i], flags[i + 1], flags[i + 2], flags[i + 3]} & kRunnable) == kRunnable;
        const Lanes4 answer = run & (kind <= 3) & (above | below) & (ignore == 0);
        // Damped now: every runnable neuron that needs no answer.
        const Lanes4 dampNow = run & ~answer;
        const Floats4 newAdder = dampNow ? dampLanes(adder, dAdder) : adder;
        const Floats4 newBonus = dampNow ? dampLanes(bonus, dBonus) : bonus;
        for (int k = 0; k < 4; ++k) {
            e[k].Adder = newAdder[k];
            e[k].bonusThreshold = newBonus[k];
            crossed[found] = static_cast<std::uint16_t>(i + k);
            found += static_cast<std::uint32_t>(answer[k]) & 1;
        }
    }
    for (; i < count; ++i) {
        const float a = h.n[i].Adder;
        const float top = h.n[i].thresholdTop;
        const std::uint32_t kind = static_cast<std::uint32_t>(h.n[i].kind);
        const bool summator = kind == 0;
        const bool above = a > (summator ? top : top + h.n[i].bonusThreshold);
        const bool below = !summator && a < h.n[i].thresholdDown;
        if ((flags[i] & kSlotRunnable) != kSlotRunnable) continue;
        if (kind <= 3 && (above || below) && !h.n[i].IgnoreInput) {
            crossed[found++] = static_cast<std::uint16_t>(i);
            continue;
        }
        h.n[i].Adder = damp(a, h.n[i].DampferAdder);
        h.n[i].bonusThreshold = damp(h.n[i].bonusThreshold, h.n[i].DempferBonusThreshold);
    }
    if (found == 0) return;
    // A response starts or stops routines: besides the neuron itself, the scheduler's entry
    // for its object and then that object's block of routines are asked for ahead, each step
    // of the chain a few neurons after the one before has come in.
    // The response itself paints the sprite, shows or hides the trend line and lists the
    // neuron in its area at its position: those are asked for with the scheduler's entry.
    World& w = World::current();
    const RoutineScheduler& routines = w.routines();
    // The components are found through the block's owners, whose entries for these few
    // neurons lie in lines of their own: those are asked for first, furthest ahead.
    constexpr std::uint32_t kOwnerAhead = 20, kAhead = 12, kEntryAhead = 8, kBlockAhead = 4,
                            kListAhead = 3;
    static_assert(kListAhead < kBlockAhead);
    // A response reads the component's first two lines' worth (the pointers to its sprite and
    // trend line, asked for below, lie in the second), which may straddle three lines.
    const auto askComponent = [&](std::uint32_t k) {
        const char* c = reinterpret_cast<const char*>(h.owner[crossed[k]]);
        __builtin_prefetch(c);
        __builtin_prefetch(c + 64);
        __builtin_prefetch(c + 127);
    };
    for (std::uint32_t k = 0; k < found && k < kOwnerAhead; ++k)
        __builtin_prefetch(&h.owner[crossed[k]]);
    for (std::uint32_t k = 0; k < found && k < kAhead; ++k)
        askComponent(k);
    for (std::uint32_t k = 0; k < found; ++k) {
        if (k + kOwnerAhead < found) __builtin_prefetch(&h.owner[crossed[k + kOwnerAhead]]);
        if (k + kAhead < found) askComponent(k + kAhead);
        if (k + kEntryAhead < found) {
            const NeironScript* soon = h.owner[crossed[k + kEntryAhead]];
            routines.prefetchObject(soon->objectSlot());
            w.prefetchRecord(soon->objectSlot());
            if (soon->sprite_) __builtin_prefetch(soon->sprite_, 1);
            if (soon->trendLine_) __builtin_prefetch(soon->trendLine_, 1);
        }
        // Every answer starts a routine, which links the object's newest one back to it; a
        // neuron that fires stops its adaptations, and its evaluations while they run: they
        // lie down its list of routines, asked for a record further each neuron nearer.
        if (k + kBlockAhead < found)
            routines.prefetchObjectBlock(h.owner[crossed[k + kBlockAhead]]->objectSlot());
        for (std::uint32_t d = 0; d < kListAhead; ++d)
            if (k + kBlockAhead - 1 - d < found)
                routines.prefetchRoutineAt(h.owner[crossed[k + kBlockAhead - 1 - d]]->objectSlot(),
                                           d);
        const std::uint32_t j = crossed[k];
        // Responses make no components, but a walk must not trust what it cannot see: the
        // flags are read again, where they are now. The neuron is damped right after its
        // answer, while its entry is at hand: no other neuron's answer reads it.
        if ((pool.flagData()[first + j] & kSlotRunnable) != kSlotRunnable) continue;
        h.owner[j]->respondToSum();
        if ((pool.flagData()[first + j] & kSlotRunnable) != kSlotRunnable) continue;
        h.n[j].Adder = damp(h.n[j].Adder, h.n[j].DampferAdder);
        h.n[j].bonusThreshold = damp(h.n[j].bonusThreshold, h.n[j].DempferBonusThreshold);
    }
}

// --- transmission
// ---------------------------------------------------------------------------------

std::uint32_t NeironScript::sinapsSlot(World& w, std::size_t i, std::uint32_t guess) {
    const ObjectRef ref = hitSinaps[i];
    ComponentPool<SinapsScript>& pool = w.pool<SinapsScript>();
    if (guess < pool.capacity() && ref.generation() != 0) {
        // A live synapse's entry names its object, and a slot is taken again only after its
        // component was destroyed: an entry naming the listed object is its synapse, and the
        // one a look-up finds unless the object had a synapse component before it.
        const SinapsScript::HotBlock& h = pool.hotBlock(guess);
        const std::uint32_t k = guess & (kComponentBlockSize - 1);
        if (h.link[k].object == ref && !(h.bits[k] & SinapsScript::kNotFirst)) [[likely]]
            return guess;
    }
    const SinapsScript* s = w.get<SinapsScript>(ref);
    if (!s) return kNoSlot;
    const std::uint32_t slot = s->key().slot;
    // Kept for the next walk: the first at its own place, any other where the slot after the
    // one before would have been a wrong guess.
    if (i == 0) {
        firstSinaps_ = slot;
    } else {
        if (sinapsJumps_.size() < hitSinaps.size()) sinapsJumps_.resize(hitSinaps.size(), kNoSlot);
        sinapsJumps_[i] = slot;
        sinapsJumped_ = true;
    }
    return slot;
}

std::uint32_t NeironScript::directTarget(World& w, SinapsScript::HotBlock& s, std::uint32_t k) {
    // Resolved while live and active and the only handler, it still is unless the world's
    // counts moved since.
    std::uint32_t& cached =
        SinapsScript::targetSlot(s, k, w.componentsLostCount() + w.componentsAddedCount());
    if (cached != SinapsScript::kNoTarget) return cached;
    const World::Record* r = w.record(s.target[k]);
    if (!r || !r->activeInHierarchy) return kNoSlot;
    const ComponentType neuronType = componentType<NeironScript>();
    NeironScript* handler = nullptr;
    for (const World::Record::Entry& e : r->components) {
        PoolBase* p = w.poolOf(e.type);
        if (!p || !p->messages || !(p->flags(e.slot) & kSlotLive)) continue;
        const bool handles = p->messages->find(kAddSummator) || p->messages->find(kAddTActual) ||
                             p->messages->find(kActiveNeiron);
        if (!handles) continue;
        // Another handler of these names (a second neuron component, a script's listener)
        // must hear every delivery too: leave those targets to the world.
        if (e.type != neuronType || handler) return kNoSlot;
        handler = static_cast<NeironScript*>(p->at(e.slot));
    }
    if (!handler) return kNoSlot;
    constexpr std::uint8_t kLiveActive = kSlotLive | kSlotActive;
    if ((w.pool<NeironScript>().flags(handler->key().slot) & kLiveActive) != kLiveActive)
        return kNoSlot;
    cached = handler->key().slot;
    return cached;
}

void NeironScript::askTransfer(World& w, int round) const {
    ComponentPool<NeironScript>& neurons = w.pool<NeironScript>();
    ComponentPool<SinapsScript>& sinapses = w.pool<SinapsScript>();
    constexpr std::uint32_t kMask = kComponentBlockSize - 1;
    const std::size_t count = hitSinaps.size();
    const std::uint32_t capacity = sinapses.capacity();
    std::uint32_t guess = kNoSlot;
    if (round == 0) {
        const char* list = reinterpret_cast<const char*>(hitSinaps.data());
        for (std::size_t at = 0; at < count * sizeof(ObjectRef); at += 64)
            __builtin_prefetch(list + at);
        for (std::size_t i = 0; i < count; ++i) {
            guess = guessSinaps(i, guess);
            if (guess >= capacity) continue;
            SinapsScript::HotBlock& h = sinapses.hotBlock(guess);
            const std::uint32_t k = guess & kMask;
            __builtin_prefetch(&h.link[k]);
            __builtin_prefetch(&h.bits[k], 1);
        }
        return;
    }
    const std::uint32_t epoch = w.componentsLostCount() + w.componentsAddedCount();
    for (std::size_t i = 0; i < count; ++i) {
        guess = guessSinaps(i, guess);
        if (guess >= capacity) continue;
        const SinapsScript::HotBlock& h = sinapses.hotBlock(guess);
        const std::uint32_t k = guess & kMask;
        if (h.targetEpoch != epoch || SinapsScript::kindCode(h, k) == SinapsScript::kOtherKind)
            continue;
        if (const std::uint32_t t = h.link[k].word; t < neurons.capacity()) {
            HotBlock& target = neurons.hotBlock(t);
            __builtin_prefetch(&target.n[t & kMask], 1);
            // A kind C delivery calls the target's component, found through its owner entry,
            // and the response it starts reads the target's flags and the component's first
            // lines, which lie where the pool's arithmetic says: they are asked for now, not
            // after the owner entry has come (the transmission asks for what they lead to).
            if (SinapsScript::kindCode(h, k) == 2) {
                __builtin_prefetch(&target.owner[t & kMask]);
                __builtin_prefetch(neurons.flagData() + t);
                const char* c = static_cast<const char*>(neurons.element(t));
                __builtin_prefetch(c);
                __builtin_prefetch(c + 64);
                __builtin_prefetch(c + 127);
            }
        }
    }
}

void NeironScript::ExcitationTransfer() {
    World& w = world();
    // The synapse list, the synapses' entries in the dense arrays (a few lines when the
    // synapses took consecutive slots, more when not) and the targets' sums lie apart: all of
    // them are asked for before the first is read, so that the fetches overlap instead of
    // coming one after the other as the loop reaches each. The targets' slots are only known
    // once the entries are in. A wrong guess is harmless here, since a prefetch never faults
    // and pools never give their storage back.
    askTransfer(w, 0);
    askTransfer(w, 1);
    transmit(w, false);
}

void NeironScript::transmit(World& w, bool askedAhead) {
    ComponentPool<NeironScript>& neurons = w.pool<NeironScript>();
    ComponentPool<SinapsScript>& sinapses = w.pool<SinapsScript>();
    constexpr std::uint32_t kMask = kComponentBlockSize - 1;
    if (askedAhead) {
        // A kind C target starts its response in the loop below. Its component, asked for
        // with the targets' sums a few resumptions ago, has come by now, and names what that
        // response reads next, one after the other unless asked for here: the scheduler's
        // entry for its object, its sprite and its trend line. Only a target whose slot is
        // known good, and which takes the call, is looked at.
        const RoutineScheduler& routines = w.routines();
        const std::uint32_t epoch = w.componentsLostCount() + w.componentsAddedCount();
        std::uint32_t guess = kNoSlot;
        for (std::size_t i = 0; i < hitSinaps.size(); ++i) {
            guess = guessSinaps(i, guess);
            if (guess >= sinapses.capacity()) continue;
            const SinapsScript::HotBlock& s = sinapses.hotBlock(guess);
            const std::uint32_t k = guess & kMask;
            if (SinapsScript::kindCode(s, k) != 2 || s.targetEpoch != epoch) continue;
            const std::uint32_t t = s.link[k].word;
            if (t >= neurons.capacity() || neurons.hotBlock(t).n[t & kMask].IgnoreInput) continue;
            const NeironScript* soon = neurons.item(t);
            routines.prefetchObject(soon->objectSlot());
            if (soon->sprite_) __builtin_prefetch(soon->sprite_, 1);
            if (soon->trendLine_) __builtin_prefetch(soon->trendLine_, 1);
        }
    }
    // By index: a kind C target responds inside this loop, and nothing it does may leave an
    // iterator of this list dangling. The synapses' blocks never move, so a block found before
    // a delivery is still the synapse's after it.
    std::uint32_t before = kNoSlot;
    for (std::size_t i = 0; i < hitSinaps.size(); ++i) {
        const std::uint32_t guess = guessSinaps(i, before);
        // The guess holds nearly always, and is checked here as sinapsSlot() would.
        std::uint32_t slot = kNoSlot;
        if (const ObjectRef ref = hitSinaps[i];
            guess < sinapses.capacity() && ref.generation() != 0) {
            const SinapsScript::HotBlock& h = sinapses.hotBlock(guess);
            const std::uint32_t k = guess & kMask;
            if (h.link[k].object == ref && !(h.bits[k] & SinapsScript::kNotFirst)) slot = guess;
        }
        if (slot == kNoSlot) [[unlikely]]
            slot = sinapsSlot(w, i, guess);
        before = slot != kNoSlot ? slot : guess;
        if (slot == kNoSlot) continue;
        SinapsScript::HotBlock& s = sinapses.hotBlock(slot);
        const std::uint32_t k = slot & kMask;
        // A target that no longer exists receives nothing (a send to it is dropped), but the
        // pulse still shows that the source transmitted.
        switch (SinapsScript::kindCode(s, k)) {
            case 0:
            case 3:
                if (const std::uint32_t n = directTarget(w, s, k); n != kNoSlot)
                    addSummatorAt(neurons.hotBlock(n), n, s.link[k].force);
                else
                    w.send(s.target[k], kAddSummator, MessageArg::of(s.link[k].force));
                break;
            case 1:
                if (const std::uint32_t n = directTarget(w, s, k); n != kNoSlot)
                    addTActualAt(neurons.hotBlock(n), n, s.link[k].force);
                else
                    w.send(s.target[k], kAddTActual, MessageArg::of(s.link[k].force));
                break;
            case 2:
                if (const std::uint32_t n = directTarget(w, s, k); n != kNoSlot) {
                    // A blocked target ignores the call: its component need not be touched.
                    const HotBlock& h = neurons.hotBlock(n);
                    if (!h.n[n & kMask].IgnoreInput) h.owner[n & kMask]->ActiveNeiron();
                } else {
                    w.send(s.target[k], kActiveNeiron, MessageArg::none());
                }
                break;
            default:
                break;
        }
        s.bits[k] |= SinapsScript::kGoAction;
    }
}

// --- timed routines
// -------------------------------------------------------------------------------

void NeironScript::prefetchForRoutine(const PoolBase& pool, Atom routine, int stage) const {
    // An evaluation's end reads and writes only the component's own fields.
    if (routine == kEvaluationTime) return;
    // A sample of a charge curve writes the charge and paints the sprite: nothing else.
    if (stage == kPacedStepAhead) {
        __builtin_prefetch(&hot_->charge[index()], 1);
        if (sprite_) __builtin_prefetch(&sprite_->color, 1);
        return;
    }
    if (stage == 0) {
        // Every other stage reads or writes the neuron's entries and paints its sprite.
        const std::uint32_t i = index();
        __builtin_prefetch(&hot_->n[i], 1);
        __builtin_prefetch(&hot_->charge[i], 1);
        if (sprite_) __builtin_prefetch(&sprite_->color, 1);
    }
    // An associative response resumes only to take its direction (see askCompass).
    if (routine == kStartAssociative && _ActionN &&
        (pool.flagData()[key().slot] & kSlotConstructed))
        askCompass(World::current(), stage);
    // A response's stage that follows its answer wait, while the neuron is still marked as
    // acting, transmits along its synapses: the synapses' entries, and then their targets.
    // Those are found through the component's lists, which only a constructed one still has.
    // The stage then transmits without asking for them again.
    if ((routine == kStartSummator || routine == kStartModule || routine == kStartWhite) &&
        _ActionN && (pool.flagData()[key().slot] & kSlotConstructed))
        askTransfer(World::current(), stage);
}

Routine NeironScript::StartSummator() {
    IgnoreInput() = true;
    paint(kRed);
    ActionN(true);
    co_await wait(AnswerTime);
    ActionN(false);
    transmit(world(), true);
    co_await wait(TimeRepose);
    IgnoreInput() = false;
    TypeIndexNeiron(TypeIndexNeiron());
}

Routine NeironScript::StartModule() {
    IgnoreInput() = true;
    ActionN(true);
    paint(kRed);
    co_await wait(AnswerTime);
    transmit(world(), true);
    ActionN(false);
    co_await wait(TimeRepose);
    IgnoreInput() = false;
    TypeIndexNeiron(TypeIndexNeiron());
    startRoutine(kEvaluationTime, EvaluationTime());
    if (AdaptationTime > 0 && thresholdTop() > thresholdAdapt)
        startRoutine(kAdaptationVoid, AdaptationVoid());
}

Routine NeironScript::StartAssociative() {
    IgnoreInput() = true;
    ActionN(true);
    startRoutine(kPositiveRepolarization, PositiveRepolarization());
    co_await wait(AnswerTime);
    Compass();
}

Routine NeironScript::StartWhite() {
    IgnoreInput() = true;
    ActionN(true);
    startRoutine(kPositiveRepolarization, PositiveRepolarization());
    co_await wait(AnswerTime);
    transmit(world(), true);
}

namespace {

// One sample of the charge curve, a step of the repolarization routines: the sample is read
// from the area each time, since the area may be edited or removed while the curve plays, and
// the wait before the next one from the neuron, whose interval the editor may change meanwhile.
template <bool Positive>
float chargeSample(NeironScript* n, std::uint32_t i) {
    n->Charge() = curveSample(n->areaScript(), Positive, static_cast<int>(i));
    n->paint(n->Charge() > 0 ? kRed : kBlue);
    return n->TimeCharge;
}

}  // namespace

Routine NeironScript::PositiveRepolarization() {
    // The curve, a sample every TimeCharge: the scheduler plays it without resuming the
    // routine for each sample.
    co_await paced<&chargeSample<true>, kCurveSamples>(this);
    Charge() = 0;
    TypeIndexNeiron(TypeIndexNeiron());
    ActionN(false);
    co_await wait(TimeRepose);
    IgnoreInput() = false;
    startRoutine(kEvaluationTime, EvaluationTime());
    if (AdaptationTime > 0 && thresholdTop() > thresholdAdapt)
        startRoutine(kAdaptationVoid, AdaptationVoid());
}

Routine NeironScript::NegativeRepolarization() {
    IgnoreInput() = true;
    ActionN(true);
    co_await paced<&chargeSample<false>, kCurveSamples>(this);
    Charge() = 0;
    TypeIndexNeiron(TypeIndexNeiron());
    ActionN(false);
    IgnoreInput() = false;
}

Routine NeironScript::repolarizationTime() {
    IgnoreInput() = true;
    paint(kBlue);
    co_await wait(timeIgnore);
    IgnoreInput() = false;
    TypeIndexNeiron(TypeIndexNeiron());
}

Routine NeironScript::EvaluationTime() {
    TimeEvaluationBool = true;
    co_await wait(TimeEvaluation);
    TimeEvaluationBool = false;
}

Routine NeironScript::AdaptationVoid() {
    co_await wait(AdaptationTime);
    if (thresholdTop() > thresholdAdapt) thresholdTop() -= 1;
    if (AdaptationTime > 0 && thresholdTop() > thresholdAdapt)
        startRoutine(kAdaptationVoid, AdaptationVoid());
}

}  // namespace nw
