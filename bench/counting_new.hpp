#pragma once
// Replaces the global operator new and delete of a benchmark program, so that it can watch
// what the code under test allocates: every allocation first calls benchAllocationSeen(size),
// which the program defines. Include this in exactly one file of a program.

#include <cstddef>
#include <cstdlib>
#include <new>

void benchAllocationSeen(std::size_t size);

// Out of line, so that the compiler does not pair an inlined free() with a new-expression.
[[gnu::noinline]] void* operator new(std::size_t size) {
    benchAllocationSeen(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return ::operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
