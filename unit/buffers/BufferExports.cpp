/*
 * Releases blocks with std::free, so they must come from malloc, as copyText's do.
 */
#include "unit/buffers/BufferExports.h"

extern "C" {

void freeData(void* p) { std::free(p); }

void freeDatas(void** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);
}

}  // extern "C"
