/*
 * Chooses a code set for every input byte and separately marks how bytes of 128 and more are to be
 * signalled. plan() drives the work: marks come straight from the data, while sets go through a
 * run list that is built by class, given sets, merged and evened out in place, then spread back
 * over the bytes. The order matters, because evening out needs merged runs whose sets are already
 * chosen.
 */
#include "Code128Planner.h"

namespace tolv::barcode {

Code128Planner::Class Code128Planner::classOf(uint8_t b) {
    if (b >= '0' && b <= '9') return kDigit;
    // The digit test above sees the full byte, so 0xB5 is no digit although its low seven bits
    // spell '5'; it becomes kAorB and stays out of set C.
    uint8_t low = b & 0x7F;
    if (low < 32) return kNeedA;
    if (low < 96) return kAorB;
    return kNeedB;
}

void Code128Planner::markExtended(const uint8_t* data, int length, uint8_t* marks) {
    int count = 0;
    for (int i = 0; i < length; ++i) {
        if (data[i] >= 128) {
            marks[i] = kExtended;
            ++count;
            if (count >= 5)
                for (int k = i - 4; k <= i; ++k) marks[k] = kLatched;
        } else {
            marks[i] = kOrdinary;
            count = 0;
        }
    }
    if (length > 0 && count >= 3)
        for (int k = length - 3; k < length; ++k) marks[k] = kLatched;
    // Runs of 1..4 ordinary bytes right after a latched byte stay inside the latch.
    for (int i = 1; i < length; ++i) {
        if (marks[i] != kOrdinary || marks[i - 1] != kLatched) continue;
        int end = i;
        while (end < length && marks[end] == kOrdinary) ++end;
        if (end - i <= 4)
            for (int k = i; k < end; ++k) marks[k] = kOrdinaryInLatch;
        i = end - 1;
    }
}

int Code128Planner::buildRuns(const uint8_t* data, int length, Run* runs) {
    int count = 0;
    for (int i = 0; i < length; ++i) {
        Class c = classOf(data[i]);
        if (count > 0 && runs[count - 1].cls == c) {
            ++runs[count - 1].length;
        } else {
            runs[count] = Run{1, static_cast<uint8_t>(c), 0};
            ++count;
        }
    }
    return count;
}

void Code128Planner::smooth(Run* runs, int count) {
    // `current` is the set in force before the run: a single shift does not change it.
    uint8_t current = 0xFF;
    for (int r = 0; r < count; ++r) {
        Run& run = runs[r];
        uint8_t cls = run.cls;
        bool nextNeedsA = r + 1 < count && runs[r + 1].cls == kNeedA;
        if (cls == kDigit) {
            if (run.length >= 4) {
                run.set = kSetC;
                current = kSetC;
                continue;
            }
            cls = kAorB;
        }
        if (cls == kAorB) {
            if (current == kSetA || current == kSetB) run.set = current;
            else run.set = nextNeedsA ? kSetA : kSetB;
        } else if (cls == kNeedA) {
            // A shift remains only for a single byte while set B is in force: "ab\ncd" gives
            // kSetB, kShiftA, kSetB. The first run must latch because no set is in force yet.
            bool latch = r == 0 || run.length > 1 || current == kSetA || current == kSetC;
            run.set = latch ? kSetA : kShiftA;
        } else {
            bool latch = r == 0 || run.length > 1 || current == kSetB || current == kSetC;
            run.set = latch ? kSetB : kShiftB;
        }
        if (run.set <= kSetC) current = run.set;
    }
}

int Code128Planner::mergeRuns(Run* runs, int count) {
    int out = 0;
    for (int r = 0; r < count; ++r) {
        if (out > 0 && runs[out - 1].set == runs[r].set && runs[r].set <= kSetC) {
            runs[out - 1].length = static_cast<uint16_t>(runs[out - 1].length + runs[r].length);
        } else {
            runs[out++] = runs[r];
        }
    }
    return out;
}

int Code128Planner::evenOutSetC(Run* runs, int count) {
    // Set C holds digit pairs, so an odd first run gives its last digit to the run after it:
    // "12345AB" goes from 5 in C and 2 in B to 4 and 3. An odd set C run has at least five digits,
    // so runs[1] exists even when it is the whole input.
    if (count > 0 && runs[0].set == kSetC && (runs[0].length & 1)) {
        --runs[0].length;
        if (count == 1) {
            runs[1] = Run{1, kAorB, kSetB};
            count = 2;
        } else {
            ++runs[1].length;
        }
    }
    // Later runs hand their first digit backwards. The receiver is not itself a set C run, as
    // neighbouring digits already share one run, so its parity does not matter.
    for (int r = 1; r < count; ++r) {
        if (runs[r].set == kSetC && (runs[r].length & 1)) {
            --runs[r].length;
            ++runs[r - 1].length;
        }
    }
    return count;
}

void Code128Planner::plan(const uint8_t* data, int length, uint8_t* marks, uint8_t* sets, Run* runs) {
    markExtended(data, length, marks);
    int count = buildRuns(data, length, runs);
    smooth(runs, count);
    count = mergeRuns(runs, count);
    count = evenOutSetC(runs, count);
    int i = 0;
    for (int r = 0; r < count; ++r)
        for (int k = 0; k < runs[r].length; ++k) sets[i++] = runs[r].set;
}

}  // namespace tolv::barcode
