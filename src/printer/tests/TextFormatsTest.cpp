/*
 * Checks the printer code's text helpers against fixed strings and bytes: Base64, hex in both
 * directions, the two-byte firmware version field and the JSON built from raw printer replies. The
 * helpers are called directly, without a printer object or a port. The one state shared with them
 * is the LastError record, which the version test resets before each case and reads after a
 * refusal. The JSON is compared as whole text, so key order, key spelling and the closing newline
 * all count.
 */
#include <gtest/gtest.h>

#include "src/control/LastError.h"
#include "src/printer/Base64.h"
#include "src/printer/HexText.h"
#include "src/printer/PrinterInfoJson.h"

using Bytes = std::vector<uint8_t>;

TEST(Base64Test, GroupsPaddingAndLineBreaks) {
    // Nineteen groups of four characters make a full line of 76, the text of 57 bytes. 56 bytes
    // also give 76 characters (72 and "AAA=") but no break: it follows the 19th complete group of
    // three bytes, not the 76th character.
    std::string line76;
    for (int i = 0; i < 19; ++i) line76 += "AAAA";
    struct Case {
        const char* name;
        Bytes data;
        std::string text;
    } cases[] = {
        {"empty", {}, ""},
        {"abc", {'a', 'b', 'c'}, "YWJj"},
        {"one byte", {0x61}, "YQ=="},
        {"two bytes", {0x61, 0x62}, "YWI="},
        {"56 bytes: no break", Bytes(56, 0), line76.substr(0, 72) + "AAA="},
        {"57 bytes: one full line and its break", Bytes(57, 0), line76 + "\r\n"},
        {"58 bytes: the padded group after the break", Bytes(58, 0), line76 + "\r\nAA=="},
        {"all bit patterns", {0xFB, 0xFF, 0xBF, 0x00, 0x10, 0x83}, "+/+/ABCD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeBase64(c.data.data(), static_cast<int>(c.data.size())), c.text) << c.name;
    }
}

TEST(HexTextTest, Conversions) {
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    const std::string bytes("\x00\x7F\xFF", 3);
    EXPECT_EQ(toHexString(bytes), "007FFF");
    EXPECT_EQ(toHexString(bytes, " "), "00 7F FF ");
    // 0xEE marks bytes that were not written. With an odd number of digits the first stands alone:
    // "ABC" gives 0A and BC, and the third byte keeps its mark.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    hexStringToBytes("ABC", out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x0A, 0xBC, 0xEE}));
    hexStringToBytes("0g", out);
    EXPECT_EQ(out[0], 0x00);
    // " 1" skips the blank and gives 1; "g2" has no digit in front and gives 0.
    EXPECT_EQ(hexStringToBytes(" 1g2"), (Bytes{0x01, 0x00}));  // each pair read like strtoll
    hexToBytes("deAD01", out, 6);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xDE, 0xAD, 0x01}));
    EXPECT_TRUE(isHexString("DeadBeef"));
    EXPECT_TRUE(isHexString(""));
    EXPECT_FALSE(isHexString("12 34"));
    EXPECT_FALSE(isHexString("0x12"));
}

// A client's version text becomes the two-byte field; longer texts are refused, not overrun.
TEST(HexTextTest, FirmwareVersionField) {
    // The digits around the dot fill the field from the right: "1.2" becomes 00 12, "12.34"
    // becomes 12 34. "401" fails for want of a dot, "123.456" for having more than four digits.
    struct Case {
        const char* text;
        bool ok;
        Bytes field;
    } cases[] = {
        {"4.01", true, {0x04, 0x01}}, {"3.15", true, {0x03, 0x15}}, {"1.2", true, {0x00, 0x12}},
        {"12.34", true, {0x12, 0x34}}, {"401", false, {}},           {"123.456", false, {}},
        {"1.2.3.4.5.6.7.8.9", false, {}}, {"1.x", false, {}},         {".", false, {}},
    };
    for (const auto& c : cases) {
        LastError::set(true, 0, "no error!");
        uint8_t field[2] = {0xEE, 0xEE};
        EXPECT_EQ(firmwareVersionField(c.text, field), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(Bytes(field, field + 2), c.field) << c.text;
        } else {
            EXPECT_EQ(LastError::code(), 2) << c.text;
            EXPECT_EQ(LastError::text(), "Error hardware version format!") << c.text;
        }
    }
}

TEST(PrinterInfoJsonTest, Documents) {
    const Bytes uuid = {0x01, 0xAB, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x4C};
    Bytes tags = uuid;
    // A tag record is 12 bytes: 8 of UUID, then two numbers of two bytes, high byte first, so 03
    // E8 reads as 1000.
    tags.insert(tags.end(), {0x03, 0xE8, 0x00, 0x05});
    tags.insert(tags.end(), uuid.begin(), uuid.end());
    tags.insert(tags.end(), {0x00, 0x01, 0x00, 0x02});
    const std::string tag1 = R"({"UUID":"01AB00FF1020304C","qestrictionNumber":1000,"usedNumber":5})";
    const std::string tag2 = R"({"UUID":"01AB00FF1020304C","qestrictionNumber":1,"usedNumber":2})";
    EXPECT_EQ(makeTagIdJson(tags), R"({"IdNumber":2,"parameter":[)" + tag1 + "," + tag2 + "]}\n");
    // 30 bytes hold two records and 6 bytes over, which are dropped.
    Bytes tags30 = tags;
    tags30.resize(30, 0x77);
    EXPECT_EQ(makeTagIdJson(tags30), makeTagIdJson(tags));
    EXPECT_EQ(makeTagIdJson(Bytes(11, 1)), "{\"IdNumber\":0}\n");

    EXPECT_EQ(makePrinterTimesJson({0x03, 0xE8, 0x00, 0x07}),
              "{\"parameter\":{\"qestrictionNumber\":1000,\"usedNumber\":7}}\n");
    // Short replies: missing bytes read as 0.
    EXPECT_EQ(makePrinterTimesJson({0x03}), "{\"parameter\":{\"qestrictionNumber\":768,\"usedNumber\":0}}\n");
    EXPECT_EQ(makePrinterTimesJson({}), "{\"parameter\":{\"qestrictionNumber\":0,\"usedNumber\":0}}\n");

    Bytes rfid = {9, 9, 9, 9};
    rfid.insert(rfid.end(), uuid.begin(), uuid.end());
    // After 4 skipped bytes and the UUID come two texts, each behind its length byte, two numbers
    // and the paper type. The second argument multiplies both numbers: 1000 and 10 become 10000
    // and 100. The last byte, 0x55, is ignored.
    rfid.insert(rfid.end(), {2, 'A', 'B', 3, '1', '2', '3', 0x03, 0xE8, 0x00, 0x0A, 0x03, 0x55});
    EXPECT_EQ(makeRfidParaJson(rfid, 10),
              R"({"parameter":{"UUID":"01ab00ff1020304c","barcode":"AB","batchNumber":"123",)"
              R"("paperType":"3","qestrictionNumber":10000,"usedNumber":100}})" "\n");
    Bytes bare(12, 0);
    bare.insert(bare.end(), {0, 0, 0x00, 0x02, 0x00, 0x01, 0x05});
    EXPECT_EQ(makeRfidParaJson(bare, 1),
              R"({"parameter":{"UUID":"0000000000000000","barcode":"","batchNumber":"",)"
              R"("paperType":"5","qestrictionNumber":2,"usedNumber":1}})" "\n");
    // A reply cut inside the barcode: nothing read past it, later fields empty or 0.
    Bytes cut(rfid.begin(), rfid.begin() + 14);
    cut[12] = 200;  // a barcode length far beyond the reply
    EXPECT_EQ(makeRfidParaJson(cut, 1),
              R"({"parameter":{"UUID":"01ab00ff1020304c","barcode":"A","batchNumber":"",)"
              R"("paperType":"","qestrictionNumber":0,"usedNumber":0}})" "\n");
    EXPECT_EQ(makeRfidParaJson({1, 2}, 1),
              R"({"parameter":{"UUID":"","barcode":"","batchNumber":"","paperType":"","qestrictionNumber":0,"usedNumber":0}})"
              "\n");
}
