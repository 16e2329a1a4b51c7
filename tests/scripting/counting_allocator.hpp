#pragma once
// Counts heap allocations of this test program while switched on (see counting_allocator.cpp).

namespace nw::test {

void countAllocations(bool on);
int allocationCount();

}  // namespace nw::test
