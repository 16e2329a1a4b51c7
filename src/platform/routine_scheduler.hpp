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

class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // `objectSlot` lets the owner's object end all of them at once when it is destroyed.
    // `ownerData`, when given, is where the owner's fields lie (`ownerSize` bytes): a pass
    // asks for them ahead of each resumption, since a routine nearly always works on its owner.
    void start(ComponentKey owner, std::uint32_t objectSlot, Atom name, Routine routine,
               const void* ownerData = nullptr, std::uint32_t ownerSize = 0);
    void stop(ComponentKey owner, std::uint32_t objectSlot, Atom name);
    void stopAll(ComponentKey owner, std::uint32_t objectSlot);
    void stopAllOfObject(std::uint32_t objectSlot);
    bool isRunning(ComponentKey owner, std::uint32_t objectSlot, Atom name) const;

    // Marks the start of a frame's update phase: waits that begin from here on resume at the
    // next frame's routine pass at the earliest.
    void beginUpdatePhase() { ++passes_; }

    // Resumes every routine due at `now` whose wait began before this frame's update phase.
    void runPass(GameTicks now);

    // Called by a routine's wait.
    void scheduleWait(std::uint32_t record, double seconds);

    // What a start or a stop on an object reads first is its entry in the index, then its
    // newest block of routines. A caller that knows which objects it will soon start or stop
    // routines on asks for the entry some objects ahead and, once it has come, for the block.
    void prefetchObject(std::uint32_t objectSlot) const {
        if (const std::uint32_t* head = headOf(objectSlot)) __builtin_prefetch(head);
    }
    void prefetchObjectBlock(std::uint32_t objectSlot) const {
        const std::uint32_t* head = headOf(objectSlot);
        if (head && *head != kNone) __builtin_prefetch(&blocks_[*head]);
    }

    // For memory accounting: bytes of storage held, in use or kept for reuse.
    struct MemoryUse {
        std::size_t records = 0;      // one per routine running at the peak
        std::size_t waits = 0;        // chunks of waits, the ring and the far heap
        std::size_t objectIndex = 0;  // each object's list of routines, and the name counts
        std::size_t scratch = 0;      // a pass's lists
    };
    MemoryUse memoryUse() const;

    void setNow(GameTicks now) { now_ = now; }
    std::size_t runningCount() const { return live_; }
    void clear();

  private:
    enum class State : std::uint8_t { Free, Running, Waiting };
    // One cache line: a resumption, a stop and an unlink each read a record whole.
    struct alignas(64) Record {
        Routine::Handle handle{};
        const unsigned char* ownerData = nullptr;
        ComponentKey owner;
        std::uint32_t objectSlot = 0;
        std::uint32_t ownerSize = 0;
        State state = State::Free;
        bool cancelled = false;
        std::uint32_t incarnation = 0;
        std::uint64_t waitPass = 0;
        std::uint32_t block = kNone;     // the block of the object's index that lists it
        std::uint32_t nextFree = kNone;  // while free: the next free record
    };
    struct Due {
        GameTicks due;
        std::uint64_t seq;
        std::uint32_t record;
        std::uint32_t incarnation;
    };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    std::uint32_t allocRecord();
    void freeRecord(std::uint32_t id);
    void resume(std::uint32_t id);
    void cancel(std::uint32_t id);
    // Inlined into the wait: built in place, a wait is stored field by field. Passed through
    // memory, it is read back wider than it was written, and that read then waits for every
    // store the routine's stage left behind.
    [[gnu::always_inline]] inline void pushDue(const Due& d);
    // Each object's routines are listed by name in blocks of one cache line, the newest last in
    // the first block and older blocks after it: a stop by name reads the line and then only the
    // records of that name, and a routine joins or leaves its object's list without touching any
    // other routine's record.
    static constexpr std::uint32_t kBlockEntries = 7;
    struct alignas(64) ObjectBlock {
        std::uint32_t next = kNone;  // the block of older routines
        std::uint32_t count = 0;
        struct Entry {
            std::uint32_t record;
            Atom name;
        } entries[kBlockEntries];
    };
    static_assert(sizeof(ObjectBlock) == 64);
    void link(std::uint32_t id, std::uint32_t objectSlot, Atom name);
    void unlink(std::uint32_t id);
    // Calls fn(record id, name) for each routine of the object, newest first. fn may free the
    // routine it is given (that shifts only entries already visited), but no other.
    template <class Fn>
    void forEachOfObject(std::uint32_t objectSlot, Fn&& fn);

    // The records, the chunks of waits and the object blocks grow a fixed block at a time and
    // never move: growth copies nothing, leaves at most one block unused, and a record stays
    // where it is while the routine it holds starts others. Blocks begin on cache lines, like
    // the elements in them.
    StableVector<Record, 12> records_;             // 256 KiB blocks
    std::uint32_t freeRecord_ = kNone;             // free records, linked through themselves
    static constexpr std::size_t kBuckets = 4096;  // a power of two: 4.096 s of waits
    // Each bucket is a list of chunks of waits, in filing order, and the chunks come from one
    // shared array, so the storage grows only when more routines wait at once than ever before,
    // not whenever one bucket is fuller; a pass reads a bucket's waits a chunk at a time. A chunk
    // is eight whole lines with its header in the first, so that filing touches the header and
    // one line of waits, and a pass can ask for the next chunk while it reads this one.
    static constexpr std::uint32_t kChunkWaits = 21;
    struct alignas(64) DueChunk {
        std::uint32_t count = 0;
        std::uint32_t next = kNone;
        Due due[kChunkWaits];
    };
    static_assert(sizeof(Record) == 64 && sizeof(DueChunk) == 8 * 64);
    struct Bucket {
        std::uint32_t head = kNone, tail = kNone;
    };
    std::uint32_t allocChunk();
    [[gnu::always_inline]] inline void appendToBucket(Bucket& b, const Due& d);
    StableVector<DueChunk, 9> chunks_;  // 256 KiB blocks
    std::uint32_t freeChunk_ = kNone;
    std::vector<Bucket> buckets_ = std::vector<Bucket>(kBuckets);
    std::vector<Due> kept_;  // scratch: a bucket's waits that are not due yet
    GameTicks cursor_ = 0;   // the bucket tick the ring starts at
    std::vector<Due> far_;   // waits beyond the ring, as a heap
    std::vector<Due> due_;   // scratch: the waits due in one pass
    // Per object slot, its newest block of routines (kNone for none), in pages of slots that are
    // made when an object in them first runs a routine: in a large network only the neurons
    // do, and most slots belong to objects that never will.
    static constexpr std::uint32_t kHeadPageBits = 12;
    static constexpr std::uint32_t kHeadPageSlots = 1u << kHeadPageBits;
    std::vector<std::uint32_t*> headPages_;
    const std::uint32_t* headOf(std::uint32_t objectSlot) const {
        const std::size_t page = objectSlot >> kHeadPageBits;
        if (page >= headPages_.size() || !headPages_[page]) return nullptr;
        return headPages_[page] + (objectSlot & (kHeadPageSlots - 1));
    }
    std::uint32_t* headOf(std::uint32_t objectSlot) {
        return const_cast<std::uint32_t*>(std::as_const(*this).headOf(objectSlot));
    }
    std::uint32_t& headMade(std::uint32_t objectSlot);
    StableVector<ObjectBlock, 12> blocks_;  // 256 KiB blocks
    std::uint32_t freeBlock_ = kNone;
    // How many listed routines bear each name, by the name's id. A response stops routines by
    // name that mostly run nowhere at all (adaptation is off by default); such a stop then
    // reads nothing of the object.
    std::vector<std::uint32_t> liveByName_;
    bool anyRunning(Atom name) const {
        return name.id() < liveByName_.size() && liveByName_[name.id()] != 0;
    }
    GameTicks now_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t passes_ = 0;
    std::size_t live_ = 0;
};

}  // namespace nw
