// The global operator new of the scripting test program, replaced so that a test can count the
// allocations made while it runs a piece of per-step work.

#include "counting_allocator.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

namespace nw::test {

void countAllocations(bool on) {
    if (on) allocations = 0;
    counting = on;
}
int allocationCount() {
    return allocations;
}

}  // namespace nw::test

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
