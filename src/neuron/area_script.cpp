#include "neuron/area_script.hpp"

#include <algorithm>
#include <cstddef>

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
    // The number of live messages wanders around what the area's firing rate sustains, so a
    // list grown only by doubling reaches a new peak now and then, long into a run. Grown to
    // four times its size instead, it is allocated in the first steps and then no more. The
    // expired messages of a step are some of the live ones, so their list is given the same
    // room at the same time and never grows while a step ages the messages.
    if (MessageList.size() == MessageList.capacity()) {
        MessageList.reserve(std::max<std::size_t>(64, 4 * MessageList.capacity()));
        DeleteInt.reserve(MessageList.capacity());
    }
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

// --- the active list
// ------------------------------------------------------------------------------

void ActiveList::squeeze() const {
    if (holes_ == 0) return;
    std::size_t to = 0;
    for (std::size_t from = 0; from < refs_.size(); ++from) {
        if (hole(from)) continue;
        if (to != from) {
            // The member's index slot follows it. Entries that name no object have none, and no
            // edit uses the index while an object is listed twice.
            if (indexed_ && !duplicates_ && refs_[from].generation() != 0) {
                const std::size_t mask = table_.size() - 1;
                std::size_t i = home(refs_[from]);
                while (table_[i] != from + 1)
                    i = (i + 1) & mask;
                table_[i] = static_cast<std::uint32_t>(to + 1);
            }
            refs_[to] = refs_[from];
            entries_[to] = entries_[from];
            seen_[to] = seen_[from];
        }
        ++to;
    }
    refs_.resize(to);
    entries_.resize(to);
    seen_.resize(to);
    holes_ = 0;
}

std::uint32_t* ActiveList::find(ObjectRef r) {
    if (table_.empty()) return nullptr;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(r);; i = (i + 1) & mask) {
        const std::uint32_t at = table_[i];
        if (at == 0) return nullptr;
        if (refs_[at - 1] == r) return &table_[i];
    }
}

void ActiveList::insert(std::uint32_t at) {
    if ((members_ + 1) * 2 > table_.size()) {
        // Grows only when the area has more members than ever before.
        std::vector<std::uint32_t> old(std::max<std::size_t>(16, table_.size() * 2));
        old.swap(table_);
        members_ = 0;
        for (const std::uint32_t s : old)
            if (s) insert(s - 1);
    }
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(refs_[at]);
    while (table_[i])
        i = (i + 1) & mask;
    table_[i] = at + 1;
    ++members_;
}

void ActiveList::erase(std::uint32_t* slot) {
    // Backward shift: later slots of the same probe run move up, so no search ever stops
    // early at the freed slot.
    const std::size_t mask = table_.size() - 1;
    std::size_t gap = static_cast<std::size_t>(slot - table_.data());
    for (std::size_t i = (gap + 1) & mask; table_[i]; i = (i + 1) & mask) {
        const std::size_t want = home(refs_[table_[i] - 1]);
        // Moves up unless its home lies in the cyclic range (gap, i].
        if (((i - want) & mask) >= ((i - gap) & mask)) {
            table_[gap] = table_[i];
            gap = i;
        }
    }
    table_[gap] = 0;
    --members_;
}

void ActiveList::reindex() {
    std::fill(table_.begin(), table_.end(), 0u);
    members_ = 0;
    duplicates_ = false;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
        if (hole(i)) continue;
        if (refs_[i].generation() == 0) continue;  // never indexed: edits of it search
        if (find(refs_[i]))
            duplicates_ = true;
        else
            insert(static_cast<std::uint32_t>(i));
    }
    indexed_ = true;
}

void ActiveList::append(ObjectRef neuron, const NeironScript* script) {
    refs_.push_back(neuron);
    entries_.push_back({neuron, script});
    seen_.push_back(Seen{});
}

bool ActiveList::addSlow(ObjectRef neuron, const NeironScript* script) {
    squeeze();
    if (std::find(refs_.begin(), refs_.end(), neuron) != refs_.end()) return false;
    append(neuron, script);
    indexed_ = false;
    return true;
}

void ActiveList::removeSlow(ObjectRef neuron) {
    squeeze();
    const auto it = std::find(refs_.begin(), refs_.end(), neuron);
    if (it == refs_.end()) return;
    const auto at = it - refs_.begin();
    refs_.erase(it);
    entries_.erase(entries_.begin() + at);
    seen_.erase(seen_.begin() + at);
    indexed_ = false;
}

bool ActiveList::add(ObjectRef neuron, const NeironScript* script) {
    if (!indexed_) reindex();
    if (duplicates_ || neuron.generation() == 0) return addSlow(neuron, script);
    if (find(neuron)) return false;
    append(neuron, script);
    insert(static_cast<std::uint32_t>(refs_.size() - 1));
    return true;
}

void ActiveList::remove(ObjectRef neuron) {
    if (!indexed_) reindex();
    if (duplicates_ || neuron.generation() == 0) return removeSlow(neuron);
    std::uint32_t* slot = find(neuron);
    if (!slot) return;
    const std::size_t at = *slot - 1;
    erase(slot);
    refs_[at] = ObjectRef{};
    entries_[at] = ActiveNeiron{};
    seen_[at] = Seen{kHoleSlot, 0};
    ++holes_;
    // Squeezed once holes fill a quarter of the storage: each member then moves once for
    // every few that left, and the gathering walk skips at most a third as many as it reads.
    if (holes_ >= 16 && holes_ * 4 >= refs_.size()) squeeze();
}

// --- the area's reads of it
// ------------------------------------------------------------------------

AreaScript::ActiveNeiron& AreaScript::resolve(std::size_t i) const {
    const ObjectRef ref = NeironActionList.refs_[i];
    ActiveNeiron& entry = NeironActionList.entries_[i];
    if (entry.script && entry.neuron == ref && world().record(ref)) return entry;
    entry.neuron = ref;
    entry.script = world().get<NeironScript>(ref);
    // What the gathering walk confirmed belonged to the entry's former neuron: it confirms
    // the new one, and reads its position, itself.
    NeironActionList.seen_[i].generation = 0;
    return entry;
}

const NeironScript* AreaScript::activeNeiron(std::size_t i) const {
    NeironActionList.squeeze();
    return resolve(i).script;
}

std::span<const ActiveNeiron> AreaScript::activeNeirons() const {
    const ActiveList& list = NeironActionList;
    World& w = world();
    ComponentPool<NeironScript>& pool = w.pool<NeironScript>();
    const std::uint32_t* generations = pool.generationData();
    const std::uint8_t* flags = pool.flagData();
    const std::size_t n = list.refs_.size();
    const ObjectRef* refs = list.refs_.data();
    ActiveNeiron* entries = list.entries_.data();
    ActiveList::Seen* seen = list.seen_.data();
    const std::uint64_t moves = w.transformChangeCount();
    const bool moved = list.positionsAt_ != moves;
    // While no component lost its mark, a confirmed member's slot holds the same neuron: only
    // its charge is read from the pool then.
    const std::uint32_t lost = w.componentsLostCount();
    const bool check = list.lostAt_ != lost;
    // The members lie scattered over the pool: their charges (and generations, when they are
    // checked) are asked for a few places ahead, so that the fetches overlap.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && seen[i + kAhead].generation != 0) {
            const std::uint32_t ahead = seen[i + kAhead].slot;
            if (check) __builtin_prefetch(generations + ahead);
            __builtin_prefetch(&pool.hotBlock(ahead).charge[ahead & (kComponentBlockSize - 1)]);
        }
        ActiveList::Seen& s = seen[i];
        if (s.slot == ActiveList::kHoleSlot) continue;
        const ObjectRef ref = refs[i];
        ActiveNeiron& entry = entries[i];
        if (s.generation == 0 || entry.neuron != ref ||
            (check && (generations[s.slot] != s.generation || !(flags[s.slot] & kSlotLive)))) {
            // New here, written from outside, or its neuron (being) destroyed: look the member
            // up again through its record.
            entry.neuron = ref;
            entry.script = w.get<NeironScript>(ref);
            if (!entry.script) {
                s.generation = 0;
                continue;
            }
            s.slot = entry.script->key().slot;
            s.generation = pool.generation(s.slot);
            entry.position = ref.position();
        } else if (moved) {
            // A root object's world position is its local one.
            const World::Record* record = w.record(ref);
            entry.position =
                record->parent == World::kNone ? record->localPosition : ref.position();
        }
        entry.charge = pool.hotBlock(s.slot).charge[s.slot & (kComponentBlockSize - 1)];
    }
    list.positionsAt_ = moves;
    list.lostAt_ = lost;
    return {entries, n};
}

void AreaScript::addActive(ObjectRef neuron, NeironScript* script) {
    ActiveList& list = NeironActionList;
    if (!list.add(neuron, script) || !script) return;
    // The new member, at the back, is confirmed here, where its component is at hand: the
    // walk would have to fetch the component before it could even ask for its generation.
    World& w = world();
    ActiveList::Seen& s = list.seen_.back();
    s.slot = script->key().slot;
    s.generation = w.pool<NeironScript>().generation(s.slot);
    list.entries_.back().position = neuron.position();
}

void AreaScript::removeActive(ObjectRef neuron) {
    NeironActionList.remove(neuron);
}

}  // namespace nw
