#include "platform/routine_scheduler.hpp"

#include "platform/component_pool.hpp"
#include "platform/large_blocks.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace nw {

// --- frame memory -----------------------------------------------------------------------------

namespace {

// Size classes of 64 bytes up to 2 KiB; a free list each. Frames of one routine always have the
// same size, so after warm-up no start allocates. A class whose free list is empty carves new
// frames off its current slab, and takes a new slab when that is used up: as large as all the
// frames of that class so far, so that a network whose number of running routines creeps up to
// new peaks allocates a few times in all, not at every new peak, but no larger than kSlabBytes,
// so that a class never holds more than one slab's worth of frames that were never used.
// Frames are carved only when asked for, so the unused end of a slab is never written.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;
constexpr std::size_t kFirstSlabFrames = 64;
constexpr std::size_t kSlabBytes = std::size_t{1} << 20;

struct FreeNode {
    FreeNode* next;
};

struct SizeClass {
    FreeNode* free = nullptr;
    unsigned char* next = nullptr;  // the current slab's frames not handed out yet
    unsigned char* end = nullptr;
    std::size_t frames = 0;  // in the slabs taken so far
};

std::array<SizeClass, kClasses>& sizeClasses() {
    static std::array<SizeClass, kClasses> classes{};
    return classes;
}

void takeSlab(SizeClass& c, std::size_t frameBytes) {
    const std::size_t count = std::max(
        std::size_t{1}, std::min(std::max(kFirstSlabFrames, c.frames), kSlabBytes / frameBytes));
    // Frames start on cache lines, so that the line a pass asks for ahead of a resumption holds
    // the frame's resume point and first locals, not the tail of a neighbour. Slabs are never
    // returned.
    c.next = static_cast<unsigned char*>(allocateLargeBlock(count * frameBytes, 64));
    c.end = c.next + count * frameBytes;
    c.frames += count;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls >= kClasses) return ::operator new(size);
    SizeClass& c = sizeClasses()[cls];
    if (FreeNode* n = c.free) {
        c.free = n->next;
        // The next free frame's link is read by the next start of this size, and that frame
        // was freed long ago more often than not: it is asked for now, so that a start does
        // not wait for the frame it takes before it can even begin to run it.
        if (c.free) __builtin_prefetch(c.free, 1);
        return n;
    }
    const std::size_t frameBytes = cls * kClassBytes;
    if (c.next == c.end) takeSlab(c, frameBytes);
    void* frame = c.next;
    c.next += frameBytes;
    return frame;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    SizeClass& c = sizeClasses()[cls];
    n->next = c.free;
    c.free = n;
}

// --- paced steps ------------------------------------------------------------------------------

namespace {

// A handful of kinds of step exist in a program; a fixed table, so that a step's first use,
// which may come in the middle of a physics step, allocates nothing.
constexpr std::size_t kPacedStepKinds = 256;

struct PacedStepTable {
    std::array<detail::PacedStep, kPacedStepKinds> steps{};
    std::array<std::uint16_t, kPacedStepKinds> fixedCounts{};
    std::size_t count = 0;
};

// Constant-initialized: read at every step without a guard.
constinit PacedStepTable pacedStepTable;
PacedStepTable& pacedSteps() {
    return pacedStepTable;
}

}  // namespace

std::uint16_t detail::pacedStepId(PacedStep step, std::uint16_t fixedCount) {
    PacedStepTable& t = pacedSteps();
    if (t.count == kPacedStepKinds) throw std::length_error("too many kinds of paced steps");
    t.steps[t.count] = step;
    t.fixedCounts[t.count] = fixedCount;
    return static_cast<std::uint16_t>(t.count++);
}

void PacedSteps::await_suspend(Routine::Handle h) const {
    World::current().routines().beginPaced(h.promise().record, object, step, count);
}

RoutineFrameBytes routineFrameBytes() {
    RoutineFrameBytes bytes;
    for (std::size_t cls = 1; cls < kClasses; ++cls) {
        const SizeClass& c = sizeClasses()[cls];
        const std::size_t slabs = c.frames * cls * kClassBytes;
        bytes.slabs += slabs;
        bytes.carved += slabs - static_cast<std::size_t>(c.end - c.next);
    }
    return bytes;
}

RoutineScheduler::MemoryUse RoutineScheduler::memoryUse() const {
    const auto blockBytes = [](const auto& stable, std::size_t element) {
        return stable.blockCount() * std::remove_cvref_t<decltype(stable)>::kBlockSize * element;
    };
    MemoryUse m;
    m.records = blockBytes(records_, sizeof(Record)) + blockBytes(paced_, sizeof(Paced)) +
                pacedBits_.capacity() * sizeof(std::uint64_t);
    m.waits = blockBytes(chunks_, sizeof(WaitChunk)) + buckets_.capacity() * sizeof(Bucket) +
              (late_.capacity() + held_.capacity()) * sizeof(Timed) +
              (far_.capacity() + farTaken_.capacity()) * sizeof(FarWait);
    m.objectIndex = headPages_.capacity() * sizeof(std::uint32_t*) +
                    liveByName_.capacity() * sizeof(std::uint32_t) +
                    ownerPools_.capacity() * sizeof(const PoolBase*);
    m.objectIndex += nameClass_.capacity() * sizeof(std::uint8_t);
    for (const ObjectEntry* page : headPages_)
        if (page) m.objectIndex += kHeadPageSlots * sizeof(ObjectEntry);
    m.scratch = due_.capacity() * sizeof(DueWait);
    return m;
}

// --- scheduler ----------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    clear();
    for (ObjectEntry* page : headPages_)
        if (page) freeLargeBlock(page, kHeadPageSlots * sizeof(ObjectEntry));
}

// The storage is kept, emptied, for the next scene's routines.
void RoutineScheduler::clear() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (r.state != State::Free && r.handle) r.handle.destroy();
        r = Record{};
    }
    records_.reset();
    freeRecord_ = kNone;
    chunks_.reset();
    freeChunk_ = kNone;
    readHead_ = readTail_ = kNone;
    std::fill(buckets_.begin(), buckets_.end(), Bucket{});
    late_.clear();
    held_.clear();
    far_.clear();
    due_.clear();
    for (ObjectEntry* page : headPages_)
        if (page) std::fill(page, page + kHeadPageSlots, ObjectEntry{});
    liveByName_.clear();
    live_ = 0;
}

RoutineScheduler::ObjectEntry& RoutineScheduler::entryMade(std::uint32_t objectSlot) {
    const std::size_t page = objectSlot >> kHeadPageBits;
    if (page >= headPages_.size()) headPages_.resize(page + 1, nullptr);
    ObjectEntry*& slots = headPages_[page];
    if (!slots) {
        slots = static_cast<ObjectEntry*>(allocateLargeBlock(kHeadPageSlots * sizeof(ObjectEntry)));
        std::fill(slots, slots + kHeadPageSlots, ObjectEntry{});
    }
    return slots[objectSlot & (kHeadPageSlots - 1)];
}

void RoutineScheduler::link(std::uint32_t id, std::uint32_t objectSlot) {
    ++links_;
    ObjectEntry& e = entryMade(objectSlot);
    records_[id].next = e.head;
    records_[id].prev = kNone;
    if (e.head != kNone) records_[e.head].prev = id;
    e.head = id;
    const Atom name = records_[id].name;
    if (liveByName_.size() <= name.id()) {
        liveByName_.resize(name.id() + 1u, 0);
        nameClass_.resize(name.id() + 1u, kNoClass);
    }
    ++liveByName_[name.id()];
    std::uint8_t& cls = nameClass_[name.id()];
    if (cls == kNoClass) cls = static_cast<std::uint8_t>(nextClass_++ % kNameClasses);
    const std::uint32_t shift = cls * kClassBits;
    if (((e.names >> shift) & kClassTop) != kClassTop) e.names += 1u << shift;
}

// The routine's neighbours are told of each other: the newer one, or the entry when there is
// none, and the older one, if any. Which records are read does not depend on how many routines
// the object runs.
void RoutineScheduler::unlink(std::uint32_t id) {
    Record& r = records_[id];
    ObjectEntry& e = *entryOf(r.objectSlot);
    if (r.prev == kNone)
        e.head = r.next;
    else
        records_[r.prev].next = r.next;
    if (r.next != kNone) records_[r.next].prev = r.prev;
    r.next = r.prev = kNone;
    --liveByName_[r.name.id()];
    const std::uint8_t cls = nameClass_[r.name.id()];
    const std::uint32_t shift = cls * kClassBits;
    // A count at its top stays there, meaning "that many or more": counting the class again
    // would walk the object's records, and a neuron's evaluations pile up by the dozen. A stop
    // of the class reads all of them anyway and sets the count right (see stop()).
    if (((e.names >> shift) & kClassTop) != kClassTop) e.names -= 1u << shift;
}

template <class Fn>
void RoutineScheduler::forEachOfObject(std::uint32_t objectSlot, Fn&& fn) {
    const ObjectEntry* e = entryOf(objectSlot);
    if (!e) return;
    for (std::uint32_t id = e->head; id != kNone;) {
        const std::uint32_t older = records_[id].next;
        fn(id);
        id = older;
    }
}

std::uint32_t RoutineScheduler::allocRecord() {
    // The most recently freed first: its line is the likeliest still to be cached.
    if (const std::uint32_t id = freeRecord_; id != kNone) {
        freeRecord_ = records_[id].next;
        records_[id].next = kNone;
        // Likewise the next free record, which the next start reads its link from.
        if (freeRecord_ != kNone) __builtin_prefetch(&records_[freeRecord_], 1);
        return id;
    }
    records_.emplaceBack();
    return static_cast<std::uint32_t>(records_.size() - 1);
}

void RoutineScheduler::dropWait(std::uint32_t at) {
    switch (at & ~kIndexMask) {
        case 0: {
            waitAt(at).record = kNone;
            break;
        }
        case kLate:
            late_[at & kIndexMask].record = kNone;
            break;
        case kHeld:
            held_[at & kIndexMask].record = kNone;
            break;
        default:
            // In this pass's list the record's word alone decides, and it is cleared below.
            if (at != kTaken) far_[at & kIndexMask].record = kNone;
            break;
    }
}

void RoutineScheduler::freeRecord(std::uint32_t id) {
    Record& r = records_[id];
    if (r.handle) r.handle.destroy();
    unlink(id);
    if (r.wait != kNone) dropWait(r.wait);
    r = Record{};
    // Linked through the record itself, so that ending a routine never allocates.
    r.next = freeRecord_;
    freeRecord_ = id;
    --live_;
}

void RoutineScheduler::start(ComponentKey owner, std::uint32_t objectSlot, Atom name,
                             Routine routine, const PoolBase* ownerPool) {
    Routine::Handle h = routine.release();
    if (!h) return;
    assert(objectSlot < (1u << kObjectSlotBits));
    const std::uint32_t id = allocRecord();
    {
        Record& r = records_[id];
        r.handle = h;
        r.ownerSlot = owner.slot;
        r.ownerType = owner.type;
        r.objectSlot = objectSlot;
        r.name = name;
        r.state = State::Running;
        r.cancelled = false;
    }
    if (ownerPool) {
        if (ownerPools_.size() <= owner.type) ownerPools_.resize(owner.type + 1u, nullptr);
        ownerPools_[owner.type] = ownerPool;
    }
    link(id, objectSlot);
    ++live_;
    h.promise().record = id;
    resume(id);
}

inline void RoutineScheduler::resume(std::uint32_t id) {
    // Whatever the routine waits for next, its stage says so anew; and a routine that took over
    // the record of one stopped in its steps must not be taken for it.
    clearPaced(id);
    Routine::Handle h = records_[id].handle;
    records_[id].state = State::Running;
    h.resume();
    const Record& r = records_[id];
    if (h.done() || r.cancelled) freeRecord(id);
}

void RoutineScheduler::cancel(std::uint32_t id) {
    Record& r = records_[id];
    if (r.state == State::Running) {
        // Its stage is still on the stack: mark it, and whoever resumed it frees it on return.
        r.cancelled = true;
        return;
    }
    freeRecord(id);
}

void RoutineScheduler::stop(ComponentKey owner, std::uint32_t objectSlot, Atom name) {
    if (!anyRunning(name)) return;
    const ObjectEntry* e = entryOf(objectSlot);
    if (!e || !mayRun(*e, name)) return;
    // The walk ends once it has passed as many routines of the name's class as the object
    // runs (unless the count is at its top): the older records need not be read. A count at
    // its top may be more than there are: the walk, which then reads the whole list, counts
    // the routines of the class that are still listed after it (a stopped one whose stage is
    // under way stays until it returns) and puts that right, unless a routine was started
    // meanwhile (from a destructor in an ended frame).
    const std::uint8_t cls = nameClass_[name.id()];
    const std::uint32_t shift = cls * kClassBits;
    std::uint32_t left = (e->names >> shift) & kClassTop;
    // The routines it ends often lie one after another down the list (a neuron's evaluations
    // pile up), each record found only from the one before, and ending one reads its frame
    // and the place its wait is filed at: were those fetched as each is ended, every routine
    // would wait for them in turn. A first walk reads only the records and asks for the
    // frames and the places of the matching ones, so that they come in beside the walk.
    for (std::uint32_t id = e->head, n = left; id != kNone;) {
        const Record& r = records_[id];
        if (nameClass_[r.name.id()] == cls) {
            if (r.name == name && r.ownerSlot == owner.slot && r.ownerType == owner.type &&
                !r.cancelled) {
                __builtin_prefetch(r.handle.address(), 1);
                if ((r.wait & ~kIndexMask) == 0) __builtin_prefetch(&waitAt(r.wait), 1);
            }
            if (n != kClassTop && --n == 0) break;
        }
        id = r.next;
    }
    const std::uint64_t linksBefore = links_;
    std::uint32_t listed = 0;
    for (std::uint32_t id = e->head; id != kNone;) {
        const Record& r = records_[id];
        const std::uint32_t older = r.next;
        if (nameClass_[r.name.id()] == cls) {
            if (r.name == name && r.ownerSlot == owner.slot && r.ownerType == owner.type &&
                !r.cancelled)
                cancel(id);
            if (left != kClassTop && --left == 0) return;
            if (records_[id].state != State::Free) ++listed;
        }
        id = older;
    }
    if (links_ != linksBefore) return;
    ObjectEntry& counts = *entryOf(objectSlot);
    counts.names = (counts.names & ~(kClassTop << shift)) | std::min(listed, kClassTop) << shift;
}

void RoutineScheduler::stopAll(ComponentKey owner, std::uint32_t objectSlot) {
    forEachOfObject(objectSlot, [&](std::uint32_t id) {
        const Record& r = records_[id];
        if (r.ownerSlot == owner.slot && r.ownerType == owner.type && !r.cancelled) cancel(id);
    });
}

void RoutineScheduler::stopAllOfObject(std::uint32_t objectSlot) {
    forEachOfObject(objectSlot, [&](std::uint32_t id) {
        if (!records_[id].cancelled) cancel(id);
    });
}

bool RoutineScheduler::isRunning(ComponentKey owner, std::uint32_t objectSlot, Atom name) const {
    if (!anyRunning(name)) return false;
    const ObjectEntry* e = entryOf(objectSlot);
    if (!e || !mayRun(*e, name)) return false;
    for (std::uint32_t id = e->head; id != kNone; id = records_[id].next) {
        const Record& r = records_[id];
        if (r.name == name && r.ownerSlot == owner.slot && r.ownerType == owner.type &&
            !r.cancelled)
            return true;
    }
    return false;
}

namespace {

// Waits are filed in a ring of buckets of one millisecond each, so filing and taking a wait
// costs the same however many routines wait; only the few due in one frame are sorted.
constexpr GameTicks kBucketTicks = 1000;

}  // namespace

std::uint32_t RoutineScheduler::allocChunk() {
    std::uint32_t c = freeChunk_;
    if (c != kNone) {
        freeChunk_ = chunks_[c].next;
        // The free chunks were last read at the start of a pass, long since pushed out of the
        // near caches by the routines it resumed: the next one is asked for now, a chunk's worth
        // of filings before it is needed.
        if (freeChunk_ != kNone) __builtin_prefetch(&chunks_[freeChunk_], 1);
    } else {
        c = static_cast<std::uint32_t>(chunks_.size());
        chunks_.emplaceBack();
    }
    chunks_[c].next = kNone;
    chunks_[c].ahead = kNone;
    return c;
}

inline void RoutineScheduler::append(std::uint32_t bucket, std::uint32_t record,
                                     std::uint32_t dueAndStep) {
    Bucket& b = buckets_[bucket];
    const std::uint32_t k = b.count % kChunkWaits;
    if (k == 0) {
        const std::uint32_t c = allocChunk();
        if (b.tail == kNone) {
            b.head = b.lag = c;
        } else {
            chunks_[b.tail].next = c;
            // The chunk told of it was filled a few chunks' worth of filings ago.
            if (b.count >= kAheadChunks * kChunkWaits) {
                assert(b.lag != kNone);
                chunks_[b.lag].ahead = c;
                b.lag = chunks_[b.lag].next;
            }
        }
        b.tail = c;
    }
    ++b.count;
    WaitChunk& chunk = chunks_[b.tail];
    chunk.waits[k] = {record, dueAndStep};
    records_[record].wait = b.tail << kChunkBits | (k + 1);
    // Likewise the line of the chunk still to be filled, a few waits ahead of the filing.
    constexpr std::uint32_t kFileAhead = 4;
    if (k + kFileAhead < kChunkWaits) __builtin_prefetch(&chunk.waits[k + kFileAhead], 1);
}

inline void RoutineScheduler::file(std::uint32_t record, GameTicks due, std::uint32_t step) {
    const GameTicks tick = due / kBucketTicks;
    if (tick < cursor_) {
        records_[record].wait = kLate | static_cast<std::uint32_t>(late_.size());
        late_.push_back({due, record, step});
    } else if (tick - cursor_ >= static_cast<GameTicks>(kBuckets)) {
        records_[record].wait = kFar | static_cast<std::uint32_t>(far_.size());
        far_.push_back({due, farSeq_++, record, step});
        if (far_.size() == 1 || due < farFirst_) farFirst_ = due;
    } else {
        const auto bucket = static_cast<std::uint32_t>(tick & (kBuckets - 1));
        append(bucket, record,
               static_cast<std::uint32_t>(due - tick * kBucketTicks) | step << kOffsetBits);
    }
}

inline void RoutineScheduler::fileWait(std::uint32_t id, double seconds, std::uint32_t step) {
    Record& r = records_[id];
    if (r.cancelled) return;  // stopped during this stage: the resumer frees it
    r.state = State::Waiting;
    const GameTicks due = now_ + secondsToTicks(seconds);
    if (updatePhase_) {
        r.wait = kHeld | static_cast<std::uint32_t>(held_.size());
        held_.push_back({due, id, step});
        return;
    }
    file(id, due, step);
}

void RoutineScheduler::scheduleWait(std::uint32_t id, double seconds) {
    fileWait(id, seconds, 0);
}

inline void* RoutineScheduler::ownerObject(const Record& r) const {
    if (r.ownerType >= ownerPools_.size() || !ownerPools_[r.ownerType]) return nullptr;
    return ownerPools_[r.ownerType]->at(r.ownerSlot);
}

void RoutineScheduler::beginPaced(std::uint32_t id, void* object, std::uint16_t step,
                                  std::uint16_t count) {
    // A loop over the routine's own component, with its count fixed in the code (as a charge
    // curve's is), needs no note: the component is found from the record, which every step
    // reads anyway, the count from the kind, and which step comes next rides in each wait.
    // That spares each step the note's line.
    const PacedStepTable& t = pacedSteps();
    if (step < kStepWordKinds && t.fixedCounts[step] == count && count <= kStepNextMask + 1u &&
        ownerObject(records_[id]) == object) {
        const float seconds = t.steps[step](object, 0);
        fileWait(id, seconds, count > 1 ? stepWord(step, 1) : 0);
        return;
    }
    while (paced_.size() <= id)
        paced_.emplaceBack();
    if ((id >> 6) >= pacedBits_.size()) {
        // Sized for every record there is, so that the bits grow with the records' blocks.
        const std::size_t records = records_.blockCount() * decltype(records_)::kBlockSize;
        pacedBits_.resize(std::max<std::size_t>((id >> 6) + 1, (records + 63) / 64), 0);
    }
    paced_[id] = Paced{object, step, 1, count};
    pacedBits_[id >> 6] |= std::uint64_t{1} << (id & 63);
    // The routine's stage is under way: a stop in the step only marks it, and the resumer frees
    // it on return.
    scheduleWait(id, pacedSteps().steps[step](object, 0));
}

// As takeStep(), for a step whose place rides in its waits.
inline void RoutineScheduler::takeOwnStep(std::uint32_t id, std::uint32_t step) {
    records_[id].state = State::Running;
    const std::uint32_t kind = (step >> kStepNextBits) - 1, at = step & kStepNextMask;
    const PacedStepTable& t = pacedSteps();
    const float seconds = t.steps[kind](ownerObject(records_[id]), at);
    // Stopped in its step, perhaps with its object destroyed.
    if (records_[id].cancelled) {
        freeRecord(id);
        return;
    }
    // The last step's wait resumes the routine.
    fileWait(id, seconds, at + 1u < t.fixedCounts[kind] ? step + 1 : 0);
}

// As resume(), but for a step: the routine's frame stays untouched.
inline void RoutineScheduler::takeStep(std::uint32_t id) {
    Paced& p = paced_[id];
    if (p.next == p.count) {
        resume(id);
        return;
    }
    records_[id].state = State::Running;
    const std::uint16_t at = p.next++;
    const float seconds = pacedSteps().steps[p.step](p.object, at);
    // Stopped in its step, perhaps with its object destroyed.
    if (records_[id].cancelled) {
        freeRecord(id);
        return;
    }
    scheduleWait(id, seconds);
}

void RoutineScheduler::beginUpdatePhase() {
    // Waits held from an update phase that no pass followed are filed now, in their order.
    for (const Timed& t : held_)
        if (t.record != kNone) file(t.record, t.due, t.step);
    held_.clear();
    updatePhase_ = true;
}

// Takes the far waits due before `before`, in their order, into this pass's list or the ring.
// The rest keep their order and are told their new places.
void RoutineScheduler::takeFar(GameTicks before, bool intoPass) {
    if (far_.empty() || farFirst_ >= before) return;
    farTaken_.clear();
    std::size_t kept = 0;
    for (const FarWait& w : far_) {
        if (w.record == kNone) continue;
        if (w.due < before) {
            farTaken_.push_back(w);
            continue;
        }
        if (kept == 0 || w.due < farFirst_) farFirst_ = w.due;
        records_[w.record].wait = kFar | static_cast<std::uint32_t>(kept);
        far_[kept++] = w;
    }
    far_.resize(kept);
    std::sort(farTaken_.begin(), farTaken_.end(), [](const FarWait& a, const FarWait& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const FarWait& w : farTaken_) {
        if (intoPass) {
            records_[w.record].wait = kTaken;
            take(w.record, w.due, kTaken, w.step);
        } else {
            file(w.record, w.due, w.step);
        }
    }
}

inline void RoutineScheduler::ownerAhead(const Record& r, int stage) const {
    if (r.ownerType >= ownerPools_.size()) return;
    const PoolBase* pool = ownerPools_[r.ownerType];
    if (pool && pool->routineAhead) pool->routineAhead(*pool, r.ownerSlot, r.name, stage);
}

void RoutineScheduler::runPass(GameTicks now) {
    now_ = now;
    updatePhase_ = false;
    due_.clear();
    // Waits due before the ring's start come first: they are due earlier than any in it.
    for (const Timed& t : late_) {
        if (t.record == kNone) continue;
        records_[t.record].wait = kTaken;
        take(t.record, t.due, kTaken, t.step);
    }
    late_.clear();
    // Far waits due already (the clock leapt) were filed before any wait of the ring due at
    // the same time.
    takeFar(now + 1, true);

    const GameTicks nowTick = std::max(now / kBucketTicks, cursor_);
    const GameTicks last = std::min(nowTick, cursor_ + static_cast<GameTicks>(kBuckets) - 1);
    for (GameTicks t = cursor_; t <= last; ++t) {
        const auto index = static_cast<std::uint32_t>(t & (kBuckets - 1));
        Bucket& bucket = buckets_[index];
        if (bucket.head == kNone) continue;
        const Bucket read = bucket;
        bucket = Bucket{};
        std::uint32_t seen = 0;
        const GameTicks base = t * kBucketTicks;
        for (std::uint32_t c = read.head; c != kNone;) {
            const WaitChunk& chunk = chunks_[c];
            for (const std::uint32_t soon : {chunk.next, chunk.ahead})
                if (soon != kNone) {
                    const auto* ahead = reinterpret_cast<const char*>(&chunks_[soon]);
                    for (std::size_t at = 0; at < sizeof(WaitChunk); at += 64)
                        __builtin_prefetch(ahead + at);
                }
            const std::uint32_t count = std::min(read.count - seen, kChunkWaits);
            seen += count;
            for (std::uint32_t k = 0; k < count; ++k) {
                const Wait w = chunk.waits[k];
                if (w.record == kNone) continue;  // its routine was stopped
                const GameTicks due = base + (w.dueAndStep & kOffsetMask);
                if (due <= now)
                    take(w.record, due, c << kChunkBits | (k + 1), w.dueAndStep >> kOffsetBits);
                else
                    append(index, w.record, w.dueAndStep);  // later within this millisecond
            }
            const std::uint32_t next = chunk.next;
            // Kept out of use until the pass ends.
            chunks_[c].next = kNone;
            if (readTail_ == kNone)
                readHead_ = c;
            else
                chunks_[readTail_].next = c;
            readTail_ = c;
            c = next;
        }
    }
    cursor_ = nowTick;
    // Waits beyond the ring come into it as it turns, ahead of any filed into the same
    // buckets from now on; then the waits held from the update phase, in their order.
    takeFar((cursor_ + static_cast<GameTicks>(kBuckets)) * kBucketTicks, false);
    for (const Timed& t : held_)
        if (t.record != kNone) file(t.record, t.due, t.step);
    held_.clear();

    const auto byTime = [](const DueWait& a, const DueWait& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    };
    if (!std::is_sorted(due_.begin(), due_.end(), byTime))
        std::sort(due_.begin(), due_.end(), byTime);
    // Every resumption touches its record, its routine's frame and its owner's fields,
    // scattered over memory: they are asked for a few entries ahead, so that the fetches
    // overlap with the work instead of coming one after another.
    constexpr std::size_t kRecordAhead = 24, kDataAhead = 12, kChainAhead = 6, kNextAhead = 3;
    // Owners keep what their routines read in their first lines.
    constexpr std::size_t kLine = 64, kOwnerLines = 3;
    // A paced step touches neither the frame nor, since it neither ends nor starts a routine,
    // its object's list: only its record, its note if it has one (asked for with the record),
    // the first line of the object it works on, and what the owner's pool asks for at
    // kPacedStepAhead. The last wait of the steps resumes the routine like any other.
    const auto stepObject = [this](const DueWait& d, const Record& r) -> const void* {
        if (d.step != 0) return ownerObject(r);
        if (!isPaced(d.record)) return nullptr;
        const Paced& p = paced_[d.record];
        return p.next != p.count ? p.object : nullptr;
    };
    const auto isStep = [this](const DueWait& d) {
        if (d.step != 0) return true;
        if (!isPaced(d.record)) return false;
        const Paced& p = paced_[d.record];
        return p.next != p.count;
    };
    for (std::size_t k = 0; k < due_.size(); ++k) {
        if (k + kRecordAhead < due_.size()) {
            const DueWait& soon = due_[k + kRecordAhead];
            __builtin_prefetch(&records_[soon.record]);
            if (soon.step == 0 && isPaced(soon.record)) __builtin_prefetch(&paced_[soon.record]);
        }
        // A wait whose routine was stopped meanwhile is passed over: its record may hold another
        // routine by now, whose frame and owner this pass does not need.
        if (k + kDataAhead < due_.size()) {
            const DueWait& soon = due_[k + kDataAhead];
            const Record& ahead = records_[soon.record];
            if (ahead.wait == soon.from) {
                if (const void* stepOn = stepObject(soon, ahead)) {
                    const auto* object = static_cast<const char*>(stepOn);
                    __builtin_prefetch(object);
                    __builtin_prefetch(object + kLine - 1);
                } else {
                    __builtin_prefetch(ahead.handle.address());
                    if (ahead.ownerType < ownerPools_.size())
                        if (const PoolBase* pool = ownerPools_[ahead.ownerType]) {
                            const auto* owner =
                                static_cast<const char*>(pool->element(ahead.ownerSlot));
                            const std::size_t size =
                                std::min(pool->elementSize(), kOwnerLines * kLine);
                            for (std::size_t at = 0; at < size; at += kLine)
                                __builtin_prefetch(owner + at);
                            // A start from the stage first reads the owner's flags in its pool.
                            __builtin_prefetch(pool->flagData() + ahead.ownerSlot);
                        }
                    // A stage that ends its routine takes it off its object's list, and one that
                    // starts another adds to the same list: both read the object's entry. An end
                    // also writes the routine's neighbours in the list, named by its record.
                    if (const ObjectEntry* e = entryOf(ahead.objectSlot)) __builtin_prefetch(e, 1);
                    if (ahead.prev != kNone) __builtin_prefetch(&records_[ahead.prev], 1);
                    if (ahead.next != kNone) __builtin_prefetch(&records_[ahead.next], 1);
                }
            }
        }
        // The owner's own fields have come by now: its pool asks for what they lead to.
        if (k + kChainAhead < due_.size()) {
            const DueWait& soon = due_[k + kChainAhead];
            const Record& ahead = records_[soon.record];
            if (ahead.wait == soon.from) ownerAhead(ahead, isStep(soon) ? kPacedStepAhead : 0);
        }
        if (k + kNextAhead < due_.size()) {
            const DueWait& soon = due_[k + kNextAhead];
            const Record& ahead = records_[soon.record];
            if (ahead.wait == soon.from && !isStep(soon)) ownerAhead(ahead, 1);
        }
        const DueWait& d = due_[k];
        Record& r = records_[d.record];
        if (r.wait != d.from || r.state != State::Waiting) continue;
        r.wait = kNone;
        if (d.step != 0)
            takeOwnStep(d.record, d.step);
        else if (isPaced(d.record))
            takeStep(d.record);
        else
            resume(d.record);
    }
    // The chunks read are free for the next pass's filings.
    if (readTail_ != kNone) {
        chunks_[readTail_].next = freeChunk_;
        freeChunk_ = readHead_;
        readHead_ = readTail_ = kNone;
    }
}

}  // namespace nw
