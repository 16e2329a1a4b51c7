#pragma once
// Storage for the large blocks that hold a network: component pools, the object table, the
// arrays beside the pools and the routine frames. A network of 100,000 neurons spreads over
// hundreds of megabytes that a physics step reads at random, so with ordinary 4 KiB pages
// nearly every such read also misses the address translation cache. These blocks are carved
// out of big regions that the system is asked to back with huge pages, and a freed block is
// kept for the next block of the same size.
//
// Builds with the address sanitizer take blocks from operator new instead, so that it still
// sees every access to them.

#include <cstddef>
#include <memory>
#include <new>

namespace nw {

// `bytes` rounded up to a multiple of 64, aligned to 64 (or `align`, if larger, up to 4096).
void* allocateLargeBlock(std::size_t bytes, std::size_t align = 64);
// `bytes` and `align` as given when the block was allocated.
void freeLargeBlock(void* block, std::size_t bytes, std::size_t align = 64) noexcept;
// How many blocks have been handed out so far (new or taken again), so that a count of heap
// allocations can include them.
std::size_t largeBlocksHandedOut();
// Blocks for storage that is full for a moment and then mostly empty (a queue that a large
// clone fills and the next frame drains): taken from the system on their own, with only the
// pages written to becoming resident, and given back to it when freed, so that they do not
// stay resident like the blocks above: only the last few freed are kept, with their pages, for
// the next taker of the same size. `bytes` is rounded up to whole pages; the block is
// aligned to a page. They count among the blocks handed out.
void* allocateSystemBlock(std::size_t bytes);
void freeSystemBlock(void* block, std::size_t bytes) noexcept;

// Where StableVector takes its blocks: the huge-page regions, or the system directly.
struct LargeBlockSource {
    static void* allocate(std::size_t bytes, std::size_t align) {
        return allocateLargeBlock(bytes, align);
    }
    static void free(void* block, std::size_t bytes, std::size_t align) noexcept {
        freeLargeBlock(block, bytes, align);
    }
};
struct SystemBlockSource {
    static void* allocate(std::size_t bytes, std::size_t) { return allocateSystemBlock(bytes); }
    static void free(void* block, std::size_t bytes, std::size_t) noexcept {
        freeSystemBlock(block, bytes);
    }
};

// For memory accounting: bytes of the regions mapped so far, of the blocks in use, and of the
// freed blocks kept for reuse (all part of the mapped bytes). Builds that take blocks from
// operator new report 0.
struct LargeBlockBytes {
    std::size_t mapped = 0, used = 0, kept = 0;
};
LargeBlockBytes largeBlockBytes();

// Deletes an object made in a large block.
template <class T>
struct LargeBlockDelete {
    void operator()(T* p) const noexcept {
        p->~T();
        freeLargeBlock(p, sizeof(T), alignof(T));
    }
};
template <class T>
using LargeBlockPtr = std::unique_ptr<T, LargeBlockDelete<T>>;

template <class T>
LargeBlockPtr<T> makeInLargeBlock() {
    void* p = allocateLargeBlock(sizeof(T), alignof(T));
    try {
        return LargeBlockPtr<T>(::new (p) T());
    } catch (...) {
        freeLargeBlock(p, sizeof(T), alignof(T));
        throw;
    }
}

}  // namespace nw
