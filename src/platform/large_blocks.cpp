#include "platform/large_blocks.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace nw {

#if defined(__SANITIZE_ADDRESS__)
#define NW_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NW_PLAIN_BLOCKS 1
#endif
#endif

namespace {
std::atomic<std::size_t> gHandedOut{0};
}  // namespace

std::size_t largeBlocksHandedOut() {
    return gHandedOut.load(std::memory_order_relaxed);
}

#if defined(NW_PLAIN_BLOCKS)

void* allocateLargeBlock(std::size_t bytes, std::size_t align) {
    gHandedOut.fetch_add(1, std::memory_order_relaxed);
    return ::operator new (bytes, std::align_val_t{align < 64 ? 64 : align});
}

void freeLargeBlock(void* block, std::size_t, std::size_t align) noexcept {
    ::operator delete (block, std::align_val_t{align < 64 ? 64 : align});
}

void* allocateSystemBlock(std::size_t bytes) {
    gHandedOut.fetch_add(1, std::memory_order_relaxed);
    return ::operator new (bytes ? bytes : 1, std::align_val_t{4096});
}

void freeSystemBlock(void* block, std::size_t) noexcept {
    ::operator delete (block, std::align_val_t{4096});
}

LargeBlockBytes largeBlockBytes() {
    return {};
}

#else

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kRegionBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxAlign = 4096;
constexpr std::size_t kPage = 4096;

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// Maps `bytes` (a multiple of the huge page size) on a huge page boundary and asks for huge
// pages; null when the system has no memory to give.
unsigned char* mapRegion(std::size_t bytes) {
    const std::size_t span = bytes + kHugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* raw = static_cast<unsigned char*>(p);
    auto* start = raw + (kHugePage - reinterpret_cast<std::uintptr_t>(raw) % kHugePage) % kHugePage;
    // Give back the unaligned ends.
    if (start > raw) munmap(raw, static_cast<std::size_t>(start - raw));
    unsigned char* end = start + bytes;
    if (raw + span > end) munmap(end, static_cast<std::size_t>(raw + span - end));
    // Only advice: without huge pages the region works the same, on small pages.
    madvise(start, bytes, MADV_HUGEPAGE);
    return start;
}

struct Blocks {
    std::mutex mutex;
    unsigned char* next = nullptr;  // the unused rest of the current region
    unsigned char* end = nullptr;
    // Freed blocks by their rounded size; pools free and take blocks of a few sizes only.
    std::unordered_map<std::size_t, std::vector<void*>> free;
    std::size_t mapped = 0;  // bytes of all regions, the blocks with a region of their own too
    std::size_t used = 0;    // bytes of the blocks handed out and not freed
    // The last few system blocks given back, kept for the next taker of the same size (see
    // freeSystemBlock).
    static constexpr std::size_t kKeptSystemBlocks = 4;
    void* keptSystem[kKeptSystemBlocks] = {};
    std::size_t keptSystemBytes[kKeptSystemBlocks] = {};
    std::size_t keptSystemCount = 0;
};

// Never destroyed: blocks may be freed by objects that outlive any other static.
Blocks& blocks() {
    static Blocks* b = new Blocks;
    return *b;
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes, std::size_t align) {
    if (align > kMaxAlign) throw std::bad_alloc();
    gHandedOut.fetch_add(1, std::memory_order_relaxed);
    const std::size_t size = roundUp(bytes ? bytes : 1, 64);
    Blocks& b = blocks();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.used += size;
    if (auto it = b.free.find(size); it != b.free.end() && !it->second.empty()) {
        // A freed block of this size is taken again when it suits the alignment asked for.
        void* p = it->second.back();
        if (reinterpret_cast<std::uintptr_t>(p) % align == 0) {
            it->second.pop_back();
            return p;
        }
    }
    if (size > kRegionBytes / 4) {
        // A block this large gets a region of its own.
        if (unsigned char* p = mapRegion(roundUp(size, kHugePage))) {
            b.mapped += roundUp(size, kHugePage);
            return p;
        }
        throw std::bad_alloc();
    }
    unsigned char* p =
        b.next ? b.next + (align - reinterpret_cast<std::uintptr_t>(b.next) % align) % align
               : nullptr;
    if (!p || p + size > b.end) {
        // The rest of the old region stays unused: blocks are long-lived, so little is lost.
        unsigned char* region = mapRegion(kRegionBytes);
        if (!region) throw std::bad_alloc();
        b.mapped += kRegionBytes;
        b.next = region;
        b.end = region + kRegionBytes;
        p = region;
    }
    b.next = p + size;
    return p;
}

void freeLargeBlock(void* block, std::size_t bytes, std::size_t) noexcept {
    if (!block) return;
    const std::size_t size = roundUp(bytes ? bytes : 1, 64);
    Blocks& b = blocks();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.used -= size;
    if (size > kRegionBytes / 4) {
        munmap(block, roundUp(size, kHugePage));
        b.mapped -= roundUp(size, kHugePage);
        return;
    }
    try {
        b.free[size].push_back(block);
    } catch (...) {
        // Without room to list it the block is lost, never handed out twice.
    }
}

void* allocateSystemBlock(std::size_t bytes) {
    const std::size_t size = roundUp(bytes ? bytes : 1, kPage);
    {
        Blocks& b = blocks();
        std::lock_guard<std::mutex> lock(b.mutex);
        for (std::size_t i = b.keptSystemCount; i-- > 0;) {
            if (b.keptSystemBytes[i] != size) continue;
            void* p = b.keptSystem[i];
            --b.keptSystemCount;
            for (std::size_t j = i; j < b.keptSystemCount; ++j) {
                b.keptSystem[j] = b.keptSystem[j + 1];
                b.keptSystemBytes[j] = b.keptSystemBytes[j + 1];
            }
            gHandedOut.fetch_add(1, std::memory_order_relaxed);
            return p;
        }
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    gHandedOut.fetch_add(1, std::memory_order_relaxed);
    return p;
}

// A layered area fills a few blocks of the start queue, and the next frame gives all but the
// first back: the next area would write into fresh pages again, each first write a fault that
// costs about as much as making a few synapses. The last few blocks given back are kept, with
// the pages they had, for the next taker of the same size; beyond those the memory goes back to
// the system, so a network built once leaves at most these few behind.
void freeSystemBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    std::size_t size = roundUp(bytes ? bytes : 1, kPage);
    {
        Blocks& b = blocks();
        std::lock_guard<std::mutex> lock(b.mutex);
        void* oldest = nullptr;
        std::size_t oldestBytes = 0;
        if (b.keptSystemCount == Blocks::kKeptSystemBlocks) {
            oldest = b.keptSystem[0];
            oldestBytes = b.keptSystemBytes[0];
            --b.keptSystemCount;
            for (std::size_t i = 0; i < b.keptSystemCount; ++i) {
                b.keptSystem[i] = b.keptSystem[i + 1];
                b.keptSystemBytes[i] = b.keptSystemBytes[i + 1];
            }
        }
        b.keptSystem[b.keptSystemCount] = block;
        b.keptSystemBytes[b.keptSystemCount] = size;
        ++b.keptSystemCount;
        block = oldest;
        size = oldestBytes;
    }
    if (block) munmap(block, size);
}

LargeBlockBytes largeBlockBytes() {
    Blocks& b = blocks();
    std::lock_guard<std::mutex> lock(b.mutex);
    LargeBlockBytes out;
    out.mapped = b.mapped;
    out.used = b.used;
    for (const auto& [size, list] : b.free)
        out.kept += size * list.size();
    // Kept system blocks are mapped and kept too, though no region holds them.
    for (std::size_t i = 0; i < b.keptSystemCount; ++i) {
        out.mapped += b.keptSystemBytes[i];
        out.kept += b.keptSystemBytes[i];
    }
    return out;
}

#endif

}  // namespace nw
