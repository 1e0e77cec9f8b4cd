/*
 * Creates the one mutex on first call, even with racing threads.
 */
#include "ExportLock.h"

namespace tolv {

std::recursive_mutex& engineLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace tolv
