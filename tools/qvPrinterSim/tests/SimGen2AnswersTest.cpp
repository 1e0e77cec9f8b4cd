// The second generation's simulated printers answer every code the protocol leaves open in the
// way the profile says, and the codes it names as it names them: exact answer frames per way.
#include <gtest/gtest.h>

#include "tools/qvPrinterSim/SimFirmware.h"

namespace qvsim {
namespace {

using Way = SimProfile::AnswerCodes;

struct Case {
    const char* what;
    const char* model;
    uint8_t command;
    Bytes data;
    // The answer's code under today, echo, next and tenth (the status or data that follow are the
    // printer's own and the same under every way).
    uint8_t today, echo, next, tenth;
};

// A frame of the host, as the printer's firmware takes it.
SimFrame request(uint8_t command, const Bytes& data) {
    SimFrame f;
    f.command = command;
    f.data = data;
    return f;
}

// The generation's profile of a model, as the factory meets it.
SimProfile gen2(const char* model, Way way) {
    SimProfile p = *SimProfile::find(model);
    p.protocol = 2;
    p.answerCodes = way;
    return p;
}

const Case kCases[] = {
    {"density", "K6T", 0x21, {3}, 0x31, 0x21, 0x22, 0x31},
    {"speed taken", "K6T", 0x22, {2}, 0x32, 0x22, 0x23, 0x32},
    {"speed refused: 0x32 whatever the way", "K6T", 0x22, {9}, 0x32, 0x32, 0x32, 0x32},
    {"label type: 0x33 whatever the way", "K6T", 0x23, {3}, 0x33, 0x33, 0x33, 0x33},
    {"paper: 0x8F", "K6T", 0x8E, {2}, 0x8F, 0x8F, 0x8F, 0x8F},
    {"power-off time", "K6T", 0x27, {2}, 0x37, 0x27, 0x28, 0x37},
    {"factory settings", "K6T", 0x28, {1}, 0x38, 0x28, 0x29, 0x38},
    {"page start", "K6T", 0x03, {1}, 0x04, 0x03, 0x04, 0x13},
    {"page size", "K6T", 0x13, {0, 8, 0, 16}, 0x14, 0x13, 0x14, 0x23},
    {"copy count", "K6T", 0x15, {0, 2}, 0x25, 0x15, 0x16, 0x25},
    {"page counter", "K6T", 0xA3, {1}, 0xB3, 0xA3, 0xA4, 0xB3},
    {"motor drive", "K6T", 0x24, {1}, 0x34, 0x24, 0x25, 0x34},
    {"usage counters", "K40", 0x54, {1}, 0x64, 0x54, 0x55, 0x64},
    {"status: 0xDD", "K40", 0xDC, {1}, 0xDD, 0xDD, 0xDD, 0xDD},
    {"connection information: 0xDE", "K40", 0xDC, {3}, 0xDE, 0xDE, 0xDE, 0xDE},
    {"K52 density", "K52U", 0x21, {12}, 0x31, 0x21, 0x22, 0x31},
    {"K52 print mode", "K52U", 0x2C, {2}, 0x3C, 0x2C, 0x2D, 0x3C},
    {"K52 label type: 0x33", "K52U", 0x23, {5}, 0x33, 0x33, 0x33, 0x33},
    {"K52 material: 0x3D", "K52U", 0x2D, {7}, 0x3D, 0x3D, 0x3D, 0x3D},
    {"K52 EPC taken", "K52U", 0x70, {0x30, 0x00}, 0x71, 0x70, 0x71, 0x80},
    {"R7 job counts", "R7T", 0x05, {0, 2, 0, 5}, 0x15, 0x05, 0x06, 0x15},
    {"R7 blank top", "R7T", 0x1E, {0, 20}, 0x2E, 0x1E, 0x1F, 0x2E},
    {"R7 density", "R7T", 0x21, {0x2C}, 0x31, 0x21, 0x22, 0x31},
    {"R7 print mode", "R7T", 0x2C, {1}, 0x3C, 0x2C, 0x2D, 0x3C},
    {"R7 label type: 0x33", "R7T", 0x23, {6}, 0x33, 0x33, 0x33, 0x33},
};

}  // namespace

TEST(SimGen2Answers, CodesPerWay) {
    for (const Case& c : kCases) {
        const std::pair<Way, uint8_t> ways[] = {
            {Way::Today, c.today}, {Way::Echo, c.echo}, {Way::Next, c.next}, {Way::Tenth, c.tenth}};
        Bytes todays;
        for (const auto& [way, code] : ways) {
            SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(static_cast<int>(way)));
            SimFirmware fw(gen2(c.model, way));
            fw.handle(request(0x03, {1}));  // a page open for the page commands
            const auto reply = fw.handle(request(c.command, c.data));
            ASSERT_TRUE(reply);
            ASSERT_GE(reply->answer.size(), 7u);
            EXPECT_EQ(reply->answer[2], code);
            // Only the code differs from today's answer.
            const Bytes body(reply->answer.begin() + 3, reply->answer.end() - 3);
            if (way == Way::Today) todays = body;
            EXPECT_EQ(body, todays);
        }
    }
}

// Mixed: each open code is one of the three ways, the same all run long, and never a code that
// names something else (the page start's + 0x10 is the page size's code, the copy count's the
// automatic paper delivery's).
TEST(SimGen2Answers, MixedDrawsNoOtherCommandsCode) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SimProfile p = gen2("R7T", Way::Mixed);
        p.answerSeed = seed;
        SimFirmware fw(p);
        fw.handle(request(0x03, {1}));
        for (const auto& [command, data, named] : std::initializer_list<std::tuple<uint8_t, Bytes, uint8_t>>{
                 {0x03, {1}, 0x13}, {0x15, {0, 2}, 0x25}, {0x05, {0, 1, 0, 2}, 0x15}, {0xF3, {1}, 0x03}}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", command " + std::to_string(command));
            const auto first = fw.handle(request(command, data));
            const auto again = fw.handle(request(command, data));
            ASSERT_TRUE(first && again);
            const uint8_t code = first->answer[2];
            EXPECT_TRUE(code == command || code == uint8_t(command + 1) || code == uint8_t(command + 0x10));
            EXPECT_NE(code, named);
            EXPECT_EQ(again->answer[2], code);
        }
    }
}

}  // namespace qvsim
