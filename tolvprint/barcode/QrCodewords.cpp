/*
 * Builds the final codeword sequence: the bit stream is encoded first, then cut into blocks, given
 * parity and interleaved. Data words and sequence share one arena block that outlives the call,
 * while the codec and parity use a second one released before returning.
 */
#include "QrCodewords.h"

#include <new>

#include "BarcodePool.h"
#include "QrBitStream.h"
#include "QrTables.h"
#include "ReedSolomon.h"

namespace tolv::barcode {

bool QrCodewords::qrEncodeBlocks(const uint8_t* data, int version, int level, uint8_t* out) {
    int blocks = QrTables::blocks(version, level);
    int ecc = QrTables::eccPerBlock(version, level);
    int total = QrTables::totalCodewords(version);
    int dataTotal = total - ecc * blocks;
    // Blocks differ by at most one data byte, short ones first. Version 5 at level 2 has 134 - 18
    // * 4 = 62 data bytes: two blocks of 15, then two of 16.
    int shortData = dataTotal / blocks;
    int longBlocks = dataTotal % blocks;
    int shortBlocks = blocks - longBlocks;

    uint32_t codecBytes = 4 + static_cast<uint32_t>(sizeof(ReedSolomon));
    uint32_t parityBytes = static_cast<uint32_t>(ecc * blocks);
    auto* block = static_cast<uint8_t*>(BarcodePool::poolAlloc(codecBytes + parityBytes + 4, 0));
    if (block == nullptr) return false;
    auto* codec = new (block + 4) ReedSolomon();
    uint8_t* parity = block + codecBytes;
    bool ok = true;
    const uint8_t* src = data;
    for (int b = 0; b < blocks && ok; ++b) {
        int length = b < shortBlocks ? shortData : shortData + 1;
        // The codec is set up again only where the block length changes; the last argument brings
        // data plus parity up to 255, as in 255 - 18 - 15 = 222.
        if (b == 0 || b == shortBlocks) ok = codec->rsInit(8, 0x11D, 0, 1, ecc, 255 - ecc - length);
        if (ok) codec->rsEncode(src, parity + b * ecc);
        src += length;
    }
    if (ok) {
        int k = 0;
        for (int i = 0; i <= shortData; ++i) {
            for (int b = 0; b < blocks; ++b) {
                if (i == shortData && b < shortBlocks) continue;
                // Each long block before this one shifts its start by one byte: in the example
                // above, block 3 starts at 3 * 15 + 1 = 46.
                int offset = b * shortData + (b > shortBlocks ? b - shortBlocks : 0);
                out[k++] = data[offset + i];
            }
        }
        for (int i = 0; i < ecc; ++i)
            for (int b = 0; b < blocks; ++b) out[k++] = parity[b * ecc + i];
    }
    // Placement new needs an explicit destructor call, made before the storage is given back.
    codec->~ReedSolomon();
    BarcodePool::poolFree(block);
    return ok;
}

const uint8_t* QrCodewords::qrBuildCodewords(const uint8_t* data, int length, int mode, int version, int level,
                                             void*& block) {
    const int total = QrTables::totalCodewords(version);
    const int dataCount = QrTables::dataCodewords(version, level);
    auto* words = static_cast<uint8_t*>(BarcodePool::poolAlloc(static_cast<uint32_t>(4 + dataCount + total), 0));
    // Set before any step can fail, so the caller can free the block even when the result is null.
    block = words;
    if (words == nullptr) return nullptr;
    uint8_t* dataWords = words + 4;
    uint8_t* sequence = dataWords + dataCount;
    if (!QrBitStream::qrEncodeBitStream(data, length, mode, version, level, dataWords)) return nullptr;
    if (!qrEncodeBlocks(dataWords, version, level, sequence)) return nullptr;
    return sequence;
}

}  // namespace tolv::barcode
