/*
 * These tests pin down the text of replies and the rules for reading JSON, by comparing results
 * with literals written out in full. Replies are built from plain values, in compact or in
 * indented form, and must come out byte for byte. Parsing and integer reading are checked from the
 * other side, with input that has to be accepted or refused.
 */
#include "server/ApiReply.h"

#include <gtest/gtest.h>

#include "platform/TextCodec.h"

// The whole string is compared, so key order, the absence of spaces and the closing newline are
// all part of the contract.
TEST(ApiReply, RefusalHasTheExactCompactBytes) {
    EXPECT_EQ(ApiReply::makeBoolResult("getPrinterSn", false, "select printer connect first!", 23),
              "{\"apiName\":\"getPrinterSn\",\"resultAck\":{\"errorCode\":23,"
              "\"info\":\"select printer connect first!\",\"result\":false}}\n");
}

TEST(ApiReply, MakeResultWritesAnIntegerResult) {
    EXPECT_EQ(ApiReply::makeResult("pausePrint", -1, "print is busy,pause fail!", 9),
              "{\"apiName\":\"pausePrint\",\"resultAck\":{\"errorCode\":9,"
              "\"info\":\"print is busy,pause fail!\",\"result\":-1}}\n");
}

// Replies must be valid UTF-8 JSON whatever code page a text came in.
TEST(ApiReply, NonUtf8TextsBecomeUnicodeEscapes) {
    // The literal "a\xFF" "b" is split because a hex escape would otherwise take the b as one more
    // digit.
    struct Case {
        const char* info;
        const char* expected;
    } cases[] = {
        {"\xE6\x89\x93\xE5\x8D\xB0", "\\u6253\\u5370"},  // UTF-8 already
        {"\xB4\xF2\xD3\xA1", "\\u6253\\u5370"},          // the same two characters in GBK
        {"a\xFF" "b", "a\\ufffdb"},                      // neither: the bad byte is replaced
    };
    for (const Case& c : cases) {
        const std::string text = ApiReply::makeResult("x", 0, c.info, 0);
        // The search includes both quotes around the value, so extra characters before or after
        // the expected text fail too.
        EXPECT_NE(text.find(std::string("\"info\":\"") + c.expected + "\""), std::string::npos) << text;
        EXPECT_TRUE(platform::TextCodec::isValidUtf8(text));
    }
}

TEST(ApiReply, StyledTextIsTheNotificationLayout) {
    // The keys go in as b, a and come out as a, b: the JSON object orders them by name, not by
    // insertion.
    Json::Value v;
    v["b"] = 1;
    v["a"] = "x";
    EXPECT_EQ(ApiReply::styled(v), "{\n\t\"a\" : \"x\",\n\t\"b\" : 1\n}\n");
}

TEST(ApiReply, JsonToIntReadsWholeNumbersOnly) {
    struct Case {
        const char* json;
        bool ok;
        int value;
    } cases[] = {
        {"7", true, 7},           {"-2147483648", true, -2147483647 - 1},
        {"3.0", true, 3},         {"4294967295", false, -2},
        {"2.5", false, -2},       {"\"5\"", false, -2},
        {"true", false, -2},      {"[1]", false, -2},
        {"null", false, 99},  // null leaves the int unchanged
    };
    for (const Case& c : cases) {
        Json::Value root;
        // The value is wrapped in an array because parse refuses a bare number or text as root.
        ASSERT_TRUE(ApiReply::parse(std::string("[") + c.json + "]", root)) << c.json;
        // Starting at 99 tells an int left alone (null) from one set to -2 (a value that is no
        // whole number or does not fit).
        int out = 99;
        EXPECT_EQ(ApiReply::jsonToInt(root[0], &out), c.ok) << c.json;
        EXPECT_EQ(out, c.value) << c.json;
    }
}

TEST(ApiReply, StrictParseWantsAnObjectOrArrayRootAndNoComments) {
    Json::Value root;
    EXPECT_TRUE(ApiReply::parse("{\"apiName\":\"x\"}", root));
    EXPECT_TRUE(ApiReply::parse("[]", root));
    EXPECT_FALSE(ApiReply::parse("\"text\"", root));
    EXPECT_FALSE(ApiReply::parse("12", root));
    EXPECT_FALSE(ApiReply::parse("{\"a\": /* c */ 1}", root));
    EXPECT_FALSE(ApiReply::parse("{\"a\":", root));
    EXPECT_FALSE(ApiReply::parse(std::string(5000, '['), root));  // nesting is bounded
}
