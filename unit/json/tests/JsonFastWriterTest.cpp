// The quick writer against jsoncpp's compact writer: byte for byte what it writes, and declined
// where only jsoncpp's own escaping or number format decides.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

#include "unit/json/JsonFastWriter.h"

namespace {

// The reference text. Both settings are part of what compact must match, so changing either one
// here changes what the tests demand.
std::string jsoncppCompact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = false;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream out;
    writer->write(value, &out);
    return out.str();
}

// The older reader accepts a bare null, true or number as the root, which several texts below
// need. EXPECT_TRUE does not stop the test, so a text that fails to parse still returns root.
Json::Value parsed(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(text, root)) << text;
    return root;
}

TEST(JsonFastWriter, WritesWhatJsoncppWrites) {
    // The two long numbers are the lowest signed and the highest unsigned 64-bit values, taking
    // the intValue and uintValue branches to their limits. The unsorted keys must come out in map
    // order: the empty key, A, B, a, ab, b.
    const char* texts[] = {
        "{}",
        "[]",
        "null",
        "true",
        "-9223372036854775808",
        "18446744073709551615",
        R"({"b":1,"a":[true,false,null,{}],"ab":"x","B":"","":[[]],"A":-5})",
        R"({"apiName":"commitJob","parameter":{"printData":{"width":40,"items":[{"imageData":"QUJD+/=","x":0}]}}})",
        R"(["quote\" back\\ slash/ \b\f\n\r\t end"])",
        // Long arrays and arrays of containers take jsoncpp's multi-line path, compact all the same.
        "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30]",
        R"([[1,[2]],{"k":[{"deep":[]}]},[]])",
    };
    for (const char* text : texts) {
        const Json::Value value = parsed(text);
        // Starting with text in place shows that compact appends and does not overwrite.
        std::string quick = "prefix";
        ASSERT_TRUE(JsonFastWriter::compact(value, quick)) << text;
        EXPECT_EQ(quick, "prefix" + jsoncppCompact(value)) << text;
    }
    // A long string.
    Json::Value picture(Json::objectValue);
    picture["imageData"] = std::string(200000, 'Z');
    std::string quick;
    ASSERT_TRUE(JsonFastWriter::compact(picture, quick));
    EXPECT_EQ(quick, jsoncppCompact(picture));
}

// Each text has its unsuitable part behind something already written, at least the opening
// bracket. The last one gets as far as [1,2,{"deep":["ok", before 2.5 declines, so out equal to
// "kept" proves the partial text was removed.
TEST(JsonFastWriter, DeclinesWhatOnlyJsoncppFormats) {
    const char* texts[] = {
        "[1.5]",
        "[0.1]",
        R"({"k":"caf\u00e9"})",
        R"({"caf\u00e9":1})",
        R"(["\u0001"])",
        R"(["\u007f"])",
        R"([1,2,{"deep":["ok",2.5]}])",
    };
    for (const char* text : texts) {
        const Json::Value value = parsed(text);
        std::string out = "kept";
        EXPECT_FALSE(JsonFastWriter::compact(value, out)) << text;
        EXPECT_EQ(out, "kept") << text;
    }
}

}  // namespace
