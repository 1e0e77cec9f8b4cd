// Answers a real printer may garble, on a scripted third-generation printer: never read as values.
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/V3/tests/ScriptedV3.h"

namespace {
class GarbledQueries : public ScriptedV3 {};
}  // namespace

// Answers of another command, and frames whose length byte claims more than they hold, are no
// answer.
TEST_F(GarbledQueries, ForeignAndShortAnswers) {
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0x40) return {{frame(0x41, {1, 2, 3, 4, 5, 6})}};
        if (f[2] == 0x52 && f[4] == 1) {
            // Length 200, twelve data bytes.
            Bytes lying = {0x55, 0x55, 0x62, 200, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x10, 0x00, 0x20, 0x00, 0xAA, 0xAA};
            return {{lying}};
        }
        if (f[2] == 0x52) return {{frame(0x63, {0})}};
        if (f[2] == 0x54) return {{Bytes{0x55, 0x55, 0x64, 100, 0x01, 0x00, 0x00, 0xAA, 0xAA}}};
        if (f[2] == 0x1A) {
            // Length 200: first a whole record (UUID, "BC1", "L7", 500, 12, paper 3), then one
            // whose batch number claims 20 bytes and is cut after two.
            static int asked = 0;
            const Bytes uuid = {1, 2, 3, 4, 5, 6, 7, 8};
            Bytes lying = {0x55, 0x55, 0x2A, 200};
            lying.insert(lying.end(), uuid.begin(), uuid.end());
            if (asked++ % 2 == 0)
                lying.insert(lying.end(), {3, 'B', 'C', '1', 2, 'L', '7', 0x01, 0xF4, 0x00, 0x0C, 3});
            else
                lying.insert(lying.end(), {3, 'B', 'C', '1', 20, 'L', '7'});
            lying.insert(lying.end(), {0x00, 0xAA, 0xAA});
            return {{lying}};
        }
        return {};
    });
    // Another command's answer and frames whose length runs past them are no answer: each query
    // ends as for silence and takes no value from them.
    std::string text = "untouched";
    EXPECT_FALSE(p.getPrinterSn(&text));
    expectRecord(false, -1, "timeout!");
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.getMacAddress(&text));
    expectRecord(false, -1, "timeout!");
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.getPrinterHardwareVersion(&text));
    expectRecord(false, -1, "timeout!");
    EXPECT_EQ(text, "untouched");

    LastError::set(true, 0, "no error!");
    EXPECT_TRUE(p.getPrinterTagID(&text));  // the first index unanswered, the second the end
    EXPECT_EQ(text, "{\"IdNumber\":0}\n");
    EXPECT_TRUE(p.getPrinterTimes(&text));  // as for silence: no counters
    EXPECT_EQ(text, makePrinterTimesJson({}));
    text = "untouched";
    EXPECT_FALSE(p.getRfidPara(&text));
    EXPECT_EQ(text, "untouched");
}
