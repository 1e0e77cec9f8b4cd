/*
 * Checks ReaderScript::parse on text held in the test itself: one script that mixes good and bad
 * lines, and an empty one. The first case shows that a line which does not parse adds an error and
 * changes no setting, while the lines around it still count. The second shows what a reader has
 * when no line sets anything.
 */
#include "ReaderScript.h"

#include <gtest/gtest.h>

namespace {

using uhfsim::ReaderScript;

TEST(ReaderScript, SettingsAndTheLinesThatDoNotParse) {
    std::vector<std::string> errors;
    const ReaderScript s = ReaderScript::parse(
        "# a reader\n"
        "address 1f\n"
        "power 30   # dBm\n"
        "tag E2003412B802011826A1B2C3\n"
        "tag 3000ABCD 0a0b0c0d\n"
        "status Inventory_G2 5\n"
        "inventory-length 9000\n"
        "\n"
        "tag ABC\n"                     // not whole bytes
        "tag AB\n"                      // not a whole word
        "tag 3000ABCD 0a0b\n"           // short password
        "status ReadCard 1\n"           // no such function
        "status WriteCard_G2 256\n"     // not a status
        "power 20 dBm\n"                // extra word
        "address 100\n"                 // not one byte
        "inventory-length lots\n"       // not a number
        "frequency 902\n",              // unknown
        &errors);
    EXPECT_EQ(s.address, 0x1F);
    EXPECT_EQ(s.power, 30);
    // An ASSERT, because the indexing below needs both tags to exist.
    ASSERT_EQ(s.tags.size(), 2u);
    EXPECT_EQ(s.tags[0].epc.size(), 12u);
    EXPECT_EQ(s.tags[0].password, (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(s.tags[1].epc, (std::vector<unsigned char>{0x30, 0x00, 0xAB, 0xCD}));
    EXPECT_EQ(s.tags[1].password, (std::vector<unsigned char>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(s.statuses, (std::map<std::string, int>{{"Inventory_G2", 5}}));
    EXPECT_EQ(s.inventoryLength, 9000);
    std::vector<std::string> lines;
    // An error starts with its line number, counted from 1, and a colon. Only the number is
    // compared, so the wording may change; comment and blank lines count too.
    for (const std::string& e : errors) lines.push_back(e.substr(0, e.find(':')));
    EXPECT_EQ(lines, (std::vector<std::string>{"9", "10", "11", "12", "13", "14", "15", "16", "17"}));
}

TEST(ReaderScript, AnEmptyScriptIsTheDefaultReader) {
    const ReaderScript s = ReaderScript::parse("");
    EXPECT_EQ(s.address, ReaderScript::kDefaultAddress);
    EXPECT_EQ(s.power, ReaderScript::kDefaultPower);
    EXPECT_TRUE(s.tags.empty());
    EXPECT_TRUE(s.statuses.empty());
    EXPECT_FALSE(s.inventoryLength.has_value());
}

}  // namespace
