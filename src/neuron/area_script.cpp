#include "neuron/area_script.hpp"

#include <algorithm>

#include "neuron/neiron_script.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {
const MessageId kApplyAreaColor("ApplyAreaColor");
const MessageId kMessageOriginality("MessageOriginality");
}  // namespace

void AreaScript::registerMessages(MessageTable<AreaScript>& t) {
    t.template on<&AreaScript::ApplyAreaColor>(kApplyAreaColor);
    t.template on<&AreaScript::MessageOriginality>(kMessageOriginality);
}

void AreaScript::ApplyAreaColor() {
    if (Global) return;
    if (MeshRenderer* mesh = get<MeshRenderer>())
        mesh->color = RgbaF{ColorR, ColorG, ColorB, 0.25f};
}

void AreaScript::MessageOriginality(float originality) {
    MessageList.push_back(MessageTime{originality, 0.5f});
}

void AreaScript::physicsStep() {
    DeleteInt.clear();
    if (MessageList.empty()) {
        LevelOriginality = 0;
        return;
    }
    float sum = 0;
    for (MessageTime& m : MessageList) {
        sum += m.Originality;
        m.TimeOrigin += -0.01f;
        if (m.TimeOrigin < 0) DeleteInt.push_back(m);
    }
    LevelOriginality = sum / static_cast<float>(MessageList.size()) * 100;
    if (DeleteInt.empty()) return;
    // Every message lives equally long, so the expired ones are exactly those whose life ran
    // out in this step, and removing by that test removes the entries collected above.
    std::erase_if(MessageList, [](const MessageTime& m) { return m.TimeOrigin < 0; });
}

AreaScript::ActiveNeiron& AreaScript::resolve(std::size_t i) const {
    const ObjectRef ref = NeironActionList[i];
    ActiveNeiron& entry = active_[i];
    if (entry.script && entry.neuron == ref && world().record(ref)) return entry;
    entry.neuron = ref;
    entry.script = world().get<NeironScript>(ref);
    return entry;
}

const NeironScript* AreaScript::activeNeiron(std::size_t i) const {
    if (active_.size() != NeironActionList.size()) active_.resize(NeironActionList.size());
    return resolve(i).script;
}

const std::vector<AreaScript::ActiveNeiron>& AreaScript::activeNeirons() const {
    if (active_.size() != NeironActionList.size()) active_.resize(NeironActionList.size());
    World& w = world();
    const std::size_t n = active_.size();
    backward_ = !backward_;
    // The records and charges of the listed neurons lie scattered: asked for a few entries
    // ahead, their fetches overlap.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) {
            const std::size_t j = backward_ ? n - 1 - (k + kAhead) : k + kAhead;
            w.prefetch(NeironActionList[j]);
            if (const NeironScript* s = active_[j].script) __builtin_prefetch(&s->Charge);
        }
        const std::size_t i = backward_ ? n - 1 - k : k;
        const ObjectRef ref = NeironActionList[i];
        ActiveNeiron& entry = active_[i];
        const World::Record* record = w.record(ref);
        if (!entry.script || entry.neuron != ref || !record) {
            entry.neuron = ref;
            entry.script = w.get<NeironScript>(ref);
        }
        if (!entry.script) continue;
        // A root object's world position is its local one; the record is at hand, so the
        // common case costs no second look-up of it.
        entry.position = record->parent == World::kNone ? record->localPosition : ref.position();
        entry.charge = entry.script->Charge;
    }
    return active_;
}

void AreaScript::addActive(ObjectRef neuron, NeironScript* script) {
    if (std::find(NeironActionList.begin(), NeironActionList.end(), neuron) !=
        NeironActionList.end())
        return;
    NeironActionList.push_back(neuron);
    // Kept at the list's indexes when nothing else edited the list; otherwise the entries are
    // checked one by one on use.
    if (active_.size() + 1 == NeironActionList.size()) active_.push_back({neuron, script});
}

void AreaScript::removeActive(ObjectRef neuron) {
    auto it = std::find(NeironActionList.begin(), NeironActionList.end(), neuron);
    if (it == NeironActionList.end()) return;
    const auto at = it - NeironActionList.begin();
    if (active_.size() == NeironActionList.size()) active_.erase(active_.begin() + at);
    NeironActionList.erase(it);
}

}  // namespace nw
