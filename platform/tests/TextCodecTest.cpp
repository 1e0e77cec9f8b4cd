#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::TextCodec;

TEST(TextCodec, PercentDecoding) {
    struct Case { std::string in, out; } cases[] = {
        {"C%3A%5Cfw%20file.bin", "C:\\fw file.bin"},
        {"%E4%B8%AD", "\xE4\xB8\xAD"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%41", "%zzA"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextCodec::percentDecode(c.in), c.out) << c.in;
}

// Digit pairs to bytes over exactly the first `count` characters; the byte after them is untouched.
TEST(TextCodec, HexTextToBytes) {
    struct Case { const char* text; size_t count; bool ok; std::string bytes; } cases[] = {
        {"00ffA57e", 8, true, std::string("\x00\xFF\xA5\x7E", 4)},
        {"E200341", 7, true, std::string("\xE2\x00\x34", 3)},     // the odd last digit is checked, not stored
        {"E20034G", 7, false, ""},
        {"E2zz", 2, true, "\xE2"},                  // characters past the count are not looked at
        {"E 20", 4, false, ""},
        {"-1", 2, false, ""},
        {"", 0, true, ""},
    };
    for (const auto& c : cases) {
        unsigned char out[8];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(TextCodec::hexToBytes(c.text, c.count, out), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.count / 2), c.bytes) << c.text;
        EXPECT_EQ(out[c.count / 2], 0xEE) << c.text;
    }
}

TEST(TextCodec, Utf8Validity) {
    struct Case { std::string in; bool ok; } cases[] = {
        {"plain", true},
        {"\xE4\xB8\xAD\xE6\x96\x87", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xE4\xB8", false},          // cut short
        {"\xFF", false},
        {"\xD6\xD0\xCE\xC4", false},  // GBK bytes are not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(TextCodec::isValidUtf8(c.in), c.ok) << c.in;
}

TEST(TextCodec, GbkRoundTrip) {
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87!";  // "中文!"
    auto gbk = TextCodec::utf8ToGbk(utf8);
    ASSERT_TRUE(gbk);
    EXPECT_EQ(*gbk, "\xD6\xD0\xCE\xC4!");
    EXPECT_EQ(*TextCodec::gbkToUtf8(*gbk), utf8);
    // The full-width exclamation mark is A3 A1 in GBK.
    EXPECT_EQ(*TextCodec::gbkToUtf8("\xA3\xA1"), "\xEF\xBC\x81");
    EXPECT_FALSE(TextCodec::gbkToUtf8("\xA3"));
}

TEST(TextCodec, InvalidSequencesBecomeReplacementCharacters) {
    struct Case { std::string in, utf8, utf16le; } cases[] = {
        {"Ab", "Ab", std::string("A\0b\0", 4)},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD", "\x2D\x4E"},                          // U+4E2D
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)},  // a surrogate pair
        {"a\xFF", "a\xEF\xBF\xBD", std::string("a\0\xFD\xFF", 4)},
        {"\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xFD\xFF\xFD\xFF"},          // cut short: one each
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xFD\xFF\xFD\xFF"},          // overlong
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodec::replaceInvalidUtf8(c.in), c.utf8) << c.in;
        EXPECT_EQ(TextCodec::utf8ToUtf16Le(c.in), c.utf16le) << c.in;
    }
}
