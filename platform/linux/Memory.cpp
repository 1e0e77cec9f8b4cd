#include "platform/Memory.h"

#include <malloc.h>

namespace platform {

void Memory::releaseFreed() { malloc_trim(0); }

}  // namespace platform
