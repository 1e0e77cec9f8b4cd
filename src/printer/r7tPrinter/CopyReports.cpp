/*
 * Collects the bytes of successive reads, takes out each complete frame and counts the copy
 * reports, keeping the first error frame and the first report's counter.
 */
#include "src/printer/r7tPrinter/CopyReports.h"

#include "src/printer/FrameSplitter.h"

CopyReports::Step CopyReports::feed(const uint8_t* data, size_t size) {
    Step step;
    if (data && size) m_pending.insert(m_pending.end(), data, data + size);
    while (const auto frame = takeNextFrame(&m_pending, "\x55\x55", "\xAA\xAA")) {
        const std::vector<uint8_t>& f = *frame;
        // A frame: head (2), command, length, data, check byte, tail (2).
        const size_t length = f[3];
        if (f[2] == kError) {
            if (step.error.empty()) step.error = f;
            continue;
        }
        if (f[2] != kReport) continue;
        ++m_count;
        ++step.newReports;
        // The counter comes high byte first: 01 2C gives 300. Under two data bytes it becomes 0.
        if (m_first < 0) m_first = length >= 2 ? f[4] << 8 | f[5] : 0;
        if (length == 14) step.details.emplace_back(f.begin() + 6, f.begin() + 18);
    }
    return step;
}
