// The add-on's result texts and path decoding.
#include <gtest/gtest.h>

#include "Napi/PathDecode.h"
#include "Napi/ImageResultJson.h"

// The expected values include their quotes. The control character case gives its length, 6,
// explicitly: three letters, a line feed, a tab and the byte 1.
TEST(ResultJsonText, EscapesWhatJsonNeedsAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string expected;
    } const cases[] = {
        {"iVBORw0KGgo=", "\"iVBORw0KGgo=\""},                // Base64 unchanged
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\fonts\\a.ttf", "\"C:\\\\fonts\\\\a.ttf\""},
        {std::string("a\nb\tc\x01", 6), "\"a\\nb\\tc\\u0001\""},
        {"中文", "\"中文\""},                                  // UTF-8 passes as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageResultJson().text("Base64", c.text).str(), "{\"Base64\":" + c.expected + "}");
}

// Compares whole texts, so a changed order, a stray blank or another number of decimals fails. A
// whole number such as -2 still gets six decimals.
TEST(ResultJsonText, KeysInOrderWithoutBlanks) {
    EXPECT_EQ(
        ImageResultJson().text("data", "AA").integer("width", 384).integer("height", 240).integer("errorCode", 0).str(),
        "{\"data\":\"AA\",\"width\":384,\"height\":240,\"errorCode\":0}");
    EXPECT_EQ(ImageResultJson().real("x", 1.5).real("y", -2).str(), "{\"x\":1.500000,\"y\":-2.000000}");
}

// The limit is counted after decoding: 1022 letters and "%41" are 1025 characters but 1023 bytes
// and pass, while one letter more gives nothing.
TEST(PercentDecodedPath, OneOrTwoDigitsALonePercentAndTheLimit) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    } const cases[] = {
        {"%E4%B8%AD.ttf", "中.ttf"},
        {"100%", "100%"},
        {"%zz", "%zz"},
        {"%4", std::string(1, '\x04')},
        {"%4g", std::string("\x04g")},
        {"a%2Fb", "a/b"},
        {"%FF", "\xEF\xBF\xBD"},  // not UTF-8: replaced, never passed on as a broken text
        {std::string(1023, 'a'), std::string(1023, 'a')},
        {std::string(1024, 'a'), std::nullopt},
        {std::string(1022, 'a') + "%41", std::string(1022, 'a') + "A"},
        {std::string(1023, 'a') + "%41", std::nullopt},
    };
    // Prints only the first 20 characters, so the long inputs do not flood a failure message.
    for (const auto& c : cases) EXPECT_EQ(percentDecodeToOem(c.in), c.out) << c.in.substr(0, 20);
}
