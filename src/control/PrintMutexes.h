#pragma once
#include <mutex>

// The library's process-wide print mutexes, created with the library and never destroyed before
// the process ends. The R7 printers that count a page's copies from the printer's unasked
// reports hold theirs while a blank page is sent and counted and while a stop writes its cancel
// frame, so the two never interleave. One per printer family, shared by all its objects.
inline std::mutex g_r7tPrintMutex;   // the first generation's R7T (its hMutexR7TPrint)
inline std::mutex g_r7V2PrintMutex;  // the second generation's R7 and R7T (their hMutexR7Print)
