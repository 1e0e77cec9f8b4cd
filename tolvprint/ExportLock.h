#pragma once
#include <mutex>
#include <new>

#include "CTolvprint.h"

namespace tolv {

// The SDK reaches the engine from several threads (a printer closed during a page): every
// export holds this one process-wide lock for its whole call. Recursive: exports call exports.
std::recursive_mutex& engineLock();

// Runs an export's body on the engine under the lock; an allocation failure gives 2.
template <typename F>
int locked(F&& body) {
    std::lock_guard<std::recursive_mutex> guard(engineLock());
    try {
        return body(CTolvprint::instance());
    } catch (const std::bad_alloc&) {
        return kSystemFailure;
    }
}

}  // namespace tolv
