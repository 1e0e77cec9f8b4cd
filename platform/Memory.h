#pragma once

namespace platform {

// The process heap.
class Memory {
public:
    // Hands memory the heap holds free back to the system, so that a burst that has been freed
    // (a large reply queue dropped) does not stay in the process's resident size. Any thread;
    // takes a few milliseconds.
    static void releaseFreed();
    // Keeps blocks up to a few megabytes (a page's picture and its texts) in the heap once freed,
    // so that the next page reuses memory already mapped instead of faulting fresh pages in, in
    // one heap shared by all threads. releaseFreed() still hands it all back. Call first thing in
    // main, before any thread starts.
    static void keepFreedForReuse();
};

}  // namespace platform
