// Learning and growth of associative neurons: the direction computation that runs before each of
// their transmissions, the growth of a neuron in the direction of the trend, and the temporary
// plasticity imposed by script rules.

#include <algorithm>
#include <string>
#include <vector>

#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "neuron/vector_math.hpp"
#include "platform/physics_scene.hpp"
#include "platform/random.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

const MessageId kMessageOriginality("MessageOriginality");
const MessageId kStopNeiron("StopNeiron");
const Atom kPlasticTimeCoruntine("PlasticTimeCoruntine");
const Atom kNeironTag("Neiron");
const Atom kManagerName("Manager");

constexpr int kAssociative = 2;
// Below this squared length the pull of the active neurons is too weak to turn the trend.
constexpr float kWeakPullSquared = 3;
// A trend this many degrees or more from the novelty memory counts as new.
constexpr float kNoveltyAngle = 10;
constexpr float kTrendLineLength = 6;
constexpr float kGrowthReach = 5;
constexpr float kGrowthRoom = 3;
constexpr float kNewNeironDistance = 6;

// Colliders found around a growth point. Shared by every neuron: one direction computation never
// runs inside another (the transmission that ends it only starts responses, whose computations
// wait for their own answer time), and keeping it across calls means linking does not allocate
// once it has seen its largest neighbourhood.
std::vector<ObjectRef>& overlapScratch() {
    static std::vector<ObjectRef> scratch;
    return scratch;
}

// The cosine of the angle of each synapse's target from the trend, at the synapse's index
// (unused where the synapse or its target is gone).
std::vector<double>& cosineScratch() {
    static std::vector<double> scratch;
    return scratch;
}

// How far apart two cosines must be for their angles, rounded to float degrees, to compare as
// the cosines do: an angle moves at least as fast as its cosine (1e-6 radians, 5.7e-5 degrees),
// and a float of 180 is exact to 1.1e-5 degrees. Closer than that, the angle itself is taken.
constexpr double kCosineMargin = 1e-6;
// Cosines this close to the largest may still round to its angle or, acos being exact only to
// its last place, below it.
constexpr double kNearestMargin = 1e-12;
// The mark of a synapse without a target among the cosines.
constexpr double kNoTarget = -3;

// The pool slot of each `hitSinaps` entry's synapse (kNoSlot where it is gone), for the same
// walks.
std::vector<std::uint32_t>& sinapsScratch() {
    static std::vector<std::uint32_t> scratch;
    return scratch;
}

}  // namespace

bool NeironScript::PointFromSphere(Vec3 Point, Vec3 Sphere, float Radius) {
    return glm::distance(Point, Sphere) > Radius;
}

void NeironScript::Compass() {
    AreaScript* area = areaScript();
    if (!area) {
        ExcitationTransfer();
        return;
    }
    World& w = world();
    const ObjectRef self = gameObject();
    const Vec3 P = w.positionOf(self);

    // 1. The pull of the other active neurons of the area, weighted by their charge, in list
    // order, read and summed in one walk of the list.
    VectorPattern = area->pullOn(self, P);
    // 2.-4. A weak pull keeps the previous trend; with no trend either, a random direction.
    if (glm::dot(VectorPattern, VectorPattern) < kWeakPullSquared) VectorPattern = VectorTrend;
    if (glm::dot(VectorPattern, VectorPattern) == 0) {
        const float r1 = randomRange(-1, 1);
        const float r2 = randomRange(-1, 1);
        const float r3 = randomRange(-1, 1);
        VectorPattern = Vec3(r1, r2, r3);
    }
    VectorPattern = directionOf(VectorPattern);

    // 5.-9. Novelty: how far the new trend lies from the memory of past trends.
    if (isNearZero(noveltyVector)) noveltyVector = -VectorPattern;
    changeAngle = angleBetween(VectorPattern, noveltyVector);
    Area.send(kMessageOriginality, changeAngle / 180);
    VectorTrend = VectorPattern;
    noveltyVector = turnToward(noveltyVector, VectorTrend, noveltyFactor);

    // 10. The trend line, shown while the neuron is active.
    if (LineRenderer* line = trendLine()) {
        line->setPoint(0, P);
        line->setPoint(1, P + kTrendLineLength * VectorTrend);
    }

    // 11.-12. Something new opens the focus and raises plasticity; the familiar narrows it.
    const bool familiar = changeAngle < kNoveltyAngle;
    if (PlasticityDinamic) {
        Plasticity += familiar ? -StepPlasticity : StepPlasticity;
        if (Plasticity > 1)
            Plasticity = 1;
        else if (Plasticity < 0)
            Plasticity = 0;
    }
    if (FocusDinamic) {
        FocusNeiron = familiar ? FocusNeiron - StepFocus : MaxFocus;
        if (FocusNeiron < 0) FocusNeiron = 0;
    }

    // 13. Growth where there is room, then links to every neuron around the growth point, so a
    // neuron grown here is linked at once. Area volumes sit on a layer the queries do not see:
    // otherwise no neuron could ever grow inside a box or ball area.
    if (NewNeironDinamic) {
        PhysicsScene& physics = w.physics();
        const Vec3 G = P + kGrowthReach * VectorTrend;
        if (!physics.checkSphere(G, kGrowthRoom, layers::kQueryMask)) {
            bool inside = area->Global;
            if (!inside) {
                const std::optional<Aabb> box = physics.bounds(Area);
                inside = box && box->contains(G);
            }
            if (inside) NewNeiron();
        }
        std::vector<ObjectRef>& found = overlapScratch();
        physics.overlapSphere(G, kGrowthRoom, layers::kQueryMask, found);
        if (templateSinaps) {
            for (const ObjectRef neuron : found) {
                if (neuron.tag() != kNeironTag || linksTo(w, neuron)) continue;
                const ObjectRef s = w.clone(templateSinaps, P, self.rotation(), self);
                if (SinapsScript* sinaps = s.get<SinapsScript>()) {
                    sinaps->NeironTarget(neuron);
                    sinaps->Force(0);
                }
                hitSinaps.push_back(s);
            }
        }
        found.clear();
    }

    // 14.-16. The target nearest to the trend is always within focus; kind A synapses inside
    // the focus are strengthened, the others weakened. A synapse whose target is gone has no
    // direction and is left as it is.
    // Nothing between the two walks moves a neuron or changes a synapse, so each synapse is
    // resolved and each cosine taken once. The targets' records lie scattered: all of them are
    // asked for before the first is read, so that their fetches overlap.
    // Only the smallest angle is kept, and the others are only compared with the focus: the
    // cosines tell both, and an angle is worked out only for a cosine too close to call.
    const std::size_t count = hitSinaps.size();
    std::vector<double>& cosines = cosineScratch();
    std::vector<std::uint32_t>& synapses = sinapsScratch();
    cosines.resize(count);
    synapses.resize(count);
    ComponentPool<SinapsScript>& pool = w.pool<SinapsScript>();
    constexpr std::uint32_t kMask = kComponentBlockSize - 1;
    std::uint32_t before = kNoSlot;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t guess = guessSinaps(i, before);
        synapses[i] = sinapsSlot(w, i, guess);
        before = synapses[i] != kNoSlot ? synapses[i] : guess;
        if (const std::uint32_t slot = synapses[i]; slot != kNoSlot)
            w.prefetch(pool.hotBlock(slot).target[slot & kMask]);
    }
    // A synapse that is gone, or whose target is, is marked below every cosine. A target at a
    // position that is not a number gets a cosine that is not one, which every comparison below
    // passes over, as it passed over its angle.
    double largest = kNoTarget;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t slot = synapses[i];
        cosines[i] = kNoTarget;
        if (slot == kNoSlot) continue;
        const ObjectRef target = pool.hotBlock(slot).target[slot & kMask];
        if (!w.exists(target)) continue;
        cosines[i] = cosineBetween(w.positionOf(target) - P, VectorTrend);
        largest = std::max(largest, cosines[i]);
    }
    angleMin = 180;
    for (std::size_t i = 0; i < count; ++i)
        if (cosines[i] >= largest - kNearestMargin)
            angleMin = std::min(angleMin, angleOfCosine(cosines[i]));
    if (FocusNeiron < angleMin) FocusNeiron = angleMin;
    // The focus is at least the smallest angle, so not below 0; from 180 on every angle is in.
    const double focusCosine = FocusNeiron >= 180 ? -2 : cosineOfAngle(FocusNeiron);
    const auto inFocus = [&](double cosine) {
        if (cosine > focusCosine + kCosineMargin) return true;
        if (cosine < focusCosine - kCosineMargin) return false;
        return angleOfCosine(cosine) <= FocusNeiron;
    };
    const float change = Plasticity * MaxForceSinaps;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t slot = synapses[i];
        if (slot == kNoSlot) continue;
        SinapsScript::HotBlock& h = pool.hotBlock(slot);
        const std::uint32_t k = slot & kMask;
        if (SinapsScript::kindCode(h, k) != 0 || cosines[i] == kNoTarget) continue;
        const float force = h.link[k].force + (inFocus(cosines[i]) ? change : -change);
        h.link[k].force = std::clamp(force, 0.0f, MaxForceSinaps);
    }

    // 17.
    ExcitationTransfer();
}

void NeironScript::askCompass(World& w, int round) const {
    // The neuron's own fields have come by round 0. Its area's list is left to the sum: asked
    // for here as well, it came no sooner and only took the room of what the resumptions in
    // between read. The focus step then reads each synapse's entry and target and the
    // target's record, one after the other: the entries are asked for in round 0 and the
    // records in round 1, once the targets have come. A wrong guess of a slot only asks for a
    // line that is not read, since pools never give their storage back.
    ComponentPool<SinapsScript>& sinapses = w.pool<SinapsScript>();
    constexpr std::uint32_t kMask = kComponentBlockSize - 1;
    const std::size_t count = hitSinaps.size();
    const std::uint32_t capacity = sinapses.capacity();
    std::uint32_t guess = kNoSlot;
    if (round == 0) {
        w.prefetch(gameObject());
        if (trendLine_) {
            const auto* line = reinterpret_cast<const char*>(trendLine_);
            __builtin_prefetch(line);
            __builtin_prefetch(line + sizeof(LineRenderer) - 1);
        }
        const char* list = reinterpret_cast<const char*>(hitSinaps.data());
        for (std::size_t at = 0; at < count * sizeof(ObjectRef); at += 64)
            __builtin_prefetch(list + at);
        for (std::size_t i = 0; i < count; ++i) {
            guess = guessSinaps(i, guess);
            if (guess >= capacity) continue;
            const SinapsScript::HotBlock& h = sinapses.hotBlock(guess);
            __builtin_prefetch(&h.link[guess & kMask]);
            __builtin_prefetch(&h.target[guess & kMask]);
        }
        return;
    }
    if (trendLine_) trendLine_->prefetchPoints();
    for (std::size_t i = 0; i < count; ++i) {
        guess = guessSinaps(i, guess);
        if (guess >= capacity) continue;
        w.prefetch(sinapses.hotBlock(guess).target[guess & kMask]);
    }
}

bool NeironScript::linksTo(World& w, ObjectRef neuron) {
    std::uint32_t before = kNoSlot;
    for (std::size_t i = 0; i < hitSinaps.size(); ++i) {
        const std::uint32_t guess = guessSinaps(i, before);
        const std::uint32_t slot = sinapsSlot(w, i, guess);
        before = slot != kNoSlot ? slot : guess;
        if (slot != kNoSlot &&
            w.pool<SinapsScript>().hotBlock(slot).target[slot & (kComponentBlockSize - 1)] ==
                neuron)
            return true;
    }
    return false;
}

void NeironScript::NewNeiron() {
    if (!templateNeiron) return;
    World& w = world();
    const ObjectRef self = gameObject();
    const ObjectRef grown = w.clone(
        templateNeiron, self.position() + kNewNeironDistance * VectorTrend, self.rotation());
    NeironScript* n = grown.get<NeironScript>();
    if (!n) return;
    if (AreaScript* area = areaScript()) ++area->amount;

    // Through the property before the area is set: the clone carries the template's area, and a
    // flag cleared there touches no list.
    n->Plasticity = BasicPlasticity;
    n->ActionN(false);
    n->IgnoreInput() = false;
    n->Adder() = 0;
    n->VectorTrend = Vec3(0);
    n->Area = Area;
    n->TimeEvaluationBool = false;
    n->LimitEvaluationInt = 0;
    n->Charge() = 0;
    n->FocusNeiron = MaxFocus;
    n->TypeIndexNeiron(kAssociative);
    n->noveltyVector = Vec3(0);
    if (LineRenderer* line = n->get<LineRenderer>()) {
        const Vec3 at = grown.position();
        line->setPoints(at, at);
    }

    grown.send(kStopNeiron);

    if (ManagerScript* manager = w.get<ManagerScript>(w.find(kManagerName))) {
        ++manager->EndIndexNeiron;
        n->IndexNeiron = manager->EndIndexNeiron;
        grown.setName("Neiron" + std::to_string(manager->EndIndexNeiron));
    }

    // References are copied as they stand, so the list still names the template's synapses;
    // the copies of them are the clone's own synapse children, and those are what must go.
    grown.forEachChild([&w](ObjectRef child) {
        if (child.get<SinapsScript>()) w.destroy(child);
    });
    n->hitSinaps.clear();
}

void NeironScript::plasticSetTime(Vec2 v) {
    if (!CorunPlasticRun) startRoutine(kPlasticTimeCoruntine, PlasticTimeCoruntine(v));
    if (TypeIndexNeiron() == kAssociative) thresholdTop() = thresholdAdapt;
}

Routine NeironScript::PlasticTimeCoruntine(Vec2 v) {
    CorunPlasticRun = true;
    savedPlasticity_ = Plasticity;
    Plasticity = v.x;
    co_await wait(v.y);
    Plasticity = savedPlasticity_;
    CorunPlasticRun = false;
}

}  // namespace nw
