#pragma once
// Runs timed routines: starts them, keeps the waiting ones ordered by the game time at which
// they are due, and resumes them in the frame's routine pass.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/atom.hpp"
#include "platform/component.hpp"
#include "platform/routine.hpp"
#include "platform/stable_vector.hpp"

namespace nw {

using GameTicks = std::int64_t;  // microseconds of game time

inline GameTicks secondsToTicks(double s) {
    return s <= 0 ? 0 : static_cast<GameTicks>(s * 1e6 + 0.5);
}

class PoolBase;

class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // `objectSlot` lets the owner's object end all of them at once when it is destroyed.
    // `ownerPool`, when given, is the pool the owner lives in: a pass asks for the owner's
    // fields ahead of each resumption, since a routine nearly always works on its owner, and
    // finds there the component that the routine's paced steps work on (see beginPaced).
    void start(ComponentKey owner, std::uint32_t objectSlot, Atom name, Routine routine,
               const PoolBase* ownerPool = nullptr);
    void stop(ComponentKey owner, std::uint32_t objectSlot, Atom name);
    void stopAll(ComponentKey owner, std::uint32_t objectSlot);
    void stopAllOfObject(std::uint32_t objectSlot);
    bool isRunning(ComponentKey owner, std::uint32_t objectSlot, Atom name) const;

    // Marks the start of a frame's update phase: waits that begin from here on resume at the
    // next frame's routine pass at the earliest.
    void beginUpdatePhase();

    // Resumes every routine due at `now` whose wait began before this frame's update phase.
    void runPass(GameTicks now);

    // Called by a routine's wait.
    void scheduleWait(std::uint32_t record, double seconds);

    // What a start or a stop on an object reads first is its entry in the index, then the
    // record of its newest routine (a start writes its back link). A caller that knows which
    // objects it will soon start or stop routines on asks for the entry some objects ahead and,
    // once it has come, for the record.
    void prefetchObject(std::uint32_t objectSlot) const {
        if (const ObjectEntry* e = entryOf(objectSlot)) __builtin_prefetch(e);
    }
    void prefetchObjectBlock(std::uint32_t objectSlot) const {
        const ObjectEntry* e = entryOf(objectSlot);
        if (e && e->head != kNone) __builtin_prefetch(&records_[e->head], 1);
    }

    // Stopping a routine of an object touches its frame (ending it destroys that) and the place
    // its wait is filed at (emptied), and a stop by name reads the object's records one after
    // another down its list, each found only from the one before: a neuron that fires while
    // its evaluations and adaptations run ends two to eight of them. A caller about to stop
    // routines of an object asks, some calls apart, for one record further down each time:
    // `depth` 0 once the newest record has come, then 1, 2, ..., each call reading only the
    // records the calls before it brought in. Each asks for that record's frame and wait place
    // and for the next older record.
    void prefetchRoutineAt(std::uint32_t objectSlot, std::uint32_t depth) const {
        const ObjectEntry* e = entryOf(objectSlot);
        if (!e) return;
        std::uint32_t id = e->head;
        for (; id != kNone && depth > 0; --depth)
            id = records_[id].next;
        if (id == kNone) return;
        const Record& r = records_[id];
        __builtin_prefetch(r.handle.address(), 1);
        if (r.next != kNone) __builtin_prefetch(&records_[r.next]);
        if ((r.wait & ~kIndexMask) == 0)
            __builtin_prefetch(&chunks_[r.wait >> kChunkBits].waits[(r.wait & kChunkWaits) - 1], 1);
    }

    // For memory accounting: bytes of storage held, in use or kept for reuse.
    struct MemoryUse {
        std::size_t records = 0;      // one per routine running at the peak
        std::size_t waits = 0;        // chunks of waits, the ring and the lists beside it
        std::size_t objectIndex = 0;  // each object's newest routine, and the name counts
        std::size_t scratch = 0;      // a pass's list
    };
    MemoryUse memoryUse() const;

    void setNow(GameTicks now) { now_ = now; }
    std::size_t runningCount() const { return live_; }
    void clear();

  private:
    enum class State : std::uint8_t { Free, Running, Waiting };
    static constexpr std::uint32_t kNone = 0xffffffffu;
    // Half a cache line. A record lists the routine among its object's (newest first, through
    // `next`, and back through `prev`) and says where its wait is filed, so that a stop takes
    // the wait out at once and nothing else has to tell a wait of an ended routine from one of
    // a routine that has taken over its record since. The back link lets a routine's end leave
    // the list from its own record and its two neighbours, which the pass asks for ahead,
    // instead of walking every newer routine of the object from the object's entry.
    //
    // The owner is packed as a component's key is (fewer than 2^24 slots a pool, 256 types),
    // and the object slot leaves three bits: a world's object records are 80 bytes each, so
    // fewer than 2^29 of them fit in any memory.
    static constexpr std::uint32_t kObjectSlotBits = 29;
    struct alignas(32) Record {
        Routine::Handle handle{};
        std::uint32_t ownerSlot : Component::kSlotBits = 0;
        std::uint32_t ownerType : 32 - Component::kSlotBits = 0;
        std::uint32_t objectSlot : kObjectSlotBits = 0;
        State state : 2 = State::Free;
        bool cancelled : 1 = false;
        Atom name;
        std::uint32_t next = kNone;  // the object's next older routine; while free, the next free
        std::uint32_t prev = kNone;  // the object's next newer routine
        std::uint32_t wait = kNone;  // where its wait is filed (see the kinds below)
    };
    static_assert(sizeof(Record) == 32);
    static_assert(Component::kMaxType < (1u << (32 - Component::kSlotBits)));
    // Where a wait is filed: an entry of a chunk of the ring (its index), or an index into one
    // of the lists beside the ring, told apart by the top two bits.
    static constexpr std::uint32_t kKindShift = 30, kIndexMask = (1u << kKindShift) - 1;
    static constexpr std::uint32_t kLate = 1u << kKindShift;  // due before the ring's start
    static constexpr std::uint32_t kHeld = 2u << kKindShift;  // begun in an update phase
    static constexpr std::uint32_t kFar = 3u << kKindShift;   // beyond the ring
    static constexpr std::uint32_t kTaken = kNone - 1;        // in this pass's list, off a list

    std::uint32_t allocRecord();
    void freeRecord(std::uint32_t id);
    [[gnu::always_inline]] inline void resume(std::uint32_t id);
    void cancel(std::uint32_t id);
    void dropWait(std::uint32_t at);
    // Lets the owner's pool ask for what the routine's next stage will read (see
    // PoolBase::routineAhead).
    void ownerAhead(const Record& r, int stage) const;
    // Inlined into the wait: a wait is stored field by field, without a round trip through
    // memory that would wait for every store the routine's stage left behind. `step` is the
    // step word the wait carries (see Wait).
    [[gnu::always_inline]] inline void file(std::uint32_t record, GameTicks due,
                                            std::uint32_t step);
    [[gnu::always_inline]] inline void fileWait(std::uint32_t record, double seconds,
                                                std::uint32_t step);
    void link(std::uint32_t id, std::uint32_t objectSlot);
    void unlink(std::uint32_t id);
    // Calls fn(record id) for each routine of the object, newest first. fn may free the
    // routine it is given, but no other.
    template <class Fn>
    void forEachOfObject(std::uint32_t objectSlot, Fn&& fn);

    // The records and the chunks of waits grow a fixed block at a time and never move: growth
    // copies nothing, leaves at most one block unused, and a record stays where it is while the
    // routine it holds starts others. Blocks begin on cache lines.
    StableVector<Record, 13> records_;             // 256 KiB blocks
    std::uint32_t freeRecord_ = kNone;             // free records, linked through themselves
    static constexpr std::size_t kBuckets = 4096;  // a power of two: 4.096 s of waits
    // Each bucket of the ring is a list of chunks of waits in filing order, the chunks from
    // one shared array, so the storage grows only when more routines wait at once than ever
    // before, not whenever one bucket is fuller. A wait holds its record, its due time within
    // the bucket's millisecond and its step word; filing writes one wait, and the bucket counts
    // its waits, so that filing touches no chunk header but at the start of a chunk. A wait
    // whose routine is stopped is marked empty where it is and passed over when its bucket's
    // turn comes: closing a bucket up over its empty waits would write each moved wait's
    // record, a line apiece, to give back a few bytes of chunk a little early.
    //
    // The step word is 0 for a wait that resumes its routine. A wait between two steps of a
    // loop whose place rides in its waits (see beginPaced) says which: the kind of step plus
    // one, then the number of the step to take.
    static constexpr std::uint32_t kOffsetBits = 10, kOffsetMask = (1u << kOffsetBits) - 1;
    static constexpr std::uint32_t kStepNextBits = 14, kStepNextMask = (1u << kStepNextBits) - 1;
    static constexpr std::uint32_t kStepWordKinds = (1u << (32 - kOffsetBits - kStepNextBits)) - 1;
    static constexpr std::uint32_t stepWord(std::uint32_t kind, std::uint32_t next) {
        return (kind + 1) << kStepNextBits | next;
    }
    struct Wait {
        std::uint32_t record;
        std::uint32_t dueAndStep;  // ticks after the bucket's start, then the step word
    };
    static constexpr std::uint32_t kChunkBits = 4, kChunkWaits = (1u << kChunkBits) - 1;
    // A pass reads a bucket's chunks one after another and does little with each wait: were it
    // to learn of a chunk only from the one before, every chunk would be a fetch of its own.
    // Each chunk also names the one kAheadChunks further along (once there is one), which the
    // pass asks for as it comes to the chunk.
    static constexpr std::uint32_t kAheadChunks = 4;
    struct alignas(64) WaitChunk {
        std::uint32_t next = kNone;
        std::uint32_t ahead = kNone;  // kAheadChunks further along the bucket, or kNone
        Wait waits[kChunkWaits];      // a wait's place is chunk << kChunkBits | (1 + its index)
    };
    static_assert(sizeof(WaitChunk) == 128 && sizeof(Wait) == 8);
    Wait& waitAt(std::uint32_t at) {
        return chunks_[at >> kChunkBits].waits[(at & kChunkWaits) - 1];
    }
    struct Bucket {
        std::uint32_t head = kNone, tail = kNone;
        std::uint32_t count = 0;  // waits in its chunks, all full but the last
        // The chunk kAheadChunks before the one to be added next, which is told of it (the head
        // while the chain is shorter).
        std::uint32_t lag = kNone;
    };
    std::uint32_t allocChunk();
    [[gnu::always_inline]] inline void append(std::uint32_t bucket, std::uint32_t record,
                                              std::uint32_t dueAndStep);
    StableVector<WaitChunk, 11> chunks_;  // 256 KiB blocks
    std::uint32_t freeChunk_ = kNone;
    // Chunks a pass has read: kept out of use until it ends, so that a wait filed during the
    // pass never takes the place that a wait in the pass's list came from.
    std::uint32_t readHead_ = kNone, readTail_ = kNone;
    std::vector<Bucket> buckets_ = std::vector<Bucket>(kBuckets);
    GameTicks cursor_ = 0;  // the bucket tick the ring starts at
    // Beside the ring, rarely used: waits due before the ring's start (a wait held back from
    // an update phase, or one begun at a time set back), waits begun in an update phase (filed
    // at the next pass, after its list is taken), and waits beyond the ring, with their filing
    // order, taken into the ring as it turns.
    struct Timed {
        GameTicks due;
        std::uint32_t record;
        std::uint32_t step;
    };
    struct FarWait {
        GameTicks due;
        std::uint64_t seq;
        std::uint32_t record;
        std::uint32_t step;
    };
    std::vector<Timed> late_, held_;
    std::vector<FarWait> far_;
    GameTicks farFirst_ = 0;  // no far wait is due earlier
    std::uint64_t farSeq_ = 0;
    void takeFar(GameTicks before, bool intoPass);
    std::vector<FarWait> farTaken_;  // scratch
    // The waits due in one pass: ordered by due time, then by the order they were taken in
    // (their filing order), and resumed if their record still says it waits from there.
    struct DueWait {
        GameTicks due;
        std::uint32_t order;
        std::uint32_t record;
        std::uint32_t from;
        std::uint32_t step;
    };
    static_assert(sizeof(DueWait) == 24);
    std::vector<DueWait> due_;
    void take(std::uint32_t record, GameTicks due, std::uint32_t from, std::uint32_t step) {
        due_.push_back({due, static_cast<std::uint32_t>(due_.size()), record, from, step});
    }
    // Per object slot, its newest routine (kNone for none), in pages of slots that are made
    // when an object in them first runs a routine: in a large network only the neurons do, and
    // most slots belong to objects that never will.
    //
    // Beside the head, how many of the object's routines bear a name of each of 10 classes
    // (three bits a class, the last value meaning "that many or more"). A firing neuron stops
    // by name routines that some neurons run but it rarely does: a zero count answers that
    // stop from the entry, which a start or stop reads anyway, without the records. A count
    // below its top is exact; one at its top means that many or more, and a stop by a name of
    // the class that reads the whole list sets it right again.
    static constexpr std::uint32_t kNameClasses = 10, kClassBits = 3,
                                   kClassTop = (1u << kClassBits) - 1;
    struct ObjectEntry {
        std::uint32_t head = kNone;
        std::uint32_t names = 0;
    };
    static_assert(sizeof(ObjectEntry) == 8);
    static constexpr std::uint32_t kHeadPageBits = 12;
    static constexpr std::uint32_t kHeadPageSlots = 1u << kHeadPageBits;
    std::vector<ObjectEntry*> headPages_;
    const ObjectEntry* entryOf(std::uint32_t objectSlot) const {
        const std::size_t page = objectSlot >> kHeadPageBits;
        if (page >= headPages_.size() || !headPages_[page]) return nullptr;
        return headPages_[page] + (objectSlot & (kHeadPageSlots - 1));
    }
    ObjectEntry* entryOf(std::uint32_t objectSlot) {
        return const_cast<ObjectEntry*>(std::as_const(*this).entryOf(objectSlot));
    }
    ObjectEntry& entryMade(std::uint32_t objectSlot);
    // Each name's class, by the name's id, given out in the order names are first started, so
    // that the few names of one kind of object fall in classes of their own.
    std::vector<std::uint8_t> nameClass_;
    std::uint32_t nextClass_ = 0;
    static constexpr std::uint8_t kNoClass = 0xff;
    // Whether the object may run a routine of this name: false only when it runs none.
    bool mayRun(const ObjectEntry& e, Atom name) const {
        return ((e.names >> (nameClass_[name.id()] * kClassBits)) & kClassTop) != 0;
    }
    // The pools of the owners, by component type, for asking for an owner's fields.
    std::vector<const PoolBase*> ownerPools_;
    // How many routines bear each name, by the name's id. A response stops routines by name
    // that mostly run nowhere at all (adaptation is off by default); such a stop then reads
    // nothing of the object.
    std::vector<std::uint32_t> liveByName_;
    bool anyRunning(Atom name) const {
        return name.id() < liveByName_.size() && liveByName_[name.id()] != 0;
    }
    GameTicks now_ = 0;
    bool updatePhase_ = false;
    std::size_t live_ = 0;
    // Routines linked so far: tells a stop whether its walk saw all of an object's routines.
    std::uint64_t links_ = 0;
    // Where each routine in paced steps whose place does not ride in its waits is, by record:
    // what its steps work on, which step comes next and how many there are. Apart from the
    // records, so that a record stays as it is, and only a routine's steps read it. A bit per
    // record says that its routine's latest wait is a step's: the pass reads it for every wait
    // without a step word, and the bits of a large network's records fit the near caches.
    struct Paced {
        void* object = nullptr;
        std::uint16_t step = 0;
        std::uint16_t next = 0;  // the step to take when the wait ends; `count` to resume
        std::uint16_t count = 0;
    };
    static_assert(sizeof(Paced) == 16);
    StableVector<Paced, 13> paced_;  // 128 KiB blocks
    std::vector<std::uint64_t> pacedBits_;
    bool isPaced(std::uint32_t id) const {
        return (id >> 6) < pacedBits_.size() && (pacedBits_[id >> 6] >> (id & 63) & 1) != 0;
    }
    void clearPaced(std::uint32_t id) {
        if ((id >> 6) < pacedBits_.size()) pacedBits_[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
    }
    // Called by a routine's paced steps: runs the first step and files its wait.
    friend struct PacedSteps;
    void beginPaced(std::uint32_t record, void* object, std::uint16_t step, std::uint16_t count);
    // Takes the routine's next step, or resumes it after its last.
    [[gnu::always_inline]] inline void takeStep(std::uint32_t id);
    // Takes the step a wait's step word names, of a loop over the routine's own component.
    [[gnu::always_inline]] inline void takeOwnStep(std::uint32_t id, std::uint32_t step);
    // The component a routine belongs to, when its pool is known.
    [[gnu::always_inline]] inline void* ownerObject(const Record& r) const;
};

}  // namespace nw
