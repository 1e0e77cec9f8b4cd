/*
 * Encodes bytes as Code 128 by building a list of symbol values, appending the check value and
 * expanding the list to element widths. An even count of digits goes straight to set C; other data
 * follows the sets and marks chosen by Code128Planner. Scratch data, values and pattern text share
 * one area reserved in the symbol, so their sizes and order must agree.
 */
#include "Code128.h"

#include <cstdint>
#include <cstring>

#include "Code128Planner.h"
#include "SymbolBuilder.h"

namespace tolv::barcode {

namespace {
// Indexed by symbol value, with the three start codes last. The six widths alternate bar and space
// and add up to 11 modules.
const char* const kPatterns[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
const char kStop[] = "2331112";

// True for empty data, so an empty symbol takes the set C path with just start, check and stop.
bool allDigits(const uint8_t* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] < '0' || data[i] > '9') return false;
    return true;
}

// Maps a byte to its value in the given set. Bytes from 128 up get the value of the byte 128
// lower, since FNC4 carries the difference: in set B both 97 and 225 give 65.
uint8_t dataValue(uint8_t b, uint8_t set) {
    if (set == Code128Planner::kSetA || set == Code128Planner::kShiftA) {
        if (b < 32) return static_cast<uint8_t>(b + 64);
        if (b < 128) return static_cast<uint8_t>(b - 32);
        if (b < 160) return static_cast<uint8_t>(b - 64);
        return static_cast<uint8_t>(b - 160);
    }
    return static_cast<uint8_t>(b < 128 ? b - 32 : b - 160);
}

// Moves forward by at most 3 bytes, which the slack in autoScratchBytes absorbs.
char* align4(char* p) {
    auto v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((v + 3) & ~static_cast<uintptr_t>(3));
}
}  // namespace

int Code128::encodeCode128(BarcodeSymbol* symbol, int, const uint8_t* data, int length) {
    if (length % 2 == 0 && allDigits(data, length)) return encodeCode128C(symbol, data, length);
    return encodeCode128Auto(symbol, data, length);
}

// Expects the check value to be in the list already. The pattern buffer needs six bytes per value
// plus eight for the stop pattern and its terminator.
int Code128::finish(BarcodeSymbol* symbol, uint8_t* values, int count, char* pattern, uint16_t requested) {
    char* out = pattern;
    for (int i = 0; i < count; ++i) {
        std::memcpy(out, kPatterns[values[i]], 6);
        out += 6;
    }
    std::memcpy(out, kStop, sizeof kStop);
    symbol->typeCode = kTypeCode;
    return SymbolBuilder::sizeModulePattern(symbol, pattern, requested);
}

int Code128::encodeCode128C(BarcodeSymbol* symbol, const uint8_t* data, int length) {
    uint16_t requested = symbol->width;
    int textLength = symbol->settings->textWanted() ? length : 0;
    // One value per digit pair, plus start and check. "1234" needs 4 values, and the reservation
    // adds 24 pattern bytes and 8 for the stop.
    uint32_t maxValues = static_cast<uint32_t>(length) / 2 + 2;
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, 0, maxValues + maxValues * 6 + 8);
    if (p == nullptr) return 4;
    auto* values = reinterpret_cast<uint8_t*>(p);
    int count = 0;
    values[count++] = kStartC;
    uint32_t sum = kStartC;
    for (int i = 0; i + 1 < length; i += 2) {
        values[count] = static_cast<uint8_t>((data[i] - '0') * 10 + (data[i + 1] - '0'));
        // The weight is the value's position. For "1234" the sum is 105 + 12*1 + 34*2 = 185, so
        // the check value is 82.
        sum += values[count] * static_cast<uint32_t>(count);
        ++count;
    }
    values[count++] = static_cast<uint8_t>(sum % 103);
    SymbolBuilder::copyText(symbol, data, textLength);
    return finish(symbol, values, count, p + maxValues, requested);
}

uint32_t Code128::autoScratchBytes(int length) {
    return Code128Planner::runBytes(length + 1) + 2u * static_cast<uint32_t>(length) + 8;
}

int Code128::autoValues(const uint8_t* data, int length, uint8_t* values, int capacity, uint8_t* scratch) {
    // The runs come first because they need alignment; the byte arrays for marks and sets follow.
    auto* runs = reinterpret_cast<Code128Planner::Run*>(align4(reinterpret_cast<char*>(scratch)));
    uint8_t* marks = reinterpret_cast<uint8_t*>(runs) + Code128Planner::runBytes(length + 1);
    uint8_t* sets = marks + length;
    Code128Planner::plan(data, length, marks, sets, runs);

    uint8_t current = length > 0 ? sets[0] : static_cast<uint8_t>(Code128Planner::kSetC);
    if (current == Code128Planner::kShiftA) current = Code128Planner::kSetA;
    if (current == Code128Planner::kShiftB) current = Code128Planner::kSetB;
    int count = 0;
    auto emit = [&](uint8_t v) {
        // Counting continues past the capacity without writing, so the check after the loop can
        // detect the overflow.
        if (count < capacity) values[count] = v;
        ++count;
    };
    emit(static_cast<uint8_t>(kStartA + current));
    bool latch = false;
    for (int i = 0; i < length;) {
        uint8_t set = sets[i];
        bool shift = set == Code128Planner::kShiftA || set == Code128Planner::kShiftB;
        // A shift covers one character, so it leaves current unchanged; only a lasting change
        // emits a code.
        if (!shift && set != current) {
            emit(set == Code128Planner::kSetA ? uint8_t{kCodeA} : set == Code128Planner::kSetB ? uint8_t{kCodeB} : uint8_t{kCodeC});
            current = set;
        }
        if (current == Code128Planner::kSetC) {
            // Reads two bytes, so the plan must assign set C to digits in whole pairs.
            emit(static_cast<uint8_t>((data[i] - '0') * 10 + (data[i + 1] - '0')));
            i += 2;
            continue;
        }
        // FNC4 has value 101 in set A and 100 in set B; digits in set C are untouched by the latch.
        uint8_t fnc4 = current == Code128Planner::kSetA ? 101 : 100;
        uint8_t mark = marks[i];
        bool extended = data[i] >= 128;
        // Two FNC4 in a row switch the latch on, and the same pair switches it off. Any other mark
        // leaves it as it is.
        if (mark == Code128Planner::kLatched && !latch) {
            emit(fnc4);
            emit(fnc4);
            latch = true;
        } else if (mark == Code128Planner::kOrdinary && latch) {
            emit(fnc4);
            emit(fnc4);
            latch = false;
        }
        // Outside a latch, byte 233 in set B becomes FNC4 and then 73; inside one, a plain byte
        // gets the FNC4 instead. It goes before the shift because its value belongs to the current
        // set.
        if (extended != latch) emit(fnc4);  // single FNC4 inverts the next byte's extension
        if (shift) emit(kShift);
        emit(dataValue(data[i], shift ? set : current));
        ++i;
    }
    // Equality fails too, as the check value still needs a slot.
    if (count >= capacity) return -1;
    uint32_t sum = values[0];
    for (int k = 1; k < count; ++k) sum += values[k] * static_cast<uint32_t>(k);
    values[count++] = static_cast<uint8_t>(sum % 103);
    return count;
}

int Code128::encodeCode128Auto(BarcodeSymbol* symbol, const uint8_t* data, int length) {
    uint16_t requested = symbol->width;
    int textLength = symbol->settings->textWanted() ? length : 0;
    // Per byte at most: code change, two FNC4, FNC4, shift, data.
    uint32_t maxValues = static_cast<uint32_t>(length) * 6 + 4;
    uint32_t scratchBytes = autoScratchBytes(length) + 4;
    // Each value takes seven bytes: one in the list and six in the pattern. Ten data bytes allow
    // for 64 values.
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, 0, scratchBytes + maxValues * 7 + 8);
    if (p == nullptr) return 4;
    auto* scratch = reinterpret_cast<uint8_t*>(p);
    // Values start behind the scratch area and the pattern behind the values, so no stage
    // overwrites what it still reads.
    uint8_t* values = scratch + scratchBytes;
    int count = autoValues(data, length, values, static_cast<int>(maxValues), scratch);
    if (count < 0) return 4;
    SymbolBuilder::copyText(symbol, data, textLength);
    return finish(symbol, values, count, reinterpret_cast<char*>(values + maxValues), requested);
}

}  // namespace tolv::barcode
