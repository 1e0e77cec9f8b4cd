// The library's Base64 reader on its own (the picture formats are the graphics layer's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64.h"
#include "ImageError.h"
#include "TestPictures.h"

TEST(Base64Decode, AcceptsTheFormsClientsSend) {
    struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},         {"TWE=", "Ma"},          {"TWE", "Ma"},  // padding may be left out
        {"TQ==", "M"},           {"T W\r\nFu", "Man"},    {"", ""},
        {"data:image/png;base64,TWFu", "Man"},            {"-_8=", "\xfb\xff"},
        // Whole quanta in a row, and quanta split by line breaks at any place.
        {"TWFuTWFuTWE=", "ManManMa"},                     {"TW\nFuTWFu\nTQ", "ManManM"},
        {"TWFu\r\nTWFu TWFu", "ManManMan"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> out = Base64::decode(c.text);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

TEST(Base64Decode, RefusesMalformedText) {
    for (const char* text : {"TW=u", "T===", "TWFuT", "TWFu!", "=TWF", "data:image/png,TWFu", "TWE=x", "TWE=TWFu",
                             "TWFuTWFuTW!u"}) {
        try {
            Base64::decode(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.code(), ImageCode::BadPicture) << text;
        }
    }
}

TEST(Base64Encode, RoundTripsEveryLength) {
    std::vector<uint8_t> bytes;
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
        EXPECT_EQ(Base64::encode(bytes), toBase64(bytes));
        bytes.push_back(static_cast<uint8_t>(0xF0 + n));
    }
}
