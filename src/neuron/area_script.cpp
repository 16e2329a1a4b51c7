#include "neuron/area_script.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "neuron/neiron_script.hpp"
#include "neuron/vector_math.hpp"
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
    std::size_t walked = 0;
    const bool follow = indexed_ && !duplicates_ && !table_.empty();
    // The index slots of the members lie anywhere in the index: each is asked for a few
    // members ahead, so that their fetches overlap.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = refs_.size();
    for (std::size_t from = 0; from < n; ++from) {
        if (follow && from + kAhead < n) __builtin_prefetch(&table_[home(refs_[from + kAhead])]);
        if (hole(from)) continue;
        if (from < walked_) walked = to + 1;
        if (to != from) {
            // The member's index slot follows it. Entries that name no object have none, and no
            // edit uses the index while an object is listed twice.
            if (follow && refs_[from].generation() != 0) {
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
    walked_ = walked;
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
    walked_ = 0;
}

bool ActiveList::addNow(ObjectRef neuron, const NeironScript* script) {
    if (!indexed_) reindex();
    if (duplicates_ || neuron.generation() == 0) return addSlow(neuron, script);
    if (find(neuron)) return false;
    append(neuron, script);
    insert(static_cast<std::uint32_t>(refs_.size() - 1));
    return true;
}

void ActiveList::removeNow(ObjectRef neuron) {
    if (!indexed_) reindex();
    if (duplicates_ || neuron.generation() == 0) return removeSlow(neuron);
    std::uint32_t* slot = find(neuron);
    if (!slot) return;
    const std::size_t at = *slot - 1;
    erase(slot);
    // The reference a hole keeps is never read: the hole mark is, and the entry the walks
    // give out shows no neuron.
    entries_[at] = ActiveNeiron{};
    seen_[at] = Seen{kHoleSlot, 0, &kNoCharge};
    ++holes_;
    // Squeezed once holes fill a quarter of the storage: each member then moves once for
    // every few that left, and the gathering walk skips at most a third as many as it reads.
    if (holes_ >= 16 && holes_ * 4 >= refs_.size()) squeeze();
}

void ActiveList::defer(ObjectRef neuron, const NeironScript* script, bool adding) {
    if (pending_.size() == kMaxPending) applyPending();
    if (pending_.capacity() == 0) pending_.reserve(kMaxPending);
    pending_.push_back({neuron, script, adding && script ? script->key().slot : 0, adding});
}

void ActiveList::applyPending() {
    constexpr std::size_t kAhead = 4;
    const std::size_t n = pending_.size();
    for (std::size_t i = 0; i < n && i < kAhead; ++i)
        prefetch(pending_[i].neuron);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) prefetch(pending_[i + kAhead].neuron);
        const Pending& p = pending_[i];
        if (!p.adding) {
            removeNow(p.neuron);
        } else if (addNow(p.neuron, p.script) && p.script) {
            // The new member, at the back, takes its slot from the component at hand; its
            // generation and position are read by the next walk, which asks for them ahead of
            // its reads. Many members join and leave between two walks of a large area's list,
            // and a read here would wait for each of them in turn.
            Seen& s = seen_.back();
            s.slot = p.slot;
            s.generation = kUnread;
        }
    }
    pending_.clear();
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
    NeironActionList.walked_ = 0;
    return entry;
}

const NeironScript* AreaScript::activeNeiron(std::size_t i) const {
    NeironActionList.settle();
    return resolve(i).script;
}

// One walk over the list's storage that brings each entry up to date, holes included, and
// notes afterwards what it has seen of the world.
struct ActiveList::Walk {
    const ActiveList& list;
    World& w;
    ComponentPool<NeironScript>& pool;
    const std::uint32_t* generations;
    const std::uint8_t* flags;
    const std::size_t n;
    const ObjectRef* refs;
    ActiveNeiron* entries;
    Seen* seen;
    const std::uint64_t moves;
    const bool moved;
    // While no component lost its mark, a confirmed member's slot holds the same neuron: only
    // its charge is read from the pool then.
    const std::uint32_t lost;
    const bool check;
    // The front places that only need their charges read again.
    const std::size_t known;
    // Whether an entry was left unconfirmed: the next walk looks at every entry again.
    bool unconfirmed = false;

    Walk(const ActiveList& l, World& world)
        : list(l),
          w(world),
          pool(world.pool<NeironScript>()),
          generations(pool.generationData()),
          flags(pool.flagData()),
          n(l.refs_.size()),
          refs(l.refs_.data()),
          entries(l.entries_.data()),
          seen(l.seen_.data()),
          moves(world.transformChangeCount()),
          moved(l.positionsAt_ != moves),
          lost(world.componentsLostCount()),
          check(l.lostAt_ != lost),
          known(moved || check ? 0 : std::min(l.walked_, n)) {}

    // The members lie scattered over the pool: their charges (and generations, when they are
    // checked or still unread, and the records of the unread) are asked for a few places
    // ahead, so that the fetches overlap.
    static constexpr std::size_t kAhead = 8;

    void visit(std::size_t i) {
        if (i < known) {
            if (i + kAhead < known) __builtin_prefetch(seen[i + kAhead].charge);
            entries[i].charge = *seen[i].charge;
            return;
        }
        if (i + kAhead < n && seen[i + kAhead].generation != 0) {
            const Seen& a = seen[i + kAhead];
            const std::uint32_t ahead = a.slot;
            const bool unread = a.generation == kUnread;
            if (check || unread) __builtin_prefetch(generations + ahead);
            if (unread) w.prefetch(refs[i + kAhead]);
            __builtin_prefetch(&pool.hotBlock(ahead).charge[ahead & (kComponentBlockSize - 1)]);
        }
        Seen& s = seen[i];
        if (s.slot == kHoleSlot) return;
        const ObjectRef ref = refs[i];
        ActiveNeiron& entry = entries[i];
        if (s.generation == kUnread && !check && entry.neuron == ref) {
            // Joined since the last walk, and no component lost its mark since then: the slot
            // taken from the component at hand still holds it.
            s.generation = pool.generation(s.slot);
            entry.position = ref.position();
        } else if (s.generation == 0 || s.generation == kUnread || entry.neuron != ref ||
                   (check &&
                    (generations[s.slot] != s.generation || !(flags[s.slot] & kSlotLive)))) {
            // New here, written from outside, or its neuron (being) destroyed: look the member
            // up again through its record.
            entry.neuron = ref;
            entry.script = w.get<NeironScript>(ref);
            if (!entry.script) {
                s.generation = 0;
                s.charge = &kNoCharge;
                unconfirmed = true;
                return;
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
        s.charge = &pool.hotBlock(s.slot).charge[s.slot & (kComponentBlockSize - 1)];
        entry.charge = *s.charge;
    }

    void finish() const {
        list.positionsAt_ = moves;
        list.lostAt_ = lost;
        list.walked_ = unconfirmed ? 0 : n;
    }
};

std::span<const ActiveNeiron> AreaScript::activeNeirons() const {
    NeironActionList.applyDeferred();
    ActiveList::Walk walk(NeironActionList, world());
    for (std::size_t i = 0; i < walk.n; ++i)
        walk.visit(i);
    walk.finish();
    return {walk.entries, walk.n};
}

namespace {
using Floats4 = float __attribute__((vector_size(16)));
using Lanes4 = std::int32_t __attribute__((vector_size(16)));
}  // namespace

namespace {

// Adds the pulls of four entries with the given charges to the sums, one entry after another.
[[gnu::always_inline]] inline void addPulls(const ActiveNeiron* e, Floats4 charge, ObjectRef self,
                                            Vec3 P, float& sx, float& sy, float& sz) {
    const Floats4 x = {e[0].position.x - P.x, e[1].position.x - P.x, e[2].position.x - P.x,
                       e[3].position.x - P.x};
    const Floats4 y = {e[0].position.y - P.y, e[1].position.y - P.y, e[2].position.y - P.y,
                       e[3].position.y - P.y};
    const Floats4 z = {e[0].position.z - P.z, e[1].position.z - P.z, e[2].position.z - P.z,
                       e[3].position.z - P.z};
    const Floats4 length = _mm_sqrt_ps((x * x + y * y) + z * z);
    const Floats4 zero = {};
    const Lanes4 counted = {
        -static_cast<std::int32_t>(e[0].neuron != self && e[0].script != nullptr),
        -static_cast<std::int32_t>(e[1].neuron != self && e[1].script != nullptr),
        -static_cast<std::int32_t>(e[2].neuron != self && e[2].script != nullptr),
        -static_cast<std::int32_t>(e[3].neuron != self && e[3].script != nullptr)};
    const auto far = length > 1e-05f;
    const Floats4 cx = counted ? charge * (far ? x / length : zero) : zero;
    const Floats4 cy = counted ? charge * (far ? y / length : zero) : zero;
    const Floats4 cz = counted ? charge * (far ? z / length : zero) : zero;
    for (int k = 0; k < 4; ++k) {
        sx += cx[k];
        sy += cy[k];
        sz += cz[k];
    }
}

}  // namespace

Vec3 AreaScript::pullOn(ObjectRef self, Vec3 P) const {
    // The directions are worked out four at a time (square roots and divisions are the cost);
    // the sum is still taken one entry after another, so it rounds exactly as the plain loop
    // does. A left-out entry adds +0 instead, which changes nothing: a sum that starts at +0
    // never becomes -0. Holes lie anywhere, so a branch on them would be mispredicted often.
    NeironActionList.applyDeferred();
    ActiveList::Walk walk(NeironActionList, world());
    const std::size_t n = walk.n;
    const ActiveNeiron* entries = walk.entries;
    const ActiveList::Seen* seen = walk.seen;
    float sx = 0, sy = 0, sz = 0;
    std::size_t i = 0;
    // The places the last walk left confirmed, in groups of four: only their charges are read,
    // straight into the sums (the entries keep what the last full read gave), in a loop that
    // calls nothing, so that the sums stay in registers.
    constexpr std::size_t kAhead = ActiveList::Walk::kAhead;
    for (const std::size_t known = walk.known & ~std::size_t{3}; i < known; i += 4) {
        if (i + kAhead + 4 <= known) {
            __builtin_prefetch(seen[i + kAhead].charge);
            __builtin_prefetch(seen[i + kAhead + 1].charge);
            __builtin_prefetch(seen[i + kAhead + 2].charge);
            __builtin_prefetch(seen[i + kAhead + 3].charge);
        }
        const Floats4 charge = {*seen[i].charge, *seen[i + 1].charge, *seen[i + 2].charge,
                                *seen[i + 3].charge};
        addPulls(entries + i, charge, self, P, sx, sy, sz);
    }
    for (; i + 4 <= n; i += 4) {
        walk.visit(i);
        walk.visit(i + 1);
        walk.visit(i + 2);
        walk.visit(i + 3);
        const ActiveNeiron* e = entries + i;
        addPulls(e, Floats4{e[0].charge, e[1].charge, e[2].charge, e[3].charge}, self, P, sx, sy,
                 sz);
    }
    Vec3 sum(sx, sy, sz);
    for (; i < n; ++i) {
        walk.visit(i);
        const ActiveNeiron& entry = entries[i];
        if (entry.neuron == self || !entry.script) continue;
        sum += entry.charge * directionOf(entry.position - P);
    }
    walk.finish();
    return sum;
}

void AreaScript::addActive(ObjectRef neuron, NeironScript* script) {
    NeironActionList.defer(neuron, script, true);
}

void AreaScript::removeActive(ObjectRef neuron) {
    NeironActionList.defer(neuron, nullptr, false);
}

}  // namespace nw
