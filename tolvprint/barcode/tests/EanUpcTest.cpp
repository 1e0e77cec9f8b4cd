// EAN/UPC family: reading of the data, check digits, UPC-E expansion, add-ons; decoded back.
#include <gtest/gtest.h>

#include <string>

#include "Decoders.h"
#include "EanInput.h"
#include "TestOwner.h"

namespace tolv::barcode::test {
namespace {

// Drives the engine with EAN and UPC data of many shapes and checks what it decides: the type code
// it records, the printed digits, the add-on and the bars themselves. A table row goes through
// render1D twice, without and with a text zone, and the canvas becomes a grey image for zxing,
// then for zbar where that decoder can serve as a second witness. Code 128 (type 28) is the
// expected outcome for data the family cannot hold. A last test calls EanInput directly, without
// drawing.
struct EanCase {
    int typeCode;
    bool checkFlag;
    // May carry an add-on behind a '+' or '*'; a second separator sends the data to Code 128.
    std::string data;
    // Can differ from typeCode: seven digits asked for as 22 are recorded as 23, and data that
    // does not fit as 28.
    int encodedType;
    std::string text;       // main human-readable text ("" when Code 128 was used)
    std::string addOn;
    const char* zxingFormat;  // nullptr: no decoder reads this symbol alone
    std::string decoded;      // zxing content (main digits, a space, add-on digits)
    const char* why;
};

// Check digits: GS1 modulo 10 (weights 3, 1 from the right), computed independently.
const EanCase kEanUpcCases[] = {
    {20, false, "03600029145", 20, "036000291452", "", "UPCA", "036000291452", "11 digits: check 2 appended"},
    {20, false, "036000291452", 20, "036000291452", "", "UPCA", "036000291452", "12 digits, right check"},
    {20, false, "036000291453", 20, "036000291453", "", nullptr, "", "wrong check, flag clear: printed as given"},
    {20, true, "036000291453", 20, "036000291452", "", "UPCA", "036000291452", "flag set: check replaced"},
    {20, true, "0360002914521", 28, "", "", "Code128", "0360002914521", "13 digits as UPC-A: Code 128"},
    {22, false, "590123412345", 22, "5901234123457", "", "EAN13", "5901234123457", "12 digits: check 7"},
    {22, false, "5901234123457", 22, "5901234123457", "", "EAN13", "5901234123457", "13 digits as given"},
    {22, false, "1234567", 23, "12345670", "", "EAN8", "12345670", "7 digits with type 22: EAN-8"},
    {23, false, "96385074", 23, "96385074", "", "EAN8", "96385074", "EAN-8 as given"},
    {23, false, "12", 22, "12", "", nullptr, "", "2 digits: add-on symbol alone"},
    {22, false, "123", 22, "00123", "", nullptr, "", "3 digits: 5-digit add-on alone"},
    {22, false, "590123412345+12345", 22, "5901234123457", "12345", "EAN13", "5901234123457 12345",
     "EAN-13 with 5-digit add-on"},
    {22, false, "590123412345+1234", 22, "5901234123457", "01234", "EAN13", "5901234123457 01234",
     "4 add-on digits padded to 5"},
    {22, false, "590123412345*7", 22, "5901234123457", "07", "EAN13", "5901234123457 07", "2-digit add-on"},
    {20, false, "03600029145+12", 20, "036000291452", "12", "UPCA", "036000291452 12", "UPC-A with add-on"},
    {22, false, "1+2+3", 28, "", "", "Code128", "1+2+3", "two separators: Code 128"},
    {29, false, "0306406152", 29, "9780306406157", "", "EAN13", "9780306406157", "ISBN-10: 978, check 7"},
    {29, false, "080442957X", 29, "9780804429573", "", "EAN13", "9780804429573", "ISBN-10 ending in X"},
    {29, false, "12345678X", 28, "", "", "Code128", "12345678X", "nine characters ending in X: Code 128"},
    {29, false, "978030640615", 29, "9780306406157", "", "EAN13", "9780306406157", "12 ISBN digits"},
    {21, false, "0123456", 21, "01234565", "", "UPCE", "01234565", "UPC-E 0 123456 expands to 01234500006"},
    {21, false, "04252614", 21, "04252614", "", "UPCE", "04252614", "UPC-E as given"},
    {21, false, "1234567", 21, "12345670", "", "UPCE", "12345670", "UPC-E number system 1"},
    {21, true, "2345678", 21, "03456781", "", "UPCE", "03456781", "number system 2 with flag: system 0 (03456700008, check 1)"},
    {21, false, "2345678", 28, "", "", "Code128", "2345678", "number system 2 without flag: Code 128"},
    {21, false, "04252614+12", 21, "04252614", "12", "UPCE", "04252614 12", "UPC-E with add-on"},
};

class EanUpc : public ::testing::TestWithParam<EanCase> {};

TEST_P(EanUpc, EncodesAndDecodes) {
    const EanCase& c = GetParam();
    for (int textHeight : {0, 14}) {  // plain layout and guard layout
        TestOwner owner;
        // The two values differ in bit 0x08 alone, which is how checkFlag reaches the engine.
        owner.settings.barcodeFlags = static_cast<uint8_t>(c.checkFlag ? 0x0D : 0x05);
        owner.settings.barcodeTextHeight = textHeight;
        Rendered1D r = render1D(owner, c.typeCode, c.data);
        ASSERT_EQ(r.encodeResult, 0) << c.why;
        ASSERT_EQ(r.renderResult, 0) << c.why;
        EXPECT_EQ(r.fields.typeCode, c.encodedType) << c.why;
        if (!c.text.empty() && textHeight > 0) {  // a text height of 0 drops the text
            EXPECT_EQ(r.text, c.text) << c.why;
            // Rows that end as Code 128 have an empty text and skip this comparison.
            EXPECT_EQ(r.addOnText, c.addOn) << c.why;
        }
        // Wrong check digits and lone add-ons stop here, after the type and, at height 14, the
        // text have been compared.
        if (c.zxingFormat == nullptr) continue;
        GreyImage img = GreyImage::fromBits(r.canvas.data(), r.width, r.height, r.stride, 40);
        Decoded z = decodeZxing(img, c.zxingFormat, !c.addOn.empty());
        EXPECT_TRUE(z.ok) << c.why << " text height " << textHeight;
        EXPECT_EQ(z.bytes, c.decoded) << c.why << " text height " << textHeight;
        // Code 128 fallbacks and symbols with add-ons rest on zxing alone.
        if (c.encodedType == 28 || !c.addOn.empty()) continue;
        if (c.encodedType == 21 && c.text[0] == '1') continue;  // zbar reads UPC-E of number system 0 only
        std::vector<Decoded> zb = decodeZbar(img);
        // Guards zb[0]; further results in the list are tolerated.
        ASSERT_GE(zb.size(), 1u) << c.why;
        // zbar reports UPC-A as EAN-13 with a leading 0 and UPC-E in its 8 digits.
        std::string main = zb[0].bytes;
        // 0036000291452 from zbar becomes 036000291452. The size of c.decoded keeps a real EAN-13,
        // 13 digits on both sides, from losing its first digit.
        if (main.size() == 13 && c.decoded.size() == 12) main = main.substr(1);
        EXPECT_EQ(main, c.decoded) << c.why << " zbar " << zb[0].format;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EanUpc, ::testing::ValuesIn(kEanUpcCases));

TEST(EanInputTest, CheckDigitsAndExpansion) {
    // Weights from the right: 5*3+4+3*3+2+1*3+4+3*3+2+1*3+0+9*3+5 = 83, and 7 more reaches 90.
    EXPECT_EQ(EanInput::ean13CheckDigit("590123412345"), '7');
    EXPECT_EQ(EanInput::ean8UpcCheckDigit("9638507", 7), '4');
    EXPECT_EQ(EanInput::ean8UpcCheckDigit("03600029145", 11), '2');
    char e[12];
    // Because the last digit is 6, the five before it stay together and four zeros go in between:
    // 0 12345 0000 6. The return value is the check digit of that long form (sum 45, so 5).
    EXPECT_EQ(EanInput::expandUpcE("0123456", e), '5');
    EXPECT_EQ(std::string(e, 11), "01234500006");
    EanInput in;
    EXPECT_FALSE(EanInput::splitEanInput(22, reinterpret_cast<const uint8_t*>("12345678901234567890"), 20, true, &in));
    // One main digit with six digits behind the separator, one more than the longest add-on; the
    // length 8 counts the '+'.
    EXPECT_FALSE(EanInput::splitEanInput(22, reinterpret_cast<const uint8_t*>("1+123456"), 8, true, &in));
}

}  // namespace
}  // namespace tolv::barcode::test
