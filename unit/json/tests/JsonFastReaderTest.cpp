// The quick reader against jsoncpp's own readers: what it reads equals theirs value for value and
// type for type; what it declines is left to them.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "unit/json/JsonFastReader.h"

namespace {

// The reader configurations the project uses: the server's, the image library's (builder
// defaults), and the SDK's older reader.
bool serverRead(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["strictRoot"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

bool builderRead(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

bool legacyRead(const std::string& text, Json::Value& root) { return Json::Reader().parse(text, root); }

// Same value and the same jsoncpp type all the way down (operator== also compares types, but
// says nothing about where two trees part).
void expectSame(const Json::Value& a, const Json::Value& b, const std::string& at) {
    ASSERT_EQ(a.type(), b.type()) << at;
    if (a.isObject()) {
        ASSERT_EQ(a.getMemberNames(), b.getMemberNames()) << at;
        for (const auto& name : a.getMemberNames()) expectSame(a[name], b[name], at + "." + name);
    } else if (a.isArray()) {
        ASSERT_EQ(a.size(), b.size()) << at;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) expectSame(a[i], b[i], at + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_TRUE(a == b) << at << ": " << a.toStyledString() << " vs " << b.toStyledString();
    }
}

// Texts the quick reader must read itself.
const char* const kRead[] = {
    "{}",
    "[]",
    " \r\n\t{ \"a\" : 1 , \"b\" : [ true , false , null ] } \n",
    R"({"apiName":"commitJob","parameter":{"printData":{"width":40,"items":[{"x":0.5,"y":-3}]}}})",
    R"({"escapes":"q\" s\\ sl\/ \b\f\n\r\t","u":"\u0041\u00e9\u4e2d\u007f\u0080\u07ff\u0800\uffff"})",
    R"({"raw":"caf)" "\xC3\xA9" R"( tab	inside","ctl":")" "\x01" R"("})",
    R"({"dup":1,"dup":{"inner":2},"last":[1]})",
    R"([0,-0,1,-1,2147483647,2147483648,-2147483648,-2147483649,4294967296,999999999999999999,-999999999999999999])",
    R"([0.0,-0.0,1.5,-2.25e3,1E2,1e+2,1e-2,3.141592653589793,1.7976931348623157e308,2.2250738585072014e-308,123456789012.5])",
    R"([[[[{"deep":[[]]}]]]])",
    R"({"":"empty key","k":""})",
};

// Texts it must decline; the caller's reader then has the last word.
const char* const kDeclined[] = {
    "",
    "   ",
    "1",
    "\"text\"",
    "{\"a\":1} trailing",
    "{\"a\":1}{}",
    "// note\n{}",
    "{\"a\":1 /* c */}",
    "{\"a\":1,}",
    "[1,]",
    "{'a':1}",
    "{a:1}",
    "[01]",
    "[1.]",
    "[.5]",
    "[+1]",
    "[1e]",
    "[-]",
    "[1x]",
    "[NaN]",
    "[Infinity]",
    "[1e400]",
    "[5e-324]",
    "[1234567890123456789]",
    "[\"\\ud83d\\ude00\"]",
    "[\"\\udc00\"]",
    "[\"\\u0000\"]",
    "[\"\\x\"]",
    "[\"\\u12G4\"]",
    "[\"open",
    "{\"a\" 1}",
    "{\"a\":}",
    "[tru]",
    "\xEF\xBB\xBF{}",
};

TEST(JsonFastReader, ReadsWhatJsoncppReadsTheSame) {
    for (const char* text : kRead) {
        for (auto integers : {JsonFastReader::Integers::Builder, JsonFastReader::Integers::Legacy}) {
            Json::Value quick;
            ASSERT_TRUE(JsonFastReader::read(text, quick, integers)) << text;
            Json::Value slow;
            const bool legacy = integers == JsonFastReader::Integers::Legacy;
            ASSERT_TRUE(legacy ? legacyRead(text, slow) : builderRead(text, slow)) << text;
            expectSame(quick, slow, std::string(text) + (legacy ? " (legacy)" : ""));
            if (!legacy) {
                Json::Value server;
                ASSERT_TRUE(serverRead(text, server)) << text;
                expectSame(quick, server, text);
            }
        }
    }
}

TEST(JsonFastReader, DeclinesWhatOnlyAConfigurationDecides) {
    for (const char* text : kDeclined) {
        Json::Value root(Json::objectValue);
        root["left"] = "over";
        EXPECT_FALSE(JsonFastReader::read(text, root)) << text;
        EXPECT_TRUE(root.isNull()) << text;
    }
    Json::Value root;
    EXPECT_FALSE(JsonFastReader::read(nullptr, nullptr, root));
}

TEST(JsonFastReader, LongStringsAndEscapesCrossingThem) {
    std::string picture(300000, 'A');
    for (size_t i = 0; i < picture.size(); i += 77) picture[i] = static_cast<char>('a' + i % 26);
    const std::string plain = "{\"imageData\":\"" + picture + "\",\"n\":1}";
    Json::Value quick;
    ASSERT_TRUE(JsonFastReader::read(plain, quick));
    EXPECT_EQ(quick["imageData"].asString(), picture);
    // An escape far into the string and a quote escaped at its very end.
    const std::string escaped = "[\"" + picture + "\\n" + picture + "\\\"\"]";
    ASSERT_TRUE(JsonFastReader::read(escaped, quick));
    EXPECT_EQ(quick[0].asString(), picture + "\n" + picture + "\"");
    // A string running to the end of the text without its closing quote.
    EXPECT_FALSE(JsonFastReader::read("[\"" + picture, quick));
    EXPECT_FALSE(JsonFastReader::read("[\"" + picture + "\\", quick));
}

TEST(JsonFastReader, DeepNestingIsLeftToTheCaller) {
    const std::string shallow = std::string(150, '[') + std::string(150, ']');
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    Json::Value root;
    EXPECT_TRUE(JsonFastReader::read(shallow, root));
    EXPECT_FALSE(JsonFastReader::read(deep, root));
}

}  // namespace
