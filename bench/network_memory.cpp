// Where the memory of the large benchmark network goes: resident and peak memory after building
// and after running, and what each structure holds by its own count, per synapse.
//
// Run on one core: taskset -c 0 ./bench_network_memory

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "counting_new.hpp"
#include "large_network.hpp"
#include "neuron/area_script.hpp"
#include "platform/collider.hpp"
#include "platform/huge_page_heap.hpp"
#include "platform/large_blocks.hpp"
#include "platform/render_components.hpp"

// --- what operator new hands out, by requested size, per phase -----------------------------------

namespace {
// Sizes below kExact are counted one by one; larger ones by their power of two.
constexpr std::size_t kExact = 4096;
struct SizeCount {
    std::uint64_t count = 0, bytes = 0;
};
// Slots below 4096 stand for one size each; the 64 after them stand for powers of two, enough for
// any exponent of a 64-bit size. A fixed static array needs no allocation of its own, so counting
// an allocation cannot cause another.
std::array<SizeCount, kExact + 64> gBySize{};

// For a size of 4096 or more, the loop finds the largest power of two not above it. 5000 gives log
// 12 and slot 4096 + 12 = 4108, shared by every size from 4096 to 8191; 8192 starts slot 4109.
std::size_t sizeBucket(std::size_t size) {
    if (size < kExact) return size;
    std::size_t log = 0;
    while ((std::size_t{1} << (log + 1)) <= size)
        ++log;
    return kExact + log;
}
}  // namespace

// The bytes are summed from the requested sizes, so a power-of-two slot still has an exact total,
// though its sizes are known only to within a factor of two.
void benchAllocationSeen(std::size_t size) {
    SizeCount& c = gBySize[sizeBucket(size)];
    ++c.count;
    c.bytes += size;
}

namespace nw {
namespace {

// The divisor of every B/synapse figure. The first factor is converted before multiplying, so the
// product is formed in floating point.
constexpr double kSynapses = double(bench::kNeurons) * bench::kSynapsesPerNeuron;

// Finds a line such as "VmRSS:   1234 kB" and returns 1234: atol skips the blanks after the colon
// and stops at the unit. The colon in the prefix makes the whole field name match, not just its
// beginning. A missing field or an unreadable file gives 0.
long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

// Takes bytes and prints megabytes of 10^6 bytes, so callers holding KiB must multiply by 1024
// first. Negative values are fine and show memory that was given back.
void row(const char* what, double bytes) {
    std::printf("  %-34s %9.1f MB %8.1f B/synapse\n", what, bytes / 1e6, bytes / kSynapses);
}

struct Snapshot {
    long rssKiB, hwmKiB;
    std::size_t heapInUse, largeUsed;
    static Snapshot take() {
        // The heap is read before statusKiB opens its stream, whose buffers would otherwise count.
        // uordblks covers only blocks inside the arenas; those malloc maps directly are in hblkhd,
        // hence the sum.
        const struct mallinfo2 m = mallinfo2();
        return {statusKiB("VmRSS"), statusKiB("VmHWM"), m.uordblks + m.hblkhd,
                largeBlockBytes().used};
    }
};

// The sizes asked of operator new most since the last call, by bytes (allocated, not net of
// what was freed: a growing array shows each of its sizes).
void printAllocations() {
    struct Row {
        std::size_t bucket;
        SizeCount c;
    };
    std::vector<Row> rows;
    // The slot number is stored beside the counts because sorting loses the position, and the
    // position is what tells the size.
    for (std::size_t b = 0; b < gBySize.size(); ++b)
        if (gBySize[b].count) rows.push_back({b, gBySize[b]});
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return a.c.bytes > b.c.bytes; });
    std::printf("  operator new, largest by bytes (allocated, not net of frees):\n");
    for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
        const Row& r = rows[i];
        // An exact slot is the size itself; for the others, taking off kExact leaves the exponent,
        // so slot 4108 prints as 2^12+.
        if (r.bucket < kExact)
            std::printf("    %10llu x %5zu B", (unsigned long long)r.c.count, r.bucket);
        else
            std::printf("    %10llu x 2^%zu+ B", (unsigned long long)r.c.count, r.bucket - kExact);
        // No name is passed because the count and size printed just before, without a line end,
        // already label this row.
        row("", double(r.c.bytes));
    }
    gBySize = {};
}

// The allocation list at the end does not depend on the two snapshots: it covers what was counted
// since the previous call. The peak delta is 0 when a phase stays below an earlier peak.
void printDelta(const char* phase, const Snapshot& from, const Snapshot& to) {
    std::printf("%s\n", phase);
    row("resident (delta)", double(to.rssKiB - from.rssKiB) * 1024.0);
    row("peak resident (delta)", double(to.hwmKiB - from.hwmKiB) * 1024.0);
    // Each side becomes a double before subtracting: the fields are unsigned, and a heap that
    // shrank would otherwise wrap to a huge number instead of going negative.
    row("malloc heap in use (delta)", double(to.heapInUse) - double(from.heapInUse));
    row("large blocks in use (delta)", double(to.largeUsed) - double(from.largeUsed));
    printAllocations();
}

// Prints one component pool and adds it to the caller's total. A type without a pool prints
// nothing and leaves the total alone.
template <class T>
void poolRows(World& w, const char* name, double& total) {
    PoolBase* p = w.poolOf(componentType<T>());
    if (!p) return;
    const PoolBase::Memory m = p->memory();
    std::printf("  %s: %u slots of %zu B\n", name, p->capacity(), p->elementSize());
    row("    elements", double(m.elements));
    if (m.hot) row("    dense arrays", double(m.hot));
    row("    flags, generations", double(m.slotLists));
    total += double(m.elements + m.hot + m.slotLists);
}

// Every structure is both printed and added to total, so a new row needs both steps. The rows
// below the sum are the allocators' own figures and stay out of it.
void report(bench::Network& net, const char* when) {
    World& w = net.world;
    std::printf("\nStructures %s (%zu objects, %zu routines)\n", when, w.objectCount(),
                w.routines().runningCount());
    double total = 0;
    const World::MemoryUse m = w.memoryUse();
    std::printf("  object records: %zu B each\n", sizeof(World::Record));
    row("    record blocks", double(m.records));
    row("    name and tag tables", double(m.chains));
    row("    scales other than 1", double(m.scales));
    row("    rotations other than none", double(m.rotations));
    row("    start-up queue blocks", double(m.startQueue));
    row("    free lists", double(m.freeLists));
    total += double(m.records + m.chains + m.scales + m.rotations + m.startQueue + m.freeLists);
    poolRows<SinapsScript>(w, "SinapsScript", total);
    poolRows<LineRenderer>(w, "LineRenderer", total);
    // These points lie outside the pools, so they are added once here, not through poolRows.
    row("    shared line points", double(detail::linePoints.bytes()));
    total += double(detail::linePoints.bytes());
    poolRows<NeironScript>(w, "NeironScript", total);
    poolRows<SpriteRenderer>(w, "SpriteRenderer", total);
    poolRows<Collider>(w, "Collider", total);
    poolRows<AreaScript>(w, "AreaScript", total);
    poolRows<MeshRenderer>(w, "MeshRenderer", total);
    std::size_t hits = 0;
    // Capacity is counted, not size, since a list holds its spare room too. Each object in
    // net.neurons must have a NeironScript, as the pointer is used unchecked.
    for (ObjectRef o : net.neurons)
        hits += o.get<NeironScript>()->hitSinaps.capacity() * sizeof(ObjectRef);
    row("hitSinaps lists (capacity)", double(hits));
    total += double(hits);
    const RoutineScheduler::MemoryUse r = w.routines().memoryUse();
    const RoutineFrameBytes frames = routineFrameBytes();
    std::printf("  timed routines\n");
    row("    records", double(r.records));
    row("    waits", double(r.waits));
    row("    object index", double(r.objectIndex));
    row("    pass scratch", double(r.scratch));
    row("    frame slabs", double(frames.slabs));
    // Already contained in the slabs row above, so only frames.slabs goes into the total.
    row("      of which never carved", double(frames.slabs - frames.carved));
    total += double(r.records + r.waits + r.objectIndex + r.scratch + frames.slabs);
    row("sum of the above", total);
    const LargeBlockBytes large = largeBlockBytes();
    row("large-block regions mapped", double(large.mapped));
    row("  of which blocks in use", double(large.used));
    row("  of which freed blocks kept", double(large.kept));
    const struct mallinfo2 mi = mallinfo2();
    row("malloc heap in use", double(mi.uordblks + mi.hblkhd));
    // Free space that malloc still holds, which helps explain resident memory beyond what is in
    // use.
    row("malloc heap free in arenas", double(mi.fordblks));
}

}  // namespace
}  // namespace nw

int main(int, char** argv) {
    using namespace nw;
    // As the program runs (see app/main.cpp).
    restartWithHugePageHeap(argv);
    // A fraction, not a percentage: 0.7 means 70 %. Text that is not a number reads as 0, while an
    // unset variable gives 0.1.
    const double share =
        std::getenv("NW_ASSOCIATIVE") ? std::atof(std::getenv("NW_ASSOCIATIVE")) : 0.1;
    const Snapshot start = Snapshot::take();
    auto* net = new bench::Network(float(share));
    const Snapshot built = Snapshot::take();
    printDelta("Building", start, built);
    report(*net, "after building");
    net->frame();
    const Snapshot first = Snapshot::take();
    printDelta("First frame (start-ups, first routines)", built, first);
    // Starts at 1 because the first frame ran above, on its own, to keep start-up costs apart; 599
    // more make 600.
    for (int i = 1; i < 600; ++i)
        net->frame();
    const Snapshot ran = Snapshot::take();
    printDelta("Frames 2 to 600", first, ran);
    report(*net, "after 600 frames");
    // Runs after the last snapshot, so the memory deltas printed below do not include it.
    net->measurePeakMemory();
    printDelta("Overall", start, ran);
    std::printf("bytes/synapse as the step benchmark measures it: %.1f\n", net->bytesPerSynapse);
    return 0;
}
