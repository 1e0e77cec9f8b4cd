// Stored formats, downloads and RFID of a GvrZ printer: files as the peer's printer stored them
// (pictures read back by zxing-cpp), what the download part hands its builder, the paths that
// are refused without blocking or leaking, and the two RFID reads against the printer's answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Decoders.h"
#include "PictureFiles.h"
#include "ScriptedBuilder.h"
#include "SymbolPictures.h"
#include "platform/Clock.h"
#include "valdric/CImage.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

namespace tbt = tolv::barcode::test;

using Lines = std::vector<std::string>;

constexpr const char* kQrText = "https://example.com/bsdk?store=37";

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// download that follows finds all of it.
void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// A 1-bit BMP file as the grey picture a reader sees (set bits are white).
tbt::GreyImage greyOfMonoBmp(const std::string& file) {
    CommandMethord::BmpImage bmp{};
    std::vector<unsigned char> bytes(file.begin(), file.end());
    tbt::GreyImage g;
    // A file whose header cannot be read gives back the default picture before any pixel is
    // touched.
    if (CommandMethord::readBmpHeader(&bmp, bytes.data(), static_cast<unsigned int>(bytes.size())) != 0) return g;
    EXPECT_EQ(bmp.bits(), 1);
    // The 255 fill leaves 16 white pixels on every side, the quiet zone a QR reader needs around
    // the symbol. A picture of 100 by 100 becomes 132 by 132.
    const int margin = 16;
    g.width = bmp.width() + 2 * margin;
    g.height = bmp.height() + 2 * margin;
    g.pixels.assign(size_t(g.width) * g.height, 255);
    // The source row is turned over: y 0 of the upright picture reads row height - 1, which a
    // bottom-up BMP stores last.
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            g.pixels[size_t(y + margin) * g.width + x + margin] =
                static_cast<uint8_t>(CommandMethord::getPixel(bmp, x, bmp.height() - 1 - y));
    return g;
}

TEST(GvrZFormatPart, DownloadSendsTheFileAsItIsAndRefusesOtherPaths) {
    GvrZRig rig;
    TempFolder dir;
    // The line end at the close belongs to the file, so the comparison would also catch a download
    // that trims or adds one.
    const std::string format = "^XA^DFE:LABEL1.ZPL^FS^FO20,20^A0N,30,30^FN0^FS^XZ\r\n";
    dir.write("label1.zpl", format);
    LabelFormat* f = rig.format();
    f->downloadFormat((dir.path() / "label1.zpl").string().c_str());
    EXPECT_EQ(rig.sent(format.size()), format);

    // A plain open for reading on a FIFO without a writer would block for good, so a download that
    // tried it would hang the test.
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    const int before = openDescriptors();
    rig.clear();
    struct Case {
        const char* what;
        std::string path;
        unsigned int code;
    };
    // Code 6 stands for a path that leads to nothing, the empty and the null path included. Code 5
    // stands for one that exists but is no regular file.
    const Case cases[] = {
        {"missing", (dir.path() / "none.zpl").string(), 6},
        {"folder", dir.path().string(), 5},
        {"FIFO, without blocking", (dir.path() / "fifo").string(), 5},
        {"empty path", "", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf([&] { f->downloadFormat(c.path.c_str()); }), c.code) << c.what;
    EXPECT_EQ(codeOf([&] { f->downloadFormat(nullptr); }), 6u);
    EXPECT_EQ(openDescriptors(), before);

    // Printing a stored format: the name with ".ZPL", the values numbered from 0.
    std::vector<tagKeyValue> values(2);
    std::strcpy(values[0].value, "FIRST");
    std::strcpy(values[1].value, "SECOND");
    f->printStoredFormat("E:LABEL1", values.data(), 2);
    const std::string expected = "^XA^XFE:LABEL1.ZPL^FS^FN0^FDFIRST^FS^FN1^FDSECOND^FS";
    // The record was last cleared before the refused paths, so this equality also shows that none
    // of them sent a byte.
    EXPECT_EQ(rig.sent(expected.size()), expected);
}

TEST(GvrZDownloadPart, FilesStoredAtThePrinter) {
    GvrZRig rig;
    TempFolder dir;
    const TestImage qr = asTestImage(qrPicture(kQrText));
    writeFile(dir.path() / "qr.png", pngFile(qr));
    writeFile(dir.path() / "qr.jpg", jpegFile(qr));
    writeFile(dir.path() / "qr.bmp", bmp24File(qr));
    // The length is given because the data begins with a zero byte, where a plain literal would
    // end: 4 binary bytes and the 9 of TTF-BYTES make 13.
    dir.write("font.ttf", std::string("\0\1\0\0TTF-BYTES", 13));
    dir.write("empty.ttf", "");
    ImageAndFont* d = rig.printer()->getImageFont();

    EXPECT_EQ(codeOf([&] { d->downloadTTF((dir.path() / "font.ttf").string().c_str(), "E:\\FONT"); }), 0u);
    rig.sentOnce("TTF-BYTES");
    // BMP, PNG and JPEG sources go through with the third argument at 1, 2 and 3. Each one has to
    // arrive as a 1-bit BMP that still decodes.
    EXPECT_EQ(codeOf([&] { d->downloadBMP((dir.path() / "qr.bmp").string().c_str(), "E:\\QRB", 2, 0); }), 0u);
    EXPECT_EQ(codeOf([&] { d->downloadImage((dir.path() / "qr.png").string().c_str(), "R:\\QRP", 3, 128); }), 0u);
    EXPECT_EQ(codeOf([&] { d->downloadImage((dir.path() / "qr.jpg").string().c_str(), "E:\\QRJ", 2, 0); }), 0u);
    EXPECT_EQ(codeOf([&] { d->downloadImage((dir.path() / "qr.png").string().c_str(), "E:\\QRD", 1, 0); }), 0u);
    // A marker that everything before it arrived.
    rig.printer()->getPrinterConfigure()->formatFlash();
    rig.sentOnce("^JBE");
    const auto files = rig.profile().files();
    ASSERT_EQ(files.count("E:FONT.TTF"), 1u);
    EXPECT_EQ(files.at("E:FONT.TTF"), std::string("\0\1\0\0TTF-BYTES", 13));
    // The name loses its backslash, E:\FONT becoming E:FONT, and 13 is the size of the font file
    // in bytes.
    EXPECT_EQ(rig.profile().commands()[0], "~DYE:FONT,b,T,13,,");
    // The stored extension is BMP whatever the source was. Reading the symbol back checks the
    // pixels and their orientation without fixing the exact result of the conversion to black and
    // white.
    for (const char* name : {"E:QRB.BMP", "R:QRP.BMP", "E:QRJ.BMP", "E:QRD.BMP"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(files.count(name), 1u);
        const tbt::Decoded decoded = tbt::decodeZxing(greyOfMonoBmp(files.at(name)), "QRCode");
        EXPECT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.bytes, kQrText);
    }

    // Refusals: nothing sent, no descriptor left open.
    rig.clear();
    const int before = openDescriptors();
    struct Case {
        const char* what;
        std::function<void()> op;
        unsigned int code;
    };
    const std::string font = (dir.path() / "font.ttf").string();
    // Code 2 covers bad arguments and the empty file, such as a name of 12 characters or a
    // threshold of 256, one above the limit. Codes 5 and 6 keep their meaning from the format
    // download, with 5 also given for a file that is no picture. PCX gets 11 although its file
    // exists.
    const Case cases[] = {
        {"empty file", [&] { d->downloadTTF((dir.path() / "empty.ttf").string().c_str(), "E:\\FONT"); }, 2},
        {"missing file", [&] { d->downloadTTF((dir.path() / "none.ttf").string().c_str(), "E:\\FONT"); }, 6},
        {"folder", [&] { d->downloadTTF(dir.path().string().c_str(), "E:\\FONT"); }, 5},
        {"drive C", [&] { d->downloadTTF(font.c_str(), "C:\\FONT"); }, 2},
        {"name of more than 8 characters", [&] { d->downloadTTF(font.c_str(), "E:\\VERYLONGNAME"); }, 2},
        {"null name", [&] { d->downloadTTF(font.c_str(), nullptr); }, 2},
        {"threshold above 255", [&] { d->downloadBMP((dir.path() / "qr.bmp").string().c_str(), "E:\\Q", 3, 256); }, 2},
        {"not a picture", [&] { d->downloadImage(font.c_str(), "E:Q", 1, 0); }, 5},
        {"picture folder", [&] { d->downloadImage(dir.path().string().c_str(), "E:Q", 1, 0); }, 5},
        {"PCX", [&] { d->downloadPCX(font.c_str(), "E:Q"); }, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.op), c.code) << c.what;
    EXPECT_EQ(openDescriptors(), before);
    // The flash command is a marker again: its 12 bytes are all that came since the clear, so the
    // refusals before it sent nothing.
    rig.printer()->getPrinterConfigure()->formatFlash();
    EXPECT_EQ(rig.sent(12), "^XA^JBE^XZ\r\n");
}

TEST(GvrZDownloadPart, PicturesHandedOnAsBottomUpBmp) {
    TempFolder dir;
    const TestImage qr = asTestImage(qrPicture(kQrText));
    writeFile(dir.path() / "qr.jpg", jpegFile(qr));
    // An 8-bit palette picture whose palette is no grey ramp: its indices are handed on.
    std::vector<uint32_t> palette(256);
    // The upper part falls while the lowest byte rises, so entry 200 is 0xFF3700C8 and no grey.
    // Pixels turned into their colours would therefore differ from the indices checked below.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (255 - i) << 16 | i;
    // BMP rows are padded to a multiple of 4 bytes, so 5 pixels take 8. The values run from 0 to
    // 230 without repeating, padding included, so a wrong row width or row order shows up as a
    // wrong pixel.
    std::vector<uint8_t> rows(8 * 3);
    for (int i = 0; i < 24; ++i) rows[i] = static_cast<uint8_t>(10 * i);
    writeFile(dir.path() / "pal.bmp", bmpPaletteFile(5, 3, 8, palette, rows));

    // No peer here: the scripted builder keeps the call as text and the picture as bytes, which
    // shows what the download part hands on before any conversion for the printer.
    Scripted s(LANGUAGE_GvrZ);
    ImageAndFont* d = s.printer()->getImageFont();
    d->downloadImage((dir.path() / "qr.jpg").string().c_str(), "E:QR", 2, 7);
    ASSERT_EQ(s.builder->calls.size(), 1u);
    // rfind with position 0 is a prefix test: name, third argument and threshold are fixed, and
    // the rest of the recorded line is left open.
    EXPECT_EQ(s.builder->calls[0].rfind("bmp E:QR 2 7 ", 0), 0u);
    CommandMethord::BmpImage bmp{};
    ASSERT_EQ(CommandMethord::readBmpHeader(&bmp, s.builder->bytes.data(), static_cast<unsigned int>(s.builder->bytes.size())), 0);
    // JPEG is lossy, so the reference is CImage's own decoding of the same file and not the
    // picture that was encoded.
    CImage picture;
    ASSERT_EQ(picture.Load((dir.path() / "qr.jpg").string().c_str()), 0);
    EXPECT_EQ(bmp.bits(), 24);
    EXPECT_EQ(bmp.width(), picture.GetWidth());
    EXPECT_EQ(bmp.height(), picture.GetHeight());
    // In a bottom-up BMP the last stored row is the top of the picture, the row GetBits points at.
    // Only width * 3 bytes are compared, which leaves the padding out.
    const unsigned char* lastRow = bmp.pixels + size_t(bmp.stride()) * (bmp.height() - 1);
    EXPECT_EQ(std::memcmp(lastRow, picture.GetBits(), size_t(picture.GetWidth()) * 3), 0);

    s.builder->calls.clear();
    d->downloadImage((dir.path() / "pal.bmp").string().c_str(), "E:PAL", 1, 0);
    ASSERT_EQ(CommandMethord::readBmpHeader(&bmp, s.builder->bytes.data(), static_cast<unsigned int>(s.builder->bytes.size())), 0);
    EXPECT_EQ(bmp.bits(), 8);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(CommandMethord::getPixel(bmp, x, row), rows[row * 8 + x]) << row << "," << x;
    // The table has 4 bytes to an entry, so index 800 is the first byte of entry 200.
    EXPECT_EQ(bmp.table[4 * 200], 200);  // a grey table: entry i is i
}

TEST(GvrZRfid, ReadsAgainstThePrintersAnswers) {
    GvrZRig rig;
    LabelEdit* e = rig.printer()->getLabelEdit();
    const std::string answer = "RFID DATA 0123456789ABCDEF0123456789\r\n";
    ASSERT_EQ(answer.size(), 38u);
    {
        // The state is changed under the profile's lock. The block ends before the read, so the
        // lock is free again when the peer has to answer.
        auto l = rig.profile().lock();
        rig.profile().state().rfidLog = answer;
    }
    char small[16];
    // The fill makes a partial copy visible: with room for 16 of 38 bytes, the call has to report
    // the size needed and leave the buffer alone.
    std::memset(small, '#', sizeof small);
    unsigned int length = sizeof small;
    EXPECT_EQ(codeOf([&] { e->rfidLogData(small, &length); }), 18u);
    EXPECT_EQ(length, 38u);
    EXPECT_EQ(std::string(small, sizeof small), std::string(16, '#'));
    char big[64] = {};
    // length is the room going in and the answer's size coming out, so it is set anew before a
    // call that offers other room.
    length = sizeof big;
    e->rfidLogData(big, &length);
    EXPECT_EQ(length, 38u);
    EXPECT_EQ(std::string(big, length), answer);
    // The boundary case: 38 bytes of room take the 38 bytes, so no extra byte for a closing zero
    // is asked for.
    length = 38;
    e->rfidLogData(big, &length);  // exactly the answer's size
    EXPECT_EQ(length, 38u);

    // A missing data buffer gives 9 and a missing length gives 2, so the two null arguments can be
    // told apart.
    EXPECT_EQ(codeOf([&] { e->rfidLogData(nullptr, &length); }), 9u);
    EXPECT_EQ(codeOf([&] { e->rfidReadFormat('E', 0, 8, 'H', nullptr, &length); }), 9u);
    EXPECT_EQ(codeOf([&] { e->rfidReadFormat('E', 0, 8, 'H', big, nullptr); }), 2u);

    // Silence: code 18 and length 0 after the builder's wait, with the failure line.
    {
        auto l = rig.profile().lock();
        rig.profile().state().rfidLog = "";
    }
    rig.clear();
    // The time scale is lowered for this one call and put back to 1.0 right after it. The lower
    // bound of 100 below shows that the call still waited for an answer before it gave up.
    valdric_test::setTimeScale(0.02);
    LogLines log;
    const uint64_t start = platform::Clock::tickMs();
    length = sizeof big;
    EXPECT_EQ(codeOf([&] { e->rfidReadFormat('E', 0, 8, 'H', big, &length); }), 18u);
    valdric_test::setTimeScale(1.0);
    EXPECT_GE(platform::Clock::tickMs() - start, 100u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(log.with("E ").size(), 1u);
    EXPECT_EQ(log.with("E ").back(), "E LabelEditGvrZ: rfidReadFormat-----rfidReadFormat failed.");
    // The read format is closed by ^XZ and followed by ~HL, which asks for the RFID log. That is
    // why an empty rfidLog silences this query as well as rfidLogData.
    EXPECT_EQ(rig.sent(18), "^RFR,E,0,8,H^XZ~HL");

    // An answer longer than the reply buffer: code 10 with the failure line, nothing copied.
    {
        auto l = rig.profile().lock();
        // 12000 bytes exceed the 10240 of the reply buffer, so the limit met here is the library's
        // own. A caller's buffer that is too small gives 18 instead, as above.
        rig.profile().state().rfidLog = std::string(12000, 'R');
    }
    std::memset(big, '#', sizeof big);
    length = sizeof big;
    EXPECT_EQ(codeOf([&] { e->rfidLogData(big, &length); }), 10u);
    EXPECT_EQ(std::string(big, sizeof big), std::string(sizeof big, '#'));
    // The log still holds the line of the failed read before, so the last entry is the one to
    // compare.
    EXPECT_EQ(log.with("E ").back(), "E LabelEditGvrZ: rfidLogData-----rfidLogData failed.");
}

TEST(GvrZRfid, CommandsAndTheirLines) {
    GvrZRig rig;
    LabelEdit* e = rig.printer()->getLabelEdit();
    LogLines log;
    e->rfidWriteFormat('W', 0, 12, 'H', "0123456789AB", 0);
    e->rfidRetriesNum(3);
    e->rfidReadAndWritePowerLevel(16, 25);
    e->rfidVerifyEncoding('Y');
    e->rfidLockOrUnlockTagMemory('U', 'L', 'O', 'P');
    e->rfidLockMemorySectionPermanently(2, 4);
    e->rfidCalibrateTransponderPosition("1", "2", "3", "4", 'A');
    EXPECT_EQ(codeOf([&] { e->rfidSetUpParameters(8, "F0", 0, 3, 'N', 'Y', 1); }), 0u);  // its builder says 2
    // The commands stand in the order of the calls with nothing between them, so a call added or
    // moved above has to be matched here. The calibration alone brings its own ^XA and ^XZ. The
    // final 0 of rfidWriteFormat leaves no trace in its command, and the set-up command has an
    // empty field between Y and 1.
    const std::string expected = "^RFW,W,0,12,H^FD0123456789AB^FS^RR3^RW16,25^WVY^RLM,U,L,O,P^RLB,2,4"
                                 "^XA^HR1,2,3,4,A^XZ^RS8,F0,0,3,N,Y,,1";
    EXPECT_EQ(rig.sent(expected.size()), expected);
    // The lock and set-up operations write no in line; every one writes its out line.
    EXPECT_EQ(log.with("rfidLockOrUnlockTagMemory"), (Lines{"LabelEditGvrZ: rfidLockOrUnlockTagMemory-----out."}));
    EXPECT_EQ(log.with("rfidSetUpParameters-----in.").size(), 0u);
    EXPECT_EQ(log.with("rfidRetriesNum-----in.").size(), 1u);

    // On this printer language the operation ends with code 11. The exception leaves it after the
    // in line, so no out line follows.
    GvrZRig other(LANGUAGE_GvrE);
    LogLines refused;
    EXPECT_EQ(codeOf([&] { other.printer()->getLabelEdit()->rfidRetriesNum(3); }), 11u);
    EXPECT_EQ(refused.lines(), (Lines{"LabelEditGvrE: rfidRetriesNum-----in."}));
}

}  // namespace
}  // namespace bsdktest
