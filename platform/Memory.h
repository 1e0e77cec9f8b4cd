#pragma once

namespace platform {

// The process heap.
class Memory {
public:
    // Hands memory the heap holds free back to the system, so that a burst that has been freed
    // (a large reply queue dropped) does not stay in the process's resident size. Any thread;
    // takes a few milliseconds.
    static void releaseFreed();
};

}  // namespace platform
