// The static arena: allocation, growth of the top block, freeing.
#include <gtest/gtest.h>

#include "BarcodePool.h"

namespace tolv::barcode::test {
namespace {

TEST(BarcodePool, AllocRoundsAndZeroFills) {
    BarcodePool::poolReset();
    auto* a = static_cast<uint8_t*>(BarcodePool::poolAlloc(10, 7));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(BarcodePool::blockSize(a), 12u);
    EXPECT_EQ(a[2], 7);
    EXPECT_EQ(a[3], BarcodePool::kLive);
    for (int i = 4; i < 12; ++i) EXPECT_EQ(a[i], 0);
    EXPECT_EQ(BarcodePool::used(), 12u);
    EXPECT_EQ(BarcodePool::poolAlloc(BarcodePool::kSize, 0), nullptr);
}

TEST(BarcodePool, ReallocTopAndInner) {
    BarcodePool::poolReset();
    void* a = BarcodePool::poolAlloc(16, 0);
    void* b = BarcodePool::poolAlloc(16, 0);
    EXPECT_TRUE(BarcodePool::poolRealloc(b, 64));
    EXPECT_EQ(BarcodePool::used(), 80u);
    EXPECT_FALSE(BarcodePool::poolRealloc(a, 64));  // only the top block grows
    EXPECT_TRUE(BarcodePool::poolRealloc(a, 8));    // inner shrink keeps its size
    EXPECT_EQ(BarcodePool::blockSize(a), 16u);
    EXPECT_TRUE(BarcodePool::poolRealloc(b, 20));   // top shrink lowers the top
    EXPECT_EQ(BarcodePool::used(), 36u);
    EXPECT_FALSE(BarcodePool::poolRealloc(nullptr, 8));
    EXPECT_FALSE(BarcodePool::poolRealloc(b, BarcodePool::kSize));
}

TEST(BarcodePool, FreeReclaimsFreedBlocksBelowTheTop) {
    BarcodePool::poolReset();
    void* a = BarcodePool::poolAlloc(16, 0);
    void* b = BarcodePool::poolAlloc(16, 0);
    void* c = BarcodePool::poolAlloc(16, 0);
    EXPECT_FALSE(BarcodePool::poolFree(nullptr));
    EXPECT_FALSE(BarcodePool::poolFree(static_cast<uint8_t*>(b) + 4));  // not a block start
    EXPECT_TRUE(BarcodePool::poolFree(b));
    EXPECT_EQ(BarcodePool::used(), 48u);
    EXPECT_TRUE(BarcodePool::poolFree(c));
    EXPECT_EQ(BarcodePool::used(), 16u);  // b and c both reclaimed
    EXPECT_TRUE(BarcodePool::poolFree(a));
    EXPECT_EQ(BarcodePool::used(), 0u);
}

}  // namespace
}  // namespace tolv::barcode::test
