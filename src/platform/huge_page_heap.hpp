#pragma once
// A large network is hundreds of megabytes of small heap blocks (synapse lists, caches, names)
// read in random order. On 4 KiB pages nearly every such read also misses the processor's
// address translation caches; on 2 MiB pages most do not. The C library backs its heap with
// huge pages when its tunable `glibc.malloc.hugetlb` asks for it, and it reads its tunables
// only when a process starts.

namespace nw {

// Starts the running program again, in place and with the same arguments, with the C
// library's heap on huge pages, unless that is already so, the user turned it off
// (NW_HUGE_PAGE_HEAP=0 in the environment) or the program runs under a sanitizer, whose own
// allocator ignores the tunable. Returns only when it does not restart (or the restart
// fails); call it first thing in main, before anything was allocated or started. In the
// restarted program it puts the environment back as the first start had it.
void restartWithHugePageHeap(char** argv);

}  // namespace nw
