#pragma once
// An area: a group of neurons with their shared charge curves, their active list and the novelty
// level built from the novelty messages of its associative neurons.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/message.hpp"

namespace nw {

struct NeironScript;

// One novelty message with its remaining life.
struct MessageTime {
    float Originality = 0;
    float TimeOrigin = 0.5f;
};

// One member of an area's active list as AreaScript::activeNeirons() gives it out: the neuron
// component (null when the object is gone or is no neuron, and then the rest means nothing),
// its world position and its charge. The list itself keeps only what the direction
// computation reads, by place.
struct ActiveNeiron {
    ObjectRef neuron;
    const NeironScript* script = nullptr;
    Vec3 position{0};
    float charge = 0;
};

// The neurons of an area in the order they became active. Readers see a plain sequence; the
// area edits it in constant time: an index from each member to its place finds it, and a
// member that leaves only leaves a hole, squeezed out in order before anyone reads the
// sequence and, in between, whenever holes make up a quarter of the storage. Responses start
// and end by the thousand in every step, always somewhere in the middle of the list, and
// moving the tail down for each of them was a large part of a step.
//
// The edits of responses (defer()) are kept in order and made together at the next read or
// other edit: between two edits of an area a step passes through far more memory than the
// cache holds, and made one at a time, each edit waited for its index slot. Made together,
// each slot is asked for a few edits ahead, so that the fetches overlap. Every reader makes
// them first and sees the sequence they lead to.
class ActiveList {
  public:
    using value_type = ObjectRef;
    using iterator = const ObjectRef*;
    using const_iterator = const ObjectRef*;

    ActiveList() = default;
    // A copy holds the same sequence; what it caches about the members is found again.
    ActiveList(const ActiveList& other) { assign(other.begin(), other.end()); }
    ActiveList& operator=(const ActiveList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    ActiveList& operator=(std::initializer_list<ObjectRef> refs) {
        assign(refs.begin(), refs.end());
        return *this;
    }
    ActiveList& operator=(const std::vector<ObjectRef>& refs) {
        assign(refs.begin(), refs.end());
        return *this;
    }

    std::size_t size() const {
        applyDeferred();
        return refs_.size() - holes_;
    }
    bool empty() const { return size() == 0; }
    const ObjectRef& operator[](std::size_t i) const {
        settle();
        return refs_[i];
    }
    // The caller may write through the reference, so the index is rebuilt before the next edit
    // and the next walk confirms every entry afresh.
    ObjectRef& operator[](std::size_t i) {
        settle();
        indexed_ = false;
        walked_ = 0;
        rewritten_ = true;
        return refs_[i];
    }
    const ObjectRef* begin() const {
        settle();
        return refs_.data();
    }
    const ObjectRef* end() const {
        settle();
        return refs_.data() + refs_.size();
    }

    template <class It>
    void assign(It first, It last);
    void clear() { assign(refs_.end(), refs_.end()); }

    friend bool operator==(const ActiveList& a, const std::vector<ObjectRef>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const ActiveList& a, const ActiveList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // Appends the neuron unless it is listed; false when it was.
    bool add(ObjectRef neuron) {
        settle();
        return addNow(neuron);
    }
    // Takes the first entry naming the object off the list, if there is one.
    void remove(ObjectRef neuron) {
        settle();
        removeNow(neuron);
    }
    // add() (with the member's slot taken from `script`, see AreaScript::addActive) or
    // remove(), made at the next read or other edit.
    void defer(ObjectRef neuron, const NeironScript* script, bool adding);
    // Asks for the part of the index where an edit for the object starts looking.
    void prefetch(ObjectRef neuron) const {
        if (!table_.empty()) __builtin_prefetch(&table_[home(neuron)]);
    }

  private:
    friend struct AreaScript;
    struct Walk;

    // Where a place's charge is read when its member is not confirmed, and where a hole's is:
    // the two zeros lie apart, so that the charge's place alone tells a hole.
    static constexpr float kNoCharge = 0;
    static constexpr float kHoleCharge = 0;
    // What the gathering walk last confirmed of each place: the pool slot of the member's
    // neuron component and that slot's generation then (0: nothing confirmed yet); where its
    // charge lies in the pool's charge array is kept apart, in charges_, since the sums of the
    // pulls read that and nothing else of a confirmed place. A place whose member left reads
    // its charge from kHoleCharge; that is all its leaving writes, since the places lie
    // anywhere and each other line written would be one more wait. A member that joined
    // through addActive() has its slot and kUnread: its generation and position are read by
    // the first walk that meets it.
    struct Seen {
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
    };
    static constexpr std::uint32_t kUnread = 0xffffffffu;
    bool hole(std::size_t at) const { return charges_[at] == &kHoleCharge; }
    // The position of a place as the walks read it, in both forms they keep.
    void place(std::size_t at, Vec3 p) const {
        xs_[at] = p.x;
        ys_[at] = p.y;
        zs_[at] = p.z;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) unbounded_ = true;
    }
    // The first place in [from, to) that names the object, or `to`.
    std::size_t nextPlaceOf(ObjectRef r, std::size_t from, std::size_t to) const;

    // Makes the deferred edits: what every reader does first. The walks of the direction
    // computation read the storage, holes and all; the other readers see the sequence, with
    // the holes squeezed out.
    void applyDeferred() const {
        // Only a list edited through a non-const path has deferred edits, so the list is no
        // const object then: readers are const for the sequence they show.
        if (!pending_.empty()) const_cast<ActiveList&>(*this).applyPending();
    }
    void settle() const {
        applyDeferred();
        squeeze();
    }
    // The slot of the neuron component to add is read at once: by the time the edit is
    // made, the neuron may be gone.
    struct Pending {
        ObjectRef neuron;
        const NeironScript* script;
        std::uint32_t slot;
        bool adding;
    };
    // Deferred edits are made once this many wait, so that their list never grows again.
    static constexpr std::size_t kMaxPending = 64;
    void applyPending();
    bool addNow(ObjectRef neuron);
    void removeNow(ObjectRef neuron);
    void squeeze() const;
    // The index maps an object to its place in the storage: each of its slots holds that place
    // plus one (0 is free), found from the object's slot number and confirmed against the
    // stored reference, which the walks keep in the cache. Four bytes a slot, at most half
    // full, it is small enough to stay near as well.
    std::size_t home(ObjectRef r) const {
        return static_cast<std::size_t>((r.index() * 0x9E3779B9u) >> 8) & (table_.size() - 1);
    }
    std::uint32_t* find(ObjectRef r);
    void insert(std::uint32_t at);
    void erase(std::uint32_t* slot);
    // The index rebuilt from the storage, after the sequence was written from outside.
    void reindex();
    // Edits that cannot use the index: entries written from outside may name an object twice
    // or name none. They keep the old behaviour through a linear search.
    bool addSlow(ObjectRef neuron);
    void removeSlow(ObjectRef neuron);
    void append(ObjectRef neuron);

    // The members at their storage places, holes included, with what the direction
    // computation last read of them. Only what the sums and the walks read is kept by place,
    // since squeezes move all of it: each other array would be one more to move.
    mutable std::vector<ObjectRef> refs_;
    mutable std::vector<const float*> charges_;
    mutable std::vector<Seen> seen_;
    // The positions the walks last read, by coordinate, so that the sum of the pulls takes
    // them a group of places at a time. A hole keeps its member's, or the origin.
    mutable std::vector<float> xs_, ys_, zs_;
    // Whether a position that is not finite was read since the sequence was last given whole:
    // the pull of a hole at such a place would not be a zero.
    mutable bool unbounded_ = false;
    // The places that the last walk left confirmed or holes, from the front: while nothing
    // moved, no component lost its mark and no entry was written from outside, the walk only
    // reads their charges again. Places further back joined since.
    mutable std::size_t walked_ = 0;
    // The world's count of transform changes when the walk last read the members' positions:
    // while it stands, no member has moved, and each one's position is the one kept.
    mutable std::uint64_t positionsAt_ = 0;
    // The world's count of components that lost their live mark when the walk last checked
    // every confirmed member against its pool: while it stands, no confirmed slot was freed,
    // and a member confirmed since (at its start) holds as well.
    mutable std::uint32_t lostAt_ = 0;
    mutable std::size_t holes_ = 0;
    // Open addressing with linear probing; squeezing moves the places it holds along.
    mutable std::vector<std::uint32_t> table_;
    std::size_t members_ = 0;
    bool indexed_ = true;
    // Set by a rebuild that found an object listed twice.
    bool duplicates_ = false;
    std::vector<Pending> pending_;
    // Set when an entry may have been written from outside: what the walks confirmed of each
    // place may belong to another object then, and the next walk confirms every place afresh.
    mutable bool rewritten_ = false;
    // The entries as activeNeirons() gives them out, filled from the places when asked for.
    mutable std::vector<ActiveNeiron> view_;
};

template <class It>
void ActiveList::assign(It first, It last) {
    std::vector<ObjectRef> refs(first, last);
    // What the deferred edits would have made is replaced as a whole.
    pending_.clear();
    refs_.swap(refs);
    const std::size_t n = refs_.size();
    charges_.assign(n, &kNoCharge);
    seen_.assign(n, Seen{});
    xs_.assign(n, 0.0f);
    ys_.assign(n, 0.0f);
    zs_.assign(n, 0.0f);
    unbounded_ = false;
    walked_ = 0;
    holes_ = 0;
    indexed_ = false;
    rewritten_ = false;
}

struct AreaScript : Component {
    bool Global = false;
    ActiveList NeironActionList;
    bool BallBool = false;
    float R = 0;
    float S = 0;
    float H = 0;
    float L = 0;
    std::string Name;
    float ColorR = 1;
    float ColorG = 1;
    float ColorB = 1;
    std::int32_t amount = 0;
    std::array<float, 16> Spike1{};
    std::array<float, 16> Spike2{};
    float LevelOriginality = 0;
    std::vector<MessageTime> MessageList;
    std::vector<MessageTime> DeleteInt;

    static void registerMessages(MessageTable<AreaScript>& t);

    void start() { ApplyAreaColor(); }
    // Paints the volume in the area colour at a quarter opacity; the global area has none.
    void ApplyAreaColor();
    void MessageOriginality(float originality);
    // Ages the novelty messages and recomputes the level.
    void physicsStep();

    using ActiveNeiron = nw::ActiveNeiron;

    // Entry i of NeironActionList as its neuron component, or null when that object is gone or
    // has none.
    const NeironScript* activeNeiron(std::size_t i) const;
    // Every entry of NeironActionList in the list's order, with position and charge read now,
    // and between them holes left by neurons that went off the list, which read as entries
    // with no neuron. Each firing of an associative neuron reads all of them, so the walk
    // reads only dense arrays while nothing moved: a member is confirmed through its neuron
    // component's pool generation, its charge comes from the pool's charge array, and its
    // position is read again from its record only after a transform changed somewhere. The
    // span stays valid until the next call, or until the list or an entry's object changes.
    std::span<const ActiveNeiron> activeNeirons() const;
    // The pull of the active neurons on the point P: the sum over the entries of
    // activeNeirons() of charge * directionOf(position - P), in the list's order, leaving out
    // `self` and entries with no neuron. The entries are gathered and summed in one walk, so
    // that the fetches of each entry overlap the additions of the ones before it.
    Vec3 pullOn(ObjectRef self, Vec3 P) const;
    // Adds a neuron to the active list unless it is listed, and takes it off again.
    void addActive(ObjectRef neuron, NeironScript* script);
    void removeActive(ObjectRef neuron);
};

}  // namespace nw
