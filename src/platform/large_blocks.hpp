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
