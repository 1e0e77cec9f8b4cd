#include "server/PathText.h"

#include <gtest/gtest.h>

TEST(PathText, DecodeUtf8PathTurnsEscapesIntoBytes) {
    struct Case {
        std::string source;
        std::string expected;
    } cases[] = {
        {"D%3A%5Ctest", "D:\\test"},
        {"a%zzb", "a%zzb"},                                 // no hex digit: the percent sign stays
        {"end%4", std::string("end\x04")},                  // one digit is enough
        {"%41%4a%4A", "AJJ"},
        {"% 41", "A"},                                      // white space before the digits
        {"%E6%89%93.png", "\xE6\x89\x93.png"},              // UTF-8 kept
        {"bad%FF.png", "bad\xEF\xBF\xBD.png"},              // invalid UTF-8 becomes U+FFFD
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string result = "stale";
        EXPECT_EQ(PathText::decodeUtf8Path(c.source, result), 0) << c.source;
        EXPECT_EQ(result, c.expected) << c.source;
    }
}

TEST(PathText, DecodeUtf8PathRefusesWhatWouldNotFit) {
    std::string result;
    EXPECT_EQ(PathText::decodeUtf8Path(std::string(1023, 'a'), result), 0);
    EXPECT_EQ(result.size(), 1023u);
    // 2000 plain bytes were once cut to 1023, naming another file: refused now.
    EXPECT_EQ(PathText::decodeUtf8Path(std::string(2000, 'a'), result), -1);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(PathText::decodeUtf8Path(std::string(1024, 'a'), result), -1);
    // Escapes count by the bytes they produce: 1023 "%41" fit, 1024 do not.
    std::string escaped;
    for (int i = 0; i < 1023; ++i) escaped += "%41";
    EXPECT_EQ(PathText::decodeUtf8Path(escaped, result), 0);
    EXPECT_EQ(PathText::decodeUtf8Path(escaped + "%41", result), -1);
    // An escaped NUL would cut the path to another file's name.
    EXPECT_EQ(PathText::decodeUtf8Path("fw.bin%00.txt", result), -1);
    EXPECT_TRUE(result.empty());
    // A replacement character takes three bytes: the converted text must fit as well.
    EXPECT_EQ(PathText::decodeUtf8Path(std::string(1000, '\xFF'), result), -1);
}

TEST(PathText, ReplaceAllRemovesEveryOccurrence) {
    std::string text = "a\\nb\\n";
    EXPECT_EQ(PathText::replaceAll(text, "\\n", ""), "ab");
    std::string nested = "aabb";  // removing "ab" uncovers another "ab" each time
    EXPECT_EQ(PathText::replaceAll(nested, "ab", ""), "");
    std::string grow = "xax";
    EXPECT_EQ(PathText::replaceAll(grow, "a", "aa"), "xaax");  // no endless loop
}
