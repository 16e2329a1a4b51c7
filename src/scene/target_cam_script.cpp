#include "scene/target_cam_script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/collider.hpp"
#include "platform/gui.hpp"
#include "platform/physics_scene.hpp"
#include "platform/random.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

constexpr int kSummatorKind = 0;
constexpr int kAssociativeKind = 2;
constexpr int kSinapsKindD = 3;  // adds its force to the target's sum; learning leaves it alone

// The layer: a grid of 4 with a margin of 1 on each side, each place jittered and kept only where
// nothing stands within kLayerRoom.
constexpr int kLayerStep = 4;
constexpr float kLayerMargin = 2;
constexpr float kJitterXY = 1;
constexpr float kJitterZ = 1.5f;
constexpr float kLayerRoom = 3;

// The summators: a grid of 10 with a margin of 3, kSummatorDistance in front of the layer, each
// fed with force 1 by every neuron within kSummatorReach of the point of the layer it faces.
constexpr int kSummatorStep = 10;
constexpr float kSummatorMargin = 6;
constexpr float kSummatorDistance = 20;
constexpr float kSummatorReach = 15;
constexpr float kSummatorThreshold = 3;
constexpr float kSummatorForce = 1;

// How many sources ahead of the one being wired its record, then its script and last child, then
// the end of its synapse list are fetched: each step reads what the step before brought in.
constexpr std::size_t kFetchRecord = 24;
constexpr std::size_t kFetchScript = 16;
constexpr std::size_t kFetchList = 8;
constexpr std::size_t kFetchRing = 32;  // holds the scripts between their two steps
static_assert(kFetchScript < kFetchRing);

const Atom& neironTag() {
    static const Atom tag("Neiron");
    return tag;
}

// Half the grid's extent: the size less the margins, truncated toward zero, then halved with
// integer division (also toward zero). A small size gives a negative half and so no grid.
int halfExtent(float size, float margins) {
    const int n = static_cast<int>(size - margins);
    return n / 2;
}

// "Neiron" followed by the index in decimal.
struct NeuronName {
    char text[24] = "Neiron";
    std::string_view of(std::int32_t index) {
        const auto end = std::to_chars(text + 6, text + sizeof text, index).ptr;
        return {text, static_cast<std::size_t>(end - text)};
    }
};

// The last of -half, -half + step, ... that does not pass half (half must not be negative).
int lastStep(int half, int step) {
    return -half + (2 * half / step) * step;
}

// About how many summators of the grid with halves sx, sy will wire a neuron at `offset` from
// the area's centre: those whose facing point lies within their reach and `slack` more. It only
// sizes the neuron's synapse list.
std::size_t feedersNear(Vec3 offset, int sx, int sy, float slack) {
    const float reach = kSummatorReach + slack;
    const float step = static_cast<float>(kSummatorStep);
    // The columns and rows within reach of the offset, as indexes from the grid's first.
    const auto span = [&](float v, int half) {
        const float from = (v - reach + static_cast<float>(half)) / step;
        const float to = (v + reach + static_cast<float>(half)) / step;
        const int last = 2 * half / kSummatorStep;
        return std::pair{std::max(0, static_cast<int>(std::ceil(from))),
                         std::min(last, static_cast<int>(std::floor(to)))};
    };
    const auto [x0, x1] = span(offset.x, sx);
    const auto [y0, y1] = span(offset.y, sy);
    std::size_t n = 0;
    for (int i = x0; i <= x1; ++i) {
        const float dx = static_cast<float>(-sx + i * kSummatorStep) - offset.x;
        for (int j = y0; j <= y1; ++j) {
            const float dy = static_cast<float>(-sy + j * kSummatorStep) - offset.y;
            if (dx * dx + dy * dy <= reach * reach) ++n;
        }
    }
    return n;
}

// The point of the layer that a summator at `summator` faces.
Vec3 facingPoint(Vec3 summator) {
    return summator - Vec3(0, 0, kSummatorDistance);
}

// How many of -half, -half + step, ... do not pass half.
std::size_t gridCount(int half, int step) {
    return half < 0 ? 0 : static_cast<std::size_t>(2 * half / step + 1);
}

}  // namespace

void TargetCamScript::update() {
    // Typing into a panel's text field must neither resize the box nor build an area.
    if (gui::textFieldHasFocus()) return;
    targetKeys();
    if (input().keyPressed(CodeRun)) RunNewArea();
}

void TargetCamScript::targetKeys() {
    const Input& in = input();
    const ObjectRef o = gameObject();
    if (in.keyPressed(Code1)) {
        if (MeshRenderer* mesh = get<MeshRenderer>()) mesh->shown = !mesh->shown;
    }
    Vec3 s = o.localScale();
    if (in.keyPressed(CodeHorizonPlus)) s.x += 10;
    if (in.keyPressed(CodeHorizonMinus) && s.x > 20) s.x -= 10;
    if (in.keyPressed(CodeVerticalPlus)) s.y += 10;
    if (in.keyPressed(CodeVerticalMinus) && s.y > 20) s.y -= 10;
    if (s != o.localScale()) o.setLocalScale(s);
}

void TargetCamScript::RunNewArea() {
    if (!templateAreaBox) return;
    World& w = world();
    PhysicsScene& physics = w.physics();
    const ObjectRef self = gameObject();
    const Vec3 scale = self.localScale();

    // 1. The area: the target box's place, turn and size.
    cloneArea = w.clone(templateAreaBox, self.position(), self.rotation());
    cloneArea.setLocalScale(scale);
    cloneArea.setName("Area(layer)");
    AreaScript* area = cloneArea.get<AreaScript>();
    if (area) {
        area->S = scale.x;
        area->H = scale.y;
        area->L = scale.z;
        area->Name = "layer";
    }

    // 2. The area panel lists it.
    ManagerGame = w.find("Manager");
    if (ManagerArea* areas = ManagerGame.get<ManagerArea>()) areas->hitArea.push_back(cloneArea);

    // 3. Neurons already inside the new bounds join it. One taken from another area leaves that
    // area's count and, if it is active, that area's active list, which would otherwise keep it
    // for good: its later deactivation only looks at the area it then belongs to.
    if (const std::optional<Aabb> box = physics.bounds(cloneArea)) {
        w.forEachWithTag(neironTag(), [&](ObjectRef o) {
            NeironScript* n = o.get<NeironScript>();
            if (!n || n->Area == cloneArea || !box->contains(o.position())) return;
            const bool active = n->ActionN();
            if (active) n->ActionN(false);
            if (AreaScript* old = n->areaScript()) old->amount -= 1;
            n->Area = cloneArea;
            if (area) area->amount += 1;
            if (active) n->ActionN(true);
        });
    }

    // 4. The layer, in world axes whatever the target's turn. Each new neuron is seen by the
    // occupancy test of the next candidates; the area's own volume and the target box sit on a
    // layer the test does not see.
    const Vec3 A = cloneArea.position();
    const int hx = halfExtent(scale.x, kLayerMargin);
    const int hy = halfExtent(scale.y, kLayerMargin);
    const int sx = halfExtent(scale.x, kSummatorMargin);
    const int sy = halfExtent(scale.y, kSummatorMargin);
    // Every candidate place may get a neuron and every summator place gets one, each with a
    // collider: room for all of them up front spares the collider storage its step-by-step
    // growth while thousands are added.
    const std::size_t layerPlaces = gridCount(hx, kLayerStep) * gridCount(hy, kLayerStep);
    const std::size_t summatorPlaces = gridCount(sx, kSummatorStep) * gridCount(sy, kSummatorStep);
    physics.reserve(physics.raw().size() + layerPlaces + summatorPlaces);
    // Each neuron gets a name of its own.
    w.reserveNames(layerPlaces + summatorPlaces);
    // And components of its own: the stores of what they are, grown step by step, would be
    // copied again and again into memory the system has to provide afresh.
    if (templateNeiron) w.reserveClones(templateNeiron, layerPlaces + summatorPlaces);
    std::size_t synapsesToCome = 0;
    const auto summatorAt = [&](int x, int y) {
        return A + Vec3(static_cast<float>(x), static_cast<float>(y), kSummatorDistance);
    };
    // The occupancy tests of the layer and the wiring queries of the summators all lie in and
    // just around the layer: what stands there is gathered once, the layer's neurons join it
    // as they are made, and each query reads a small table laid out by place instead of the
    // large grid. The summators themselves stand kSummatorDistance in front, beyond every
    // query's reach, and never join it; and should anything else touch it, the queries simply
    // go back to the grid, with the same answers.
    std::optional<Aabb> reach;
    const auto cover = [&](Vec3 lo, Vec3 hi, float margin) {
        const Aabb b{lo - Vec3(margin), hi + Vec3(margin)};
        reach = reach ? Aabb{glm::min(reach->min, b.min), glm::max(reach->max, b.max)} : b;
    };
    if (hx >= 0 && hy >= 0) {
        const Vec3 jitter(kJitterXY, kJitterXY, kJitterZ);
        cover(A + Vec3(static_cast<float>(-hx), static_cast<float>(-hy), 0) - jitter,
              A +
                  Vec3(static_cast<float>(lastStep(hx, kLayerStep)),
                       static_cast<float>(lastStep(hy, kLayerStep)), 0) +
                  jitter,
              kLayerRoom + 1);
    }
    const bool wiring = sx >= 0 && sy >= 0 && templateSinaps;
    if (wiring) {
        cover(facingPoint(summatorAt(-sx, -sy)),
              facingPoint(summatorAt(lastStep(sx, kSummatorStep), lastStep(sy, kSummatorStep))),
              kSummatorReach + 1);
    }
    if (reach) physics.prepareRegion(*reach, layers::kQueryMask, layerPlaces);
    // A new neuron's collider is filed in the index at the next query, in cells whose slots lie
    // anywhere in a large table: they are asked for before the neuron is made.
    const Collider* templateCollider = templateNeiron.get<Collider>();
    const float neuronRadius = templateCollider ? templateCollider->radius : 0;
    layer_.clear();
    if (wiring) layer_.reserve(layerPlaces);
    for (int x = -hx; x <= hx; x += kLayerStep) {
        for (int y = -hy; y <= hy; y += kLayerStep) {
            // Separate statements: the draws must come in this order for a seeded run.
            const float rx = randomRange(-kJitterXY, kJitterXY);
            const float ry = randomRange(-kJitterXY, kJitterXY);
            const float rz = randomRange(-kJitterZ, kJitterZ);
            const Vec3 P = A + Vec3(static_cast<float>(x) + rx, static_cast<float>(y) + ry, rz);
            if (!physics.checkSphere(P, kLayerRoom, layers::kQueryMask)) {
                physics.prefetchPlace(P, neuronRadius);
                if (const MadeNeuron made = makeLayerNeuron(P, cloneArea); made.script && wiring) {
                    // Its synapse list gets one entry per summator within reach: room for
                    // them at once spares the list its growth step by step.
                    const std::size_t feeders = feedersNear(P - A, sx, sy, neuronRadius + 1);
                    made.script->hitSinaps.reserve(feeders);
                    synapsesToCome += feeders;
                    keepLayerNeuron(made, layerPlaces);
                }
            }
        }
    }

    // 5. The summators, on an exact grid and without an occupancy test. Each one's collider is
    // filed at its wiring query, in cells whose slots are asked for first, as for the layer.
    // The layer is complete: its table is packed for the wiring queries, which each read a
    // wide patch of it.
    if (reach) physics.packRegion();
    if (wiring) w.reserveClones(templateSinaps, synapsesToCome);
    for (int x = -sx; x <= sx; x += kSummatorStep) {
        for (int y = -sy; y <= sy; y += kSummatorStep) {
            const Vec3 P = summatorAt(x, y);
            physics.prefetchPlace(P, neuronRadius);
            NewSummator(P);
        }
    }
    if (reach) physics.releaseRegion();
    layer_.clear();
}

void TargetCamScript::keepLayerNeuron(const MadeNeuron& made, std::size_t places) {
    // Slots freed earlier are given out again first, so the first few neurons may lie apart
    // from the run the others take: the table then starts again at the run. A neuron that is
    // not kept is simply looked up as any other source.
    constexpr std::size_t kFewApart = 64;
    const std::uint32_t slot = made.object.index();
    if (layer_.empty()) layerFirst_ = slot;
    std::uint32_t i = slot - layerFirst_;
    if (i >= layer_.size()) {
        if (i >= places + kFewApart) {
            if (layer_.size() >= kFewApart) return;
            layer_.clear();
            layerFirst_ = slot;
            i = 0;
        }
        layer_.resize(i + 1);
    }
    layer_[i] = {made.object.generation(), world().positionOf(made.object), made.script};
}

void TargetCamScript::NewNeironVoid(Vec3 positionNew, ObjectRef AreaClon) {
    makeLayerNeuron(positionNew, AreaClon);
}

TargetCamScript::MadeNeuron TargetCamScript::makeLayerNeuron(Vec3 positionNew, ObjectRef AreaClon) {
    if (!templateNeiron) return {};
    World& w = world();
    const ObjectRef neuron = cloneNeuron(positionNew);
    NeironScript* n = w.get<NeironScript>(neuron);
    if (!n) {
        w.destroy(neuron);
        return {};
    }
    n->Area = AreaClon;
    if (AreaScript* a = w.get<AreaScript>(AreaClon)) a->amount += 1;
    n->TypeIndexNeiron(kAssociativeKind);
    giveIndex(*n);
    return {neuron, n};
}

void TargetCamScript::NewSummator(Vec3 positionNew) {
    if (!templateNeiron) return;
    World& w = world();
    const ObjectRef summator = cloneNeuron(positionNew);
    NeironScript* n = w.get<NeironScript>(summator);
    if (!n) {
        w.destroy(summator);
        return;
    }
    n->Area = ObjectRef{};  // a summator belongs to no area
    n->TypeIndexNeiron(kSummatorKind);
    n->thresholdTop() = kSummatorThreshold;
    giveIndex(*n);

    if (!templateSinaps) return;
    const Quat turn = gameObject().rotation();
    const Vec3 facing = facingPoint(positionNew);
    w.physics().overlapSphere(facing, kSummatorReach, layers::kQueryMask, found_);
    // The sources were made long before, in a large layer far beyond the caches: their records,
    // their scripts, the synapse list each one grows and the synapse each new one is linked
    // after are fetched a few sources ahead, each step reading only what the step before
    // brought in, so that no step waits for memory.
    const std::size_t count = found_.size();
    std::array<const NeironScript*, kFetchRing> scripts{};
    const auto fetchRecord = [&](std::size_t j) {
        if (j < count) w.prefetch(found_[j]);
    };
    const auto fetchScript = [&](std::size_t j) {
        if (j < count) scripts[j % kFetchRing] = prefetchSource(found_[j]);
    };
    const auto fetchList = [&](std::size_t j) {
        if (j >= count) return;
        if (const NeironScript* n = scripts[j % kFetchRing])
            __builtin_prefetch(n->hitSinaps.data() + n->hitSinaps.size(), 1);
    };
    for (std::size_t j = 0; j < kFetchRecord; ++j)
        fetchRecord(j);
    for (std::size_t j = 0; j < kFetchScript; ++j)
        fetchScript(j);
    for (std::size_t j = 0; j < kFetchList; ++j)
        fetchList(j);
    for (std::size_t i = 0; i < count; ++i) {
        fetchRecord(i + kFetchRecord);
        fetchScript(i + kFetchScript);
        fetchList(i + kFetchList);
        const ObjectRef source = found_[i];
        // Targets of the selected neuron's synapses carry another tag for the time being and
        // are left out, as are objects that are no neurons.
        if (source.tag() != neironTag()) continue;
        const LayerNeuron* known = layerNeuron(source);
        NeironScript* from = known ? known->script : w.get<NeironScript>(source);
        if (!from) continue;
        const Vec3 at = known ? known->position : source.position();
        const ObjectRef made = w.clone(templateSinaps, at, turn, source);
        SinapsScript* sinaps = w.get<SinapsScript>(made);
        if (!sinaps) {
            w.destroy(made);
            continue;
        }
        sinaps->setLink(summator, kSinapsKindD, kSummatorForce);
        from->hitSinaps.push_back(made);
    }
    found_.clear();
}

const NeironScript* TargetCamScript::prefetchSource(ObjectRef source) const {
    World& w = world();
    w.prefetchLastChild(source);
    const LayerNeuron* known = layerNeuron(source);
    const NeironScript* n = known ? known->script : w.get<NeironScript>(source);
    if (n) {
        __builtin_prefetch(n);
        __builtin_prefetch(&n->hitSinaps);
    }
    return n;
}

ManagerScript* TargetCamScript::manager() {
    if (!ManagerGame) ManagerGame = world().find("Manager");
    return world().get<ManagerScript>(ManagerGame);
}

ObjectRef TargetCamScript::cloneNeuron(Vec3 at) {
    World& w = world();
    ManagerScript* m = manager();
    if (!m) return w.clone(templateNeiron, at, templateNeiron.rotation());
    // Named from the start: a clone renamed afterwards would first be filed under the
    // template's name, then taken out again. Its index is given once it proves a neuron.
    NeuronName name;
    const Atom named(name.of(m->EndIndexNeiron + 1));
    // The next names' slots lie anywhere in the name table, and the texts they lead to were
    // stored when the names were first given: a large layer has long pushed both out of the
    // caches. The slot of the name after next is asked for now, and the text of the next one,
    // whose slot was asked for by the clone before: this clone's work hides both waits.
    Atom::prefetchText(name.of(m->EndIndexNeiron + 2));
    Atom::prefetch(name.of(m->EndIndexNeiron + 3));
    return w.cloneNamed(templateNeiron, at, templateNeiron.rotation(), named);
}

void TargetCamScript::giveIndex(NeironScript& n) {
    ManagerScript* m = manager();
    if (!m) return;
    m->EndIndexNeiron += 1;
    n.IndexNeiron = m->EndIndexNeiron;
}

}  // namespace nw
