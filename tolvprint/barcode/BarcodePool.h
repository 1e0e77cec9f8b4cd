#pragma once
#include <cstddef>
#include <cstdint>

namespace tolv::barcode {

// 4-byte header in front of every arena block.
struct PoolHeader {
    uint16_t size;  // bytes including the header, multiple of 4
    uint8_t tag;    // given at allocation; symbol kind once a symbol is complete
    uint8_t state;  // kLive or kFreed
};

// The engine's process-wide static arena: 32 KiB, bump allocation, in-place growth of the top block.
// One symbol is built at a time; poolReset() discards everything.
class BarcodePool {
public:
    static constexpr size_t kSize = 32768;
    static constexpr uint8_t kLive = 0x1B;
    static constexpr uint8_t kFreed = 0x55;

    static void poolReset();
    static void* poolAlloc(uint32_t size, uint8_t tag);
    static bool poolRealloc(void* block, uint32_t newSize);
    static bool poolFree(void* block);

    static size_t used();
    static uint32_t blockSize(const void* block) { return static_cast<const PoolHeader*>(block)->size; }

private:
    static PoolHeader* findBlock(const void* block);
    static uint32_t roundSize(uint32_t size) { return (size + 3u) & ~3u; }
};

}  // namespace tolv::barcode
