/*
 * Hands out zeroed blocks from one static array by moving a top offset. Blocks lie end to end, and
 * each header's size leads to the next, so lookup, resizing and freeing all depend on those sizes
 * staying correct. Blocks are never moved.
 */
#include "BarcodePool.h"

#include <cstring>

namespace tolv::barcode {

namespace {
alignas(16) uint8_t barcodePool[BarcodePool::kSize];
size_t gTop = 0;  // first free byte
}  // namespace

void BarcodePool::poolReset() { gTop = 0; }

size_t BarcodePool::used() { return gTop; }

void* BarcodePool::poolAlloc(uint32_t size, uint8_t tag) {
    // Size counts the header, and the returned pointer is the header itself. A request for 10
    // bytes takes 12.
    uint32_t rounded = roundSize(size < sizeof(PoolHeader) ? sizeof(PoolHeader) : size);
    if (rounded > 0xFFFC || rounded > kSize - gTop) return nullptr;
    uint8_t* block = barcodePool + gTop;
    std::memset(block, 0, rounded);
    auto* header = reinterpret_cast<PoolHeader*>(block);
    header->size = static_cast<uint16_t>(rounded);
    header->tag = tag;
    header->state = kLive;
    gTop += rounded;
    return block;
}

// Accepts only the exact start of a block below the top. A zero size ends the walk, which could
// not advance otherwise.
PoolHeader* BarcodePool::findBlock(const void* block) {
    if (block == nullptr) return nullptr;
    size_t pos = 0;
    while (pos < gTop) {
        auto* header = reinterpret_cast<PoolHeader*>(barcodePool + pos);
        if (barcodePool + pos == block) return header;
        if (header->size == 0) return nullptr;
        pos += header->size;
    }
    return nullptr;
}

bool BarcodePool::poolRealloc(void* block, uint32_t newSize) {
    PoolHeader* header = findBlock(block);
    if (header == nullptr || header->state != kLive) return false;
    uint32_t rounded = roundSize(newSize < sizeof(PoolHeader) ? sizeof(PoolHeader) : newSize);
    if (rounded > 0xFFFC) return false;
    uint8_t* start = static_cast<uint8_t*>(block);
    bool isTop = start + header->size == barcodePool + gTop;
    if (rounded == header->size) return true;
    if (rounded < header->size) {
        if (isTop) {
            gTop -= header->size - rounded;
            header->size = static_cast<uint16_t>(rounded);
        } else {
            // The header keeps its old size here, because the walk needs it to reach the next
            // block.
            std::memset(start + rounded, 0, header->size - rounded);
        }
        return true;
    }
    // Only the top block can grow, since another block follows any other.
    if (!isTop || rounded - header->size > kSize - gTop) return false;
    std::memset(start + header->size, 0, rounded - header->size);
    gTop += rounded - header->size;
    header->size = static_cast<uint16_t>(rounded);
    return true;
}

bool BarcodePool::poolFree(void* block) {
    PoolHeader* header = findBlock(block);
    if (header == nullptr) return false;
    header->state = kFreed;
    uint8_t* start = static_cast<uint8_t*>(block);
    // A freed block below the top is just marked; its space returns once the blocks above it are
    // freed.
    if (start + header->size != barcodePool + gTop) return true;
    // Freed top block: lower the top to the end of the last live block below it.
    size_t pos = 0;
    size_t liveEnd = 0;
    while (pos < gTop) {
        auto* h = reinterpret_cast<PoolHeader*>(barcodePool + pos);
        pos += h->size;
        // With live A of 16 bytes, freed B of 8 and C of 12 just freed, the top drops to 16.
        if (h->state == kLive) liveEnd = pos;
    }
    gTop = liveEnd;
    return true;
}

}  // namespace tolv::barcode
