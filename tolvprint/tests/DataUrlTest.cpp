#include "DataUrl.h"

#include <gtest/gtest.h>

namespace tolv {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(DataUrl, DecodesLeniently) {
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"AAEC", {0x00, 0x01, 0x02}},
        {"data:application/octet-stream;base64,AAEC", {0x00, 0x01, 0x02}},
        {"AAE", {0x00, 0x01}},           // three characters: two bytes
        {"AA", {0x00}},
        {"A", {}},                        // one leftover character is dropped
        {"AA==", {0x00}},
        {"A A\nE\xC3\xA9" "C", {0x00, 0x01, 0x02}},  // blanks, '=' and high bytes skipped
        {"x;AAEC", {0x00, 0x01, 0x02}},  // the last ';' or ',' starts the text
        {"", {}},
        {"/w==", {0xFF}},
    };
    for (const Case& c : cases) {
        Bytes out = {0x99};
        EXPECT_TRUE(DataUrl::decodeDataUrlBase64(c.text, out)) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
    Bytes out;
    EXPECT_FALSE(DataUrl::decodeDataUrlBase64(nullptr, out));
}

TEST(DataUrl, OnlyTheFirst128CharactersMayHoldTheHead) {
    std::string text(130, 'A');
    text += ",AAEC";  // a comma beyond 128 characters is skipped like any other character
    Bytes out;
    ASSERT_TRUE(DataUrl::decodeDataUrlBase64(text.c_str(), out));
    EXPECT_EQ(out.size(), 134u / 4 * 3 + 1);  // 33 groups and two leftover characters
}

TEST(DataUrl, EncodesWithPadding) {
    const uint8_t bytes[] = {'M', 'a', 'n', 0xFF, 0x00};
    EXPECT_EQ(DataUrl::base64Encode(bytes, 3), "TWFu");
    EXPECT_EQ(DataUrl::base64Encode(bytes, 4), "TWFu/w==");
    EXPECT_EQ(DataUrl::base64Encode(bytes, 5), "TWFu/wA=");
    EXPECT_EQ(DataUrl::base64Encode(bytes, 0), "");
    // Round trip of every byte value.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    Bytes back;
    ASSERT_TRUE(DataUrl::decodeDataUrlBase64(DataUrl::base64Encode(all.data(), all.size()).c_str(), back));
    EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace tolv
