#include "platform/Memory.h"

#include <malloc.h>

namespace platform {

namespace {
constexpr int kLargestHeapBlock = 8 << 20;  // larger blocks are mapped and unmapped on their own
constexpr int kKeptFree = 32 << 20;         // free heap kept before it is returned
}  // namespace

void Memory::releaseFreed() { malloc_trim(0); }

void Memory::keepFreedForReuse() {
    // glibc's own thresholds adapt but give a freed page-sized burst back at once, and the next
    // page faults it all in again.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
    // One heap for every thread: each thread's heap of its own would keep that much free for
    // itself (many request threads each building a reply of megabytes), and only the first
    // heap's top is handed back by releaseFreed().
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform
