// The peer's own pieces: control lines and the graphic decoder's refusals.
#include <gtest/gtest.h>

#include "tools/barcodePrinterPeer/GraphicDecoder.h"
#include "tools/barcodePrinterPeer/PeerScript.h"

namespace bpeer {
namespace {

TEST(PeerScript, ControlLines) {
    // The doubled backslashes leave the escapes for parseRule() to decode; the delays and the
    // burst cover each form of reply.
    auto rule = parseRule("on ~HS\\r\\n => \\x02030,0\\x03 | @300 burst 5 | @10 close");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->match, "~HS\r\n");
    ASSERT_EQ(rule->replies.size(), 3u);
    // The literal is split because a C++ hex escape takes every hex digit that follows, here also
    // the "030".
    EXPECT_EQ(rule->replies[0].bytes, "\x02" "030,0\x03");
    EXPECT_EQ(rule->replies[1].delayMs, 300u);
    EXPECT_EQ(rule->replies[1].bytes, "01234");
    EXPECT_EQ(rule->replies[2].kind, Reply::Close);
    auto quiet = parseRule("silence ~PH");
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->replies.empty());
    // In order: an empty match, no arrow, a hex escape cut short, an unknown escape, an empty
    // silence and an unknown word.
    for (const char* bad : {"on  => x", "on ~HS", "on ~HS => \\x0", "on ~HS => \\q", "silence ", "feed"})
        EXPECT_FALSE(parseRule(bad)) << bad;
    EXPECT_EQ(escape("A\x02\\"), "A\\x02\\\\");
}

TEST(GraphicDecoder, RefusesWhatAPrinterCouldNotRead) {
    const std::pair<const char*, const char*> bad[] = {
        {"FF", "too short for two rows"},  {"FFFFFF", "too long"},  {"GG", "a count without a digit"},
        {":FF", "a repeat without a row"}, {"FX,", "not a digit"},  {"zzF", "a run past the row"},
    };
    for (auto [text, why] : bad) EXPECT_FALSE(decodeCompressedHex(text, 2, 1)) << why;
    // The counted digit fills the first one-byte row with 0xFF, and the colon repeats that row.
    auto g = decodeCompressedHex("HF\r\n:", 2, 1);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->bits, (std::vector<uint8_t>{0xFF, 0xFF}));
    // Rows are two bytes here: '!' fills the rest of the first with ones, ',' the whole second
    // with zeros.
    auto filled = decodeCompressedHex("1!\r\n,", 4, 2);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->bits, (std::vector<uint8_t>{0x1F, 0xFF, 0x00, 0x00}));
}

}  // namespace
}  // namespace bpeer
