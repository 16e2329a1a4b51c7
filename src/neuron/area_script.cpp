#include "neuron/area_script.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "neuron/area_pull_internal.hpp"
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
            charges_[to] = charges_[from];
            seen_[to] = seen_[from];
            xs_[to] = xs_[from];
            ys_[to] = ys_[from];
            zs_[to] = zs_[from];
        }
        ++to;
    }
    refs_.resize(to);
    charges_.resize(to);
    seen_.resize(to);
    xs_.resize(to);
    ys_.resize(to);
    zs_.resize(to);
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

void ActiveList::append(ObjectRef neuron) {
    refs_.push_back(neuron);
    charges_.push_back(&kNoCharge);
    seen_.push_back(Seen{});
    xs_.push_back(0.0f);
    ys_.push_back(0.0f);
    zs_.push_back(0.0f);
}

bool ActiveList::addSlow(ObjectRef neuron) {
    squeeze();
    if (std::find(refs_.begin(), refs_.end(), neuron) != refs_.end()) return false;
    append(neuron);
    indexed_ = false;
    return true;
}

void ActiveList::removeSlow(ObjectRef neuron) {
    squeeze();
    const auto it = std::find(refs_.begin(), refs_.end(), neuron);
    if (it == refs_.end()) return;
    const auto at = it - refs_.begin();
    refs_.erase(it);
    charges_.erase(charges_.begin() + at);
    seen_.erase(seen_.begin() + at);
    xs_.erase(xs_.begin() + at);
    ys_.erase(ys_.begin() + at);
    zs_.erase(zs_.begin() + at);
    indexed_ = false;
    walked_ = 0;
}

bool ActiveList::addNow(ObjectRef neuron) {
    if (!indexed_) reindex();
    if (duplicates_ || neuron.generation() == 0) return addSlow(neuron);
    if (find(neuron)) return false;
    append(neuron);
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
    // The reference, the slot and the position a hole keeps are never read as a member's: the
    // hole mark is, and the walks give out the entry as one with no neuron.
    charges_[at] = &kHoleCharge;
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
        } else if (addNow(p.neuron) && p.script) {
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

const NeironScript* AreaScript::activeNeiron(std::size_t i) const {
    NeironActionList.settle();
    return world().get<NeironScript>(NeironActionList.refs_[i]);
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
    const float** charges;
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
          charges(l.charges_.data()),
          seen(l.seen_.data()),
          moves(world.transformChangeCount()),
          moved(l.positionsAt_ != moves),
          lost(world.componentsLostCount()),
          check(l.lostAt_ != lost),
          known(moved || check ? 0 : std::min(l.walked_, n)) {
        if (l.rewritten_) {
            // The slots confirmed may be those of the objects that were written over.
            for (std::size_t i = 0; i < n; ++i)
                seen[i].generation = 0;
            l.rewritten_ = false;
        }
    }

    // The members lie scattered over the pool: their charges (and generations, when they are
    // checked or still unread, and the records of the unread) are asked for a few places
    // ahead, so that the fetches overlap.
    static constexpr std::size_t kAhead = 8;

    void visit(std::size_t i) {
        if (i < known) {
            // Confirmed, or a hole: the readers take the charge through the place's pointer.
            if (i + kAhead < known) __builtin_prefetch(charges[i + kAhead]);
            return;
        }
        if (i + kAhead < n && seen[i + kAhead].generation != 0 &&
            charges[i + kAhead] != &kHoleCharge) {
            const Seen& a = seen[i + kAhead];
            const std::uint32_t ahead = a.slot;
            const bool unread = a.generation == kUnread;
            if (check || unread) __builtin_prefetch(generations + ahead);
            if (unread) w.prefetch(refs[i + kAhead]);
            __builtin_prefetch(&pool.hotBlock(ahead).charge[ahead & (kComponentBlockSize - 1)]);
        }
        Seen& s = seen[i];
        if (charges[i] == &kHoleCharge) return;
        const ObjectRef ref = refs[i];
        if (s.generation == kUnread && !check) {
            // Joined since the last walk, and no component lost its mark since then: the slot
            // taken from the component at hand still holds it.
            s.generation = pool.generation(s.slot);
            list.place(i, w.positionOf(ref));
        } else if (s.generation == 0 || s.generation == kUnread ||
                   (check &&
                    (generations[s.slot] != s.generation || !(flags[s.slot] & kSlotLive)))) {
            // New here, written from outside, or its neuron (being) destroyed: look the member
            // up again through its record.
            const NeironScript* script = w.get<NeironScript>(ref);
            if (!script) {
                s.generation = 0;
                charges[i] = &kNoCharge;
                unconfirmed = true;
                return;
            }
            s.slot = script->key().slot;
            s.generation = pool.generation(s.slot);
            list.place(i, w.positionOf(ref));
        } else if (moved) {
            list.place(i, w.positionOf(ref));
        }
        charges[i] = &pool.hotBlock(s.slot).charge[s.slot & (kComponentBlockSize - 1)];
    }

    // Whether the walk left place i a neuron's: a hole, or an entry that names no neuron,
    // reads its charge from one of the two zeros of its own.
    bool counted(std::size_t i) const {
        return charges[i] != &kNoCharge && charges[i] != &kHoleCharge;
    }

    void finish() const {
        list.positionsAt_ = moves;
        list.lostAt_ = lost;
        list.walked_ = unconfirmed ? 0 : n;
    }
};

std::span<const ActiveNeiron> AreaScript::activeNeirons() const {
    NeironActionList.applyDeferred();
    const ActiveList& list = NeironActionList;
    ActiveList::Walk walk(list, world());
    for (std::size_t i = 0; i < walk.n; ++i)
        walk.visit(i);
    walk.finish();
    list.view_.resize(walk.n);
    for (std::size_t i = 0; i < walk.n; ++i) {
        ActiveNeiron& e = list.view_[i];
        if (list.hole(i)) {
            e = ActiveNeiron{};
            continue;
        }
        const bool neuron = walk.counted(i);
        e.neuron = walk.refs[i];
        e.script = neuron ? walk.pool.item(walk.seen[i].slot) : nullptr;
        e.position = Vec3(list.xs_[i], list.ys_[i], list.zs_[i]);
        e.charge = *walk.charges[i];
    }
    return {list.view_.data(), walk.n};
}

// --- the pull of the active neurons
// ------------------------------------------------------------------------

namespace {

using Floats4 = float __attribute__((vector_size(16)));
using Lanes4 = std::int32_t __attribute__((vector_size(16)));
using Floats8 = float __attribute__((vector_size(32)));

// The helpers below pass wide vectors by value. They are inlined into the sum of their width,
// compiled for processors that have such vectors, and never cross a call, so the note that the
// calling convention differs with and without AVX is moot. GCC gives the note at the end of the
// file, so it is turned off from here to the end.
#pragma GCC diagnostic ignored "-Wpsabi"

// The sums of each width inline everything they call, so that the wide sum's helpers become
// code for processors with AVX.
inline Floats4 rootOf(Floats4 v) {
    return _mm_sqrt_ps(v);
}
// The wide forms are written with no instructions of their own, only in halves and vector
// arithmetic: a helper for processors with AVX, called from the sums' code that is written once
// for every width, would change how vectors are passed, which some compilers refuse. Inlined
// into the wide sum, they become its instructions; a square root of half the lanes costs about
// as much a lane as one of all of them.
inline Floats4 lowHalf(Floats8 v) {
    return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}
inline Floats4 highHalf(Floats8 v) {
    return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}
inline Floats8 rootOf(Floats8 v) {
    const Floats4 low = _mm_sqrt_ps(lowHalf(v)), high = _mm_sqrt_ps(highHalf(v));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Adds the pulls (cx, cy, cz) of a group of places to the sums of x, y and z in the first three
// floats of `sum`, one place after another. A place's pull goes to all three sums in one
// addition, which rounds each of them exactly as an addition of its own does; the sums are a
// chain of additions, and this keeps it one addition long a place.
inline void addInOrder(Floats4& sum, Floats4 cx, Floats4 cy, Floats4 cz) {
    const Floats4 zero = {};
    const Floats4 xy01 = _mm_unpacklo_ps(cx, cy);   // x0 y0 x1 y1
    const Floats4 xy23 = _mm_unpackhi_ps(cx, cy);   // x2 y2 x3 y3
    const Floats4 z01 = _mm_unpacklo_ps(cz, zero);  // z0 0 z1 0
    const Floats4 z23 = _mm_unpackhi_ps(cz, zero);  // z2 0 z3 0
    sum += _mm_movelh_ps(xy01, z01);
    sum += _mm_movehl_ps(z01, xy01);
    sum += _mm_movelh_ps(xy23, z23);
    sum += _mm_movehl_ps(z23, xy23);
}
inline void addInOrder(Floats4& sum, Floats8 cx, Floats8 cy, Floats8 cz) {
    addInOrder(sum, lowHalf(cx), lowHalf(cy), lowHalf(cz));
    addInOrder(sum, highHalf(cx), highHalf(cy), highHalf(cz));
}

template <class V>
V loadLanes(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The pulls on P of the places [from, to) of the columns added to `sum` in their order, with
// their directions worked out V's lanes at a time (square roots and divisions are the cost),
// then four at a time and one at a time for the last places. Every place counts: the caller
// leaves out the ones that must not.
template <class V>
void addPullsOf(const detail::PullColumns& c, std::size_t from, std::size_t to, Vec3 P,
                Floats4& total) {
    constexpr std::size_t kLanes = sizeof(V) / sizeof(float);
    // The charges lie scattered over the pool; each is asked for this many places ahead, so
    // that the fetches overlap. The columns themselves are read in order and come by
    // themselves.
    constexpr std::size_t kAhead = 16;
    const V zero = {};
    const V px = zero + P.x, py = zero + P.y, pz = zero + P.z;
    struct Pulls {
        V x, y, z;
    };
    auto pullsAt = [&](std::size_t i) {
        if (i + kAhead + kLanes <= c.count) {
            for (std::size_t k = 0; k < kLanes; ++k)
                __builtin_prefetch(c.charge(i + kAhead + k));
        }
        V charge;
        for (std::size_t k = 0; k < kLanes; ++k)
            charge[k] = *c.charge(i + k);
        const V x = loadLanes<V>(c.xs + i) - px;
        const V y = loadLanes<V>(c.ys + i) - py;
        const V z = loadLanes<V>(c.zs + i) - pz;
        // As directionOf() does it: the same operations in the same order, lane by lane.
        const V length = rootOf((x * x + y * y) + z * z);
        const auto far = length > 1e-05f;
        return Pulls{charge * (far ? x / length : zero), charge * (far ? y / length : zero),
                     charge * (far ? z / length : zero)};
    };
    // Kept here, so that it stays in a register: the caller's might be any float.
    Floats4 sum = total;
    std::size_t i = from;
    if (i + kLanes <= to) {
        // Each group's pulls are added after the next group's are worked out: the additions
        // wait for one another, and placed after it they do not hold up its division.
        Pulls ready = pullsAt(i);
        for (i += kLanes; i + kLanes <= to; i += kLanes) {
            const Pulls next = pullsAt(i);
            addInOrder(sum, ready.x, ready.y, ready.z);
            ready = next;
        }
        addInOrder(sum, ready.x, ready.y, ready.z);
    }
    if constexpr (kLanes > 4) {
        addPullsOf<Floats4>(c, i, to, P, sum);
    } else {
        for (; i < to; ++i) {
            const Vec3 pull = *c.charge(i) * directionOf(Vec3(c.xs[i], c.ys[i], c.zs[i]) - P);
            sum += Floats4{pull.x, pull.y, pull.z, 0};
        }
    }
    total = sum;
}

using PullSum = void (*)(const detail::PullColumns&, std::size_t, std::size_t, Vec3, Floats4&);

// Everything is inlined into the sum of each width, so that the wide helpers end up in code
// for processors that have them, and the sums stay in registers.
[[gnu::flatten]] void addPulls4(const detail::PullColumns& c, std::size_t from, std::size_t to,
                                Vec3 P, Floats4& sum) {
    addPullsOf<Floats4>(c, from, to, P, sum);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NW_WIDE_PULL 1
[[gnu::target("avx2"), gnu::flatten]] void addPulls8(const detail::PullColumns& c, std::size_t from,
                                                     std::size_t to, Vec3 P, Floats4& sum) {
    addPullsOf<Floats8>(c, from, to, P, sum);
}

PullSum choosePullSum() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return addPulls8;
    return addPulls4;
}
#else
PullSum choosePullSum() {
    return addPulls4;
}
#endif

PullSum pullSum() {
    static const PullSum chosen = choosePullSum();
    return chosen;
}

// Adds the pulls of four places that the walk has just brought up to date, with their charges,
// leaving out the lanes not `counted` (`self` and places with no neuron). A left-out place adds
// +0 instead, which changes nothing: a sum
// that starts at +0 never becomes -0. Holes lie anywhere, so a branch on them would be
// mispredicted often.
void addCheckedPulls(Floats4 charge, Lanes4 counted, const float* xs, const float* ys,
                     const float* zs, Vec3 P, Floats4& sum) {
    const Floats4 zero = {};
    const Floats4 x = loadLanes<Floats4>(xs) - P.x;
    const Floats4 y = loadLanes<Floats4>(ys) - P.y;
    const Floats4 z = loadLanes<Floats4>(zs) - P.z;
    const Floats4 length = rootOf((x * x + y * y) + z * z);
    const auto far = length > 1e-05f;
    addInOrder(sum, counted ? charge * (far ? x / length : zero) : zero,
               counted ? charge * (far ? y / length : zero) : zero,
               counted ? charge * (far ? z / length : zero) : zero);
}

}  // namespace

bool detail::pullWidthSupported(unsigned lanes) {
#ifdef NW_WIDE_PULL
    __builtin_cpu_init();
    if (lanes == 8) return __builtin_cpu_supports("avx2");
#endif
    return lanes == 4;
}

Vec3 detail::pullAtWidth(const PullColumns& columns, Vec3 P, unsigned lanes) {
    if (!pullWidthSupported(lanes)) std::abort();
    Floats4 sum = {};
#ifdef NW_WIDE_PULL
    if (lanes == 8) {
        addPulls8(columns, 0, columns.count, P, sum);
        return Vec3(sum[0], sum[1], sum[2]);
    }
#endif
    addPulls4(columns, 0, columns.count, P, sum);
    return Vec3(sum[0], sum[1], sum[2]);
}

std::size_t ActiveList::nextPlaceOf(ObjectRef r, std::size_t from, std::size_t to) const {
    if (indexed_ && !duplicates_ && r.generation() != 0) {
        // Listed once at most, and the index knows where.
        if (table_.empty()) return to;
        const std::size_t mask = table_.size() - 1;
        for (std::size_t i = home(r);; i = (i + 1) & mask) {
            const std::uint32_t at = table_[i];
            if (at == 0) return to;
            if (refs_[at - 1] == r) return at - 1 >= from && at - 1 < to ? at - 1 : to;
        }
    }
    return static_cast<std::size_t>(std::find(refs_.begin() + static_cast<std::ptrdiff_t>(from),
                                              refs_.begin() + static_cast<std::ptrdiff_t>(to), r) -
                                    refs_.begin());
}

Vec3 AreaScript::pullOn(ObjectRef self, Vec3 P) const {
    NeironActionList.applyDeferred();
    const ActiveList& list = NeironActionList;
    ActiveList::Walk walk(list, world());
    const std::size_t n = walk.n;
    const detail::PullColumns columns{
        list.xs_.data(),      list.ys_.data(),
        list.zs_.data(),      reinterpret_cast<const unsigned char*>(walk.charges),
        sizeof(const float*), n};
    Floats4 sum = {};
    std::size_t i = 0;
    // The places the last walk left confirmed or holes: only their charges are read again,
    // straight into the sums, and nothing in them needs a test but `self`, which is left out by
    // summing around its place. Each of the others is a neuron, or a hole, whose charge reads
    // 0 at a finite position: from a finite P its pull is a zero, which changes no sum (a sum
    // that starts at +0 never becomes -0). Otherwise the walk below tests every place.
    if (!list.unbounded_ && std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)) {
        const PullSum add = pullSum();
        const std::size_t known = walk.known;
        // A firing neuron takes the pull on its own position, where its own place has no
        // direction and adds a zero too, as long as its charge is a number: nothing moved
        // since the places' positions were read. Then its place need not be looked up, which
        // would wait for two lines of the index.
        const NeironScript* own = known ? walk.w.get<NeironScript>(self) : nullptr;
        if (own && std::isfinite(own->Charge()) && walk.w.positionOf(self) == P) {
            add(columns, 0, known, P, sum);
            i = known;
        }
        while (i < known) {
            const std::size_t at = list.nextPlaceOf(self, i, known);
            add(columns, i, at, P, sum);
            i = at == known ? known : at + 1;
        }
    }
    // Places the walk left without a neuron, and `self`, are left out.
    const auto counts = [&](std::size_t k) {
        return -static_cast<std::int32_t>(walk.counted(k) && walk.refs[k] != self);
    };
    for (; i + 4 <= n; i += 4) {
        walk.visit(i);
        walk.visit(i + 1);
        walk.visit(i + 2);
        walk.visit(i + 3);
        const Floats4 charge = {*walk.charges[i], *walk.charges[i + 1], *walk.charges[i + 2],
                                *walk.charges[i + 3]};
        const Lanes4 counted = {counts(i), counts(i + 1), counts(i + 2), counts(i + 3)};
        addCheckedPulls(charge, counted, columns.xs + i, columns.ys + i, columns.zs + i, P, sum);
    }
    for (; i < n; ++i) {
        walk.visit(i);
        if (!counts(i)) continue;
        const Vec3 pull =
            *walk.charges[i] * directionOf(Vec3(columns.xs[i], columns.ys[i], columns.zs[i]) - P);
        sum += Floats4{pull.x, pull.y, pull.z, 0};
    }
    walk.finish();
    return Vec3(sum[0], sum[1], sum[2]);
}

void AreaScript::addActive(ObjectRef neuron, NeironScript* script) {
    NeironActionList.defer(neuron, script, true);
}

void AreaScript::removeActive(ObjectRef neuron) {
    NeironActionList.defer(neuron, nullptr, false);
}

}  // namespace nw
