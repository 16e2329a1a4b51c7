#include "platform/routine_scheduler.hpp"

#include "platform/large_blocks.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <new>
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
    m.records = blockBytes(records_, sizeof(Record));
    m.waits = blockBytes(chunks_, sizeof(DueChunk)) + buckets_.capacity() * sizeof(Bucket) +
              far_.capacity() * sizeof(Due);
    m.objectIndex = blockBytes(blocks_, sizeof(ObjectBlock)) +
                    headPages_.capacity() * sizeof(std::uint32_t*) +
                    liveByName_.capacity() * sizeof(std::uint32_t);
    for (const std::uint32_t* page : headPages_)
        if (page) m.objectIndex += kHeadPageSlots * sizeof(std::uint32_t);
    m.scratch = (due_.capacity() + kept_.capacity()) * sizeof(Due);
    return m;
}

// --- scheduler ----------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    clear();
    for (std::uint32_t* page : headPages_)
        if (page) freeLargeBlock(page, kHeadPageSlots * sizeof(std::uint32_t));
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
    std::fill(buckets_.begin(), buckets_.end(), Bucket{});
    far_.clear();
    due_.clear();
    for (std::uint32_t* page : headPages_)
        if (page) std::fill(page, page + kHeadPageSlots, kNone);
    blocks_.reset();
    freeBlock_ = kNone;
    liveByName_.clear();
    live_ = 0;
}

std::uint32_t& RoutineScheduler::headMade(std::uint32_t objectSlot) {
    const std::size_t page = objectSlot >> kHeadPageBits;
    if (page >= headPages_.size()) headPages_.resize(page + 1, nullptr);
    std::uint32_t*& slots = headPages_[page];
    if (!slots) {
        slots =
            static_cast<std::uint32_t*>(allocateLargeBlock(kHeadPageSlots * sizeof(std::uint32_t)));
        std::fill(slots, slots + kHeadPageSlots, kNone);
    }
    return slots[objectSlot & (kHeadPageSlots - 1)];
}

void RoutineScheduler::link(std::uint32_t id, std::uint32_t objectSlot, Atom name) {
    std::uint32_t& head = headMade(objectSlot);
    if (head == kNone || blocks_[head].count == kBlockEntries) {
        std::uint32_t b = freeBlock_;
        if (b != kNone) {
            freeBlock_ = blocks_[b].next;
        } else {
            b = static_cast<std::uint32_t>(blocks_.size());
            blocks_.emplaceBack();
        }
        blocks_[b].next = head;
        blocks_[b].count = 0;
        head = b;
    }
    ObjectBlock& block = blocks_[head];
    block.entries[block.count++] = {id, name};
    records_[id].block = head;
    if (liveByName_.size() <= name.id()) liveByName_.resize(name.id() + 1u, 0);
    ++liveByName_[name.id()];
}

void RoutineScheduler::unlink(std::uint32_t id) {
    Record& r = records_[id];
    const std::uint32_t b = r.block;
    r.block = kNone;
    ObjectBlock& block = blocks_[b];
    std::uint32_t at = 0;
    while (block.entries[at].record != id)
        ++at;
    --liveByName_[block.entries[at].name.id()];
    for (std::uint32_t k = at + 1; k < block.count; ++k)
        block.entries[k - 1] = block.entries[k];
    if (--block.count > 0) return;
    // An empty block leaves the object's chain, wherever it is in it.
    std::uint32_t* link = headOf(r.objectSlot);
    while (*link != b)
        link = &blocks_[*link].next;
    *link = block.next;
    block.next = freeBlock_;
    freeBlock_ = b;
}

template <class Fn>
void RoutineScheduler::forEachOfObject(std::uint32_t objectSlot, Fn&& fn) {
    const std::uint32_t* head = headOf(objectSlot);
    if (!head) return;
    for (std::uint32_t b = *head; b != kNone;) {
        const std::uint32_t older = blocks_[b].next;
        for (std::uint32_t k = blocks_[b].count; k-- > 0;) {
            const ObjectBlock::Entry e = blocks_[b].entries[k];
            fn(e.record, e.name);
        }
        b = older;
    }
}

std::uint32_t RoutineScheduler::allocRecord() {
    // The most recently freed first: its line is the likeliest still to be cached.
    if (const std::uint32_t id = freeRecord_; id != kNone) {
        freeRecord_ = records_[id].nextFree;
        records_[id].nextFree = kNone;
        return id;
    }
    records_.emplaceBack();
    return static_cast<std::uint32_t>(records_.size() - 1);
}

void RoutineScheduler::freeRecord(std::uint32_t id) {
    Record& r = records_[id];
    if (r.handle) r.handle.destroy();
    unlink(id);
    const std::uint32_t incarnation = r.incarnation + 1;
    r = Record{};
    r.incarnation = incarnation;
    // Linked through the record itself, so that ending a routine never allocates.
    r.nextFree = freeRecord_;
    freeRecord_ = id;
    --live_;
}

void RoutineScheduler::start(ComponentKey owner, std::uint32_t objectSlot, Atom name,
                             Routine routine, const void* ownerData, std::uint32_t ownerSize) {
    Routine::Handle h = routine.release();
    if (!h) return;
    const std::uint32_t id = allocRecord();
    {
        Record& r = records_[id];
        r.handle = h;
        r.ownerData = static_cast<const unsigned char*>(ownerData);
        r.ownerSize = ownerData ? ownerSize : 0;
        r.owner = owner;
        r.objectSlot = objectSlot;
        r.state = State::Running;
        r.cancelled = false;
    }
    link(id, objectSlot, name);
    ++live_;
    h.promise().record = id;
    resume(id);
}

void RoutineScheduler::resume(std::uint32_t id) {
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
    freeRecord(id);  // a stale heap entry is recognised by the incarnation
}

void RoutineScheduler::stop(ComponentKey owner, std::uint32_t objectSlot, Atom name) {
    if (!anyRunning(name)) return;
    forEachOfObject(objectSlot, [&](std::uint32_t id, Atom routineName) {
        if (routineName != name) return;
        const Record& r = records_[id];
        if (r.owner == owner && !r.cancelled) cancel(id);
    });
}

void RoutineScheduler::stopAll(ComponentKey owner, std::uint32_t objectSlot) {
    forEachOfObject(objectSlot, [&](std::uint32_t id, Atom) {
        const Record& r = records_[id];
        if (r.owner == owner && !r.cancelled) cancel(id);
    });
}

void RoutineScheduler::stopAllOfObject(std::uint32_t objectSlot) {
    forEachOfObject(objectSlot, [&](std::uint32_t id, Atom) {
        if (!records_[id].cancelled) cancel(id);
    });
}

bool RoutineScheduler::isRunning(ComponentKey owner, std::uint32_t objectSlot, Atom name) const {
    const std::uint32_t* head = headOf(objectSlot);
    if (!head || !anyRunning(name)) return false;
    for (std::uint32_t b = *head; b != kNone; b = blocks_[b].next) {
        const ObjectBlock& block = blocks_[b];
        for (std::uint32_t k = 0; k < block.count; ++k) {
            if (block.entries[k].name != name) continue;
            const Record& r = records_[block.entries[k].record];
            if (r.owner == owner && !r.cancelled) return true;
        }
    }
    return false;
}

namespace {

// Waits are filed in a ring of buckets of one millisecond each, so filing and taking a wait
// costs the same however many routines wait; only the few due in one frame are sorted.
constexpr GameTicks kBucketTicks = 1000;

bool earlier(const auto& a, const auto& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
}

}  // namespace

inline void RoutineScheduler::pushDue(const Due& d) {
    const GameTicks tick = std::max(d.due / kBucketTicks, cursor_);
    if (tick - cursor_ >= static_cast<GameTicks>(kBuckets)) {
        far_.push_back(d);
        std::push_heap(far_.begin(), far_.end(),
                       [](const Due& a, const Due& b) { return earlier(b, a); });
        return;
    }
    appendToBucket(buckets_[static_cast<std::size_t>(tick) & (kBuckets - 1)], d);
}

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
    chunks_[c].count = 0;
    chunks_[c].next = kNone;
    return c;
}

inline void RoutineScheduler::appendToBucket(Bucket& b, const Due& d) {
    if (b.tail == kNone || chunks_[b.tail].count == kChunkWaits) {
        const std::uint32_t c = allocChunk();
        if (b.tail == kNone)
            b.head = c;
        else
            chunks_[b.tail].next = c;
        b.tail = c;
    }
    DueChunk& chunk = chunks_[b.tail];
    chunk.due[chunk.count++] = d;
    // Likewise the lines of the chunk still to be filled, a few waits ahead of the filing.
    constexpr std::uint32_t kFileAhead = 4;
    if (chunk.count + kFileAhead < kChunkWaits)
        __builtin_prefetch(&chunk.due[chunk.count + kFileAhead], 1);
}

void RoutineScheduler::scheduleWait(std::uint32_t id, double seconds) {
    Record& r = records_[id];
    if (r.cancelled) return;  // stopped during this stage: the resumer frees it
    r.state = State::Waiting;
    r.waitPass = passes_;
    pushDue({now_ + secondsToTicks(seconds), seq_++, id, r.incarnation});
}

void RoutineScheduler::runPass(GameTicks now) {
    now_ = now;
    due_.clear();
    const GameTicks nowTick = std::max(now / kBucketTicks, cursor_);
    const GameTicks last = std::min(nowTick, cursor_ + static_cast<GameTicks>(kBuckets) - 1);
    for (GameTicks t = cursor_; t <= last; ++t) {
        Bucket& bucket = buckets_[static_cast<std::size_t>(t) & (kBuckets - 1)];
        if (bucket.head == kNone) continue;
        kept_.clear();
        for (std::uint32_t c = bucket.head; c != kNone;) {
            const DueChunk& chunk = chunks_[c];
            if (chunk.next != kNone) {
                const auto* ahead = reinterpret_cast<const char*>(&chunks_[chunk.next]);
                for (std::size_t at = 0; at < sizeof(DueChunk); at += 64)
                    __builtin_prefetch(ahead + at);
            }
            for (std::uint32_t k = 0; k < chunk.count; ++k) {
                if (chunk.due[k].due <= now)
                    due_.push_back(chunk.due[k]);
                else
                    kept_.push_back(chunk.due[k]);  // later within this millisecond
            }
            const std::uint32_t next = chunk.next;
            chunks_[c].next = freeChunk_;
            freeChunk_ = c;
            c = next;
        }
        bucket = Bucket{};
        for (const Due& d : kept_)
            appendToBucket(bucket, d);
    }
    cursor_ = nowTick;
    // Waits beyond the ring come into it as it turns.
    while (!far_.empty() &&
           far_.front().due / kBucketTicks - cursor_ < static_cast<GameTicks>(kBuckets)) {
        std::pop_heap(far_.begin(), far_.end(),
                      [](const Due& a, const Due& b) { return earlier(b, a); });
        const Due d = far_.back();
        far_.pop_back();
        if (d.due <= now)
            due_.push_back(d);
        else
            pushDue(d);
    }

    const auto byTime = [](const Due& a, const Due& b) { return earlier(a, b); };
    if (!std::is_sorted(due_.begin(), due_.end(), byTime))
        std::sort(due_.begin(), due_.end(), byTime);
    // Every resumption touches its record, its routine's frame and its owner's fields,
    // scattered over memory: they are asked for a few entries ahead, so that the fetches
    // overlap with the work instead of coming one after another.
    constexpr std::size_t kRecordAhead = 16, kDataAhead = 8;
    // Owners keep what their routines read in their first lines.
    constexpr std::uint32_t kLine = 64, kOwnerLines = 3;
    for (std::size_t k = 0; k < due_.size(); ++k) {
        if (k + kRecordAhead < due_.size() && due_[k + kRecordAhead].record < records_.size())
            __builtin_prefetch(&records_[due_[k + kRecordAhead].record]);
        // A wait whose routine was stopped meanwhile is passed over: its record may hold another
        // routine by now, whose frame and owner this pass does not need.
        if (k + kDataAhead < due_.size() && due_[k + kDataAhead].record < records_.size() &&
            records_[due_[k + kDataAhead].record].incarnation == due_[k + kDataAhead].incarnation) {
            const Record& ahead = records_[due_[k + kDataAhead].record];
            if (void* frame = ahead.handle.address()) __builtin_prefetch(frame);
            const std::uint32_t size = std::min(ahead.ownerSize, kOwnerLines * kLine);
            for (std::uint32_t at = 0; at < size; at += kLine)
                __builtin_prefetch(ahead.ownerData + at);
            // A stage that ends its routine takes it off its object's list, and one that starts
            // another adds to the same list: both read the object's entry and newest block.
            if (const std::uint32_t* head = headOf(ahead.objectSlot)) __builtin_prefetch(head);
            if (ahead.block != kNone) __builtin_prefetch(&blocks_[ahead.block], 1);
        }
        const Due& d = due_[k];
        if (d.record >= records_.size()) continue;
        const Record& r = records_[d.record];
        if (r.incarnation != d.incarnation || r.state != State::Waiting) continue;
        // A wait that began in this frame's update phase or later resumes next frame.
        if (r.waitPass >= passes_) {
            pushDue(d);
            continue;
        }
        resume(d.record);
    }
}

}  // namespace nw
