/*
 * Sends builder calls to a recording printer and compares the bytes that arrive with expected
 * strings. Both checks go through bytes(), which empties the records, makes the call, then sends a
 * calibration whose known bytes close the stream and are cut off again. The records belong to the
 * one rig, so each capture must finish before the next begins. The flag list at the end stands
 * apart from this path.
 */
#include "LanguageCases.h"

#include <gtest/gtest.h>

namespace bsdktest {

LanguageBench::LanguageBench(PrinterLanguage language, std::string markerBytes)
    : rig(language, nullptr), m_markerBytes(std::move(markerBytes)) {}

std::string LanguageBench::bytes(const BuilderCall& call) {
    rig.clear();
    call(rig.builder());
    rig.builder()->cmdCalibrateMedia();
    std::string all = rig.sentOnce(m_markerBytes);
    // The marker is the last thing sent.
    if (all.size() >= m_markerBytes.size() &&
        all.compare(all.size() - m_markerBytes.size(), m_markerBytes.size(), m_markerBytes) == 0)
        all.resize(all.size() - m_markerBytes.size());
    else
        ADD_FAILURE() << "the marker did not arrive last";
    return all;
}

void LanguageBench::run(const std::vector<ByteCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1 so that a call which throws before it returns is not taken for a result of
        // 0.
        int result = -1;
        const std::string sent = bytes([&](CommandMethord* b) {
            const unsigned int code = codeOf([&] { result = c.call(b); });
            EXPECT_EQ(code, 0u) << "thrown";
            return result;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sent, c.bytes);
    }
}

void LanguageBench::expectDensityLevels(const int (&levels)[32], const std::string& linePrefix) {
    std::vector<int> densities;
    for (int d = 0; d <= 31; ++d) densities.push_back(d);
    densities.push_back(45);
    densities.push_back(-1);
    std::string expected;
    // The range test guards the index: -1 and 45 take 15 without touching levels, which has 32
    // entries.
    for (int d : densities) expected += linePrefix + std::to_string(d >= 0 && d <= 31 ? levels[d] : 15) + "\r\n";
    EXPECT_EQ(bytes([&](CommandMethord* b) {
                  for (int d : densities) b->cmdSetDensity(d);
                  return 0;
              }),
              expected);
}

const std::vector<uint32_t tagPrinterStatus::*> kAllStatusFlags = {
    &tagPrinterStatus::ready,        &tagPrinterStatus::paused,     &tagPrinterStatus::paperOut,
    &tagPrinterStatus::paperNearOut, &tagPrinterStatus::headTooHot, &tagPrinterStatus::headOpened,
    &tagPrinterStatus::receiveBufferFull, &tagPrinterStatus::ribbonOut, &tagPrinterStatus::cutterError,
    &tagPrinterStatus::printerBusy,  &tagPrinterStatus::otherError};

}  // namespace bsdktest
