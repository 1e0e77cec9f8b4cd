// One label (printer-font text, Code 128, QR code, box, line and a QR picture) composed through
// LabelEdit and printed through PrinterControl in all five languages: each stream is its
// language's lines, and the picture the peer rebuilt from it reads back with zxing-cpp. Then the
// four line-language printers of the peer answer the queries from their state.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Decoders.h"
#include "GvrZRig.h"
#include "PictureFiles.h"
#include "SymbolPictures.h"
#include "tools/barcodePrinterPeer/LineProfile.h"

namespace bsdktest {
namespace {

namespace tbt = tolv::barcode::test;

constexpr const char* kQrText = "https://example.com/bsdk?label=38";

struct Language {
    PrinterLanguage value;
    const char* name;
    const char* font;
    std::string before;         // everything before the picture, in order
    std::string pictureHeader;  // how the picture command starts
    std::string print;          // the print lines, last in the stream
};

const std::vector<Language> kLanguages = {
    {LANGUAGE_GvrZ, "GvrZ", "0",
     "^XA^PW400^LL300"
     "^A@N,1,1,0^FO10,10^FH_^FDHELLO^FS"
     "^FO10,40^BY2,2.000000^BCN,50,Y,N,N,N^FH_^FDBSDK-38^FS"
     "^FO10,100^BQN,2,4,M^FH_^FDQR38^FS"
     "^FO5,5^GB300,280,2^FS"
     "^FO5,200^GB295,2,2,B,0^FS",
     "~DGR:PRNBUF0.GRF,", "^PQ1,,1^XZ\r\n^XA^IDR:PRNBUF*.GRF^XZ\r\n"},
    {LANGUAGE_GvrE, "GvrE", "3",
     "q400\r\n"
     "A10,10,0,3,1,1,N,\"HELLO\"\r\n"
     "B10,40,0,1,2,4,50,B,\"BSDK-38\"\r\n"
     "b10,100,Q,m2,s4,eM,iA,\"QR38\"\r\n"
     "LO5,5,300,2\r\nLO5,283,300,2\r\nLO5,5,2,280\r\nLO303,5,2,280\r\n"
     "LS5,200,2,300,200\r\n",
     "GW200,40,", "P1,1\r\n"},
    {LANGUAGE_GvrC, "GvrC", "4",
     "! 0 200 200 300 1\r\nIN-DOTS\r\nPW 400\r\nPH 300\r\n"
     "TEXT 4 1 10 10 HELLO\r\n"
     "BT 7 0 5\r\nBARCODE 128 2 1 50 10 40 BSDK-38\r\n"
     "B QR 10 100 M 2 U 4\r\nMA,QR38\r\nENDQR\r\n"
     "BOX 5 5 305 285 2\r\n"
     "LINE 5 200 300 200 2\r\n",
     "EG ", "PRINT\r\n"},
    {LANGUAGE_GvrT, "GvrT", "3",
     "SIZE 400 dot,300 dot\r\n"
     "TEXT 10,10,\"3\",0,1,1,0,\"HELLO\"\r\n"
     "BARCODE 10,40,\"128\",50,1,0,2,4,\"BSDK-38\"\r\n"
     "QRCODE 10,100,M,4,A,0,M2,\"QR38\"\r\n"
     "BOX 5,5,305,285,2\r\n"
     "DIAGONAL 5,200,300,200,2\r\n",
     "BITMAP 200,40,", "PRINT 1,1\r\n"},
    {LANGUAGE_GvrA, "GvrA", "2",
     "\x01" "D\r\n\x02N\r\n\x02Kw0400\r\n\x02" "c0300\r\n\x02L\r\nA2\r\n"
     "1211000" "0010" "0010" "HELLO\r\n"
     "1E42050" "0040" "0010" "BSDK-38\r\n"
     "1v00000" "0100" "0010" "04" "2" "0" "0007" "MA," "QR38\r\n"
     "1X11000" "0005" "0005" "b" "0300" "0280" "0002" "0002\r\n"
     "1X11002" "0200" "0005" "P0010001" "0200" "0300" "0200" "0005\r\n",
     "1Y11001" "0040" "0200", "Q0001\r\nE\r\n\x02JP000\r\n\x02H\r\n"},
};

std::shared_ptr<bpeer::PeerProfile> profileOf(PrinterLanguage language) {
    switch (language) {
    case LANGUAGE_GvrE: return std::make_shared<bpeer::GvrEProfile>();
    case LANGUAGE_GvrC: return std::make_shared<bpeer::GvrCProfile>();
    case LANGUAGE_GvrT: return std::make_shared<bpeer::GvrTProfile>();
    case LANGUAGE_GvrA: return std::make_shared<bpeer::GvrAProfile>();
    default: return std::make_shared<bpeer::GvrZProfile>();
    }
}

std::vector<bpeer::PrintedLabel> labelsOf(bpeer::PeerProfile& p) {
    if (auto* z = dynamic_cast<bpeer::GvrZProfile*>(&p)) return z->labels();
    return dynamic_cast<bpeer::LineProfile&>(p).labels();
}

std::vector<std::string> problemsOf(bpeer::PeerProfile& p) {
    if (auto* z = dynamic_cast<bpeer::GvrZProfile*>(&p)) return z->problems();
    return dynamic_cast<bpeer::LineProfile&>(p).problems();
}

// A picture with a white margin, as a reader of printed labels sees it.
tbt::GreyImage withMargin(const bpeer::Graphic& g) {
    tbt::GreyImage out;
    const int margin = 24;
    out.width = static_cast<int>(g.bytesPerRow * 8) + 2 * margin;
    out.height = static_cast<int>(g.rows) + 2 * margin;
    out.pixels.assign(size_t(out.width) * out.height, 255);
    for (uint32_t y = 0; y < g.rows; ++y)
        for (uint32_t x = 0; x < g.bytesPerRow * 8; ++x)
            if (g.ink(x, y)) out.pixels[size_t(y + margin) * out.width + x + margin] = 0;
    return out;
}

TEST(LanguagesLabel, SameLabelInEveryLanguage) {
    TempFolder files;
    const fs::path picture = files.path() / "qr.png";
    {
        const std::vector<uint8_t> png = pngFile(asTestImage(qrPicture(kQrText)));
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    }
    for (const auto& l : kLanguages) {
        SCOPED_TRACE(l.name);
        auto profile = profileOf(l.value);
        GvrZRig rig(l.value, profile);
        LabelEdit* edit = rig.printer()->getLabelEdit();
        CImage image;
        ASSERT_EQ(image.Load(picture.c_str()), 0);
        const unsigned int code = codeOf([&] {
            edit->setLabelSize(400, 300);
            edit->printText(10, 10, l.font, "HELLO", 5, 0, 1, 1, 0);
            edit->printBarcode1D(10, 40, 1, 0, "BSDK-38", 7, 50, 1, 2, 4);
            edit->printBarcodeQR(10, 100, 0, "QR38", 4, 'M', 4, 2);
            edit->printRectangle(5, 5, 300, 280, 2);
            edit->printLine(5, 200, 300, 200, 2);
            edit->printImage(200, 40, &image);
            rig.printer()->getPrinterControl()->printLabels(1, 1);
        });
        ASSERT_EQ(code, 0u);
        const std::string stream = rig.sentOnce(l.print);
        ASSERT_GE(stream.size(), l.before.size() + l.print.size());
        EXPECT_EQ(stream.substr(0, l.before.size()), l.before);
        EXPECT_EQ(stream.substr(stream.size() - l.print.size()), l.print);
        EXPECT_EQ(stream.compare(l.before.size(), l.pictureHeader.size(), l.pictureHeader), 0);

        EXPECT_EQ(problemsOf(*profile), std::vector<std::string>{});
        const auto labels = labelsOf(*profile);
        ASSERT_EQ(labels.size(), 1u);
        ASSERT_EQ(labels[0].graphics.size(), 1u);
        EXPECT_EQ(labels[0].graphics[0].x, 200);
        EXPECT_EQ(labels[0].graphics[0].y, 40);
        const tbt::Decoded d = tbt::decodeZxing(withMargin(labels[0].graphics[0].graphic), "QRCode");
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, kQrText);
    }
}

// The line-language printers answer from one state, each in its own shapes, and keep what they
// are sent.
TEST(LanguagesLabel, LinePrintersAnswerFromTheirState) {
    struct Case {
        PrinterLanguage language;
        std::function<void(CommandMethord*)> download;  // stores one picture named LOGO
        const char* listed;                             // how the listing names it
    };
    std::string pcx(130, '\0');
    pcx[0] = 0x0A;
    pcx[3] = 1;
    pcx[65] = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(pcx.data());
    const std::vector<Case> cases = {
        {LANGUAGE_GvrA, [&](CommandMethord* b) { b->cmdDownloadPCX(p, 130, "E:/LOGO"); }, "LOGO"},
        {LANGUAGE_GvrC, [&](CommandMethord* b) { b->cmdDownloadPCX(p, 130, "LOGO"); }, "LOGO.PCX"},
        {LANGUAGE_GvrE, [&](CommandMethord* b) { b->cmdDownloadPCX(p, 130, "LOGO"); }, "LOGO"},
        {LANGUAGE_GvrT, [&](CommandMethord* b) { b->cmdDownloadPCX(p, 130, "E:/LOGO"); }, "LOGO.PCX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        auto profile = std::dynamic_pointer_cast<bpeer::LineProfile>(profileOf(c.language));
        GvrZRig rig(c.language, profile);
        {
            auto hold = profile->lock();
            profile->state().paperOut = true;
            profile->state().ramFree = 2048 * 1024;
            profile->state().flashFree = 4096 * 1024;
        }
        tagPrinterStatus s{};
        s.size = sizeof s;
        ASSERT_EQ(rig.builder()->cmdGetPrinterStatus(&s), 0);
        EXPECT_EQ(s.paperOut, 1u);
        // GvrT reads its four status bytes one by one: the first still says ready.
        if (c.language != LANGUAGE_GvrT) {
            EXPECT_EQ(s.ready, 0u);
        }

        c.download(rig.builder());
        std::vector<char> names(260 * 4);
        unsigned int count = 0, bytes = 0;
        ASSERT_EQ(rig.builder()->cmdGetImageFileName(names.data(), names.size(), &count, &bytes), 0);
        ASSERT_EQ(count, 1u);
        EXPECT_STREQ(names.data(), c.listed);
        EXPECT_EQ(profile->problems(), std::vector<std::string>{});
        ASSERT_EQ(profile->files().size(), 1u);
        EXPECT_EQ(profile->files().begin()->second, pcx);

        unsigned int first = 0, second = 0;
        rig.builder()->cmdGetRemainingMemory(&first, &second);
        EXPECT_EQ(first, 4096u * 1024);
        if (c.language != LANGUAGE_GvrE) {
            EXPECT_EQ(second, 2048u * 1024);
        }

        char firmware[64] = {};
        ASSERT_EQ(rig.builder()->cmdGetFirmwareVersion(firmware, sizeof firmware), 0);
        EXPECT_EQ(std::string(firmware).substr(0, 7), "V2.31.7");
        if (c.language != LANGUAGE_GvrA) {
            EXPECT_EQ(rig.builder()->cmdGetResolution(), 203);
        }
    }
}

// The query part of each line language over its printer: readiness (GvrA reports it from the
// status bits), faults, stored picture names in two calls, memory.
TEST(LanguagesLabel, QueryPartsOverTheLinePrinters) {
    for (PrinterLanguage language : {LANGUAGE_GvrA, LANGUAGE_GvrC, LANGUAGE_GvrE, LANGUAGE_GvrT}) {
        SCOPED_TRACE(language);
        auto profile = std::dynamic_pointer_cast<bpeer::LineProfile>(profileOf(language));
        {
            auto hold = profile->lock();
            profile->state().files = {{"R:LOGO.BMP", "BM"}, {"A.PCX", "x"}};
        }
        GvrZRig rig(language, profile);
        PrinterQuery* query = rig.printer()->getPrinterQuery();
        EXPECT_EQ(query->isReadyToPrint(), 1u);
        EXPECT_EQ(query->isPaperOut(), 0u);
        {
            auto hold = profile->lock();
            profile->state().ribbonOut = true;
        }
        EXPECT_EQ(query->isRibbonOut(), 1u);
        if (language != LANGUAGE_GvrT) {
            EXPECT_EQ(query->isReadyToPrint(), 0u);
        }

        unsigned int count = 0, need = 0;
        query->getImageFileName(nullptr, &count, &need);
        EXPECT_EQ(count, 2u);
        ASSERT_EQ(need, 520u);
        std::vector<char> names(need);
        query->getImageFileName(names.data(), &count, &need);
        std::vector<std::string> listed = {names.data(), names.data() + 260};
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed.size(), 2u);
        for (const auto& n : listed) EXPECT_EQ(n.find_first_of("\r\n"), std::string::npos) << n;

        unsigned int flash = 0, ram = 0;
        query->getRemainingMemory(&flash, &ram);
        EXPECT_EQ(flash, 6291456u / 1024 * 1024);
    }
}


// Readiness of a printer that does not answer, or answers with no status, in all five
// languages over TCP and over a serial line: never ready. GvrZ and GvrC say so with code 17, as
// their extended status does; the others read the missing status as not ready.
class SilentPrinter : public ::testing::TestWithParam<GvrZRig::Port> {};

TEST_P(SilentPrinter, IsNeverReadyToPrint) {
    struct Case {
        PrinterLanguage language;
        const char* query;    // the status query as the printer receives it
        unsigned int code;    // of isReadyToPrint for silence and for garbage
    };
    const Case cases[] = {
        {LANGUAGE_GvrZ, "~HS", 17}, {LANGUAGE_GvrC, "! U1 HOST-STATUS\r\n", 17}, {LANGUAGE_GvrE, "^ee\r\n", 0},
        {LANGUAGE_GvrT, "\x1b!S\r\n", 0}, {LANGUAGE_GvrA, "\x01H\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        GvrZRig rig(c.language, nullptr, GetParam());
        rig.connection()->setReadTimeout(300);  // a serial line waits it out in silence
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        unsigned int ready = 9;
        EXPECT_EQ(codeOf([&] { ready = q->isReadyToPrint(); }), c.code);
        EXPECT_NE(ready, 1u);
        EXPECT_EQ(rig.sentOnce(c.query), c.query);
        if (c.code == 0) continue;
        // A reply that is no status, and one cut after its first line.
        for (const char* reply : {"#?!%&\r\n", "\x02" "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n"}) {
            rig.answerOnce(c.query, reply);
            tagPrinterStatus s{};
            s.size = sizeof s;
            EXPECT_EQ(codeOf([&] { q->getPrinterStatus(&s); }), 17u);
            EXPECT_EQ(s.ready, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, SilentPrinter, ::testing::Values(GvrZRig::Port::Tcp, GvrZRig::Port::Com),
                         [](const auto& info) { return std::string(GvrZRig::portName(info.param)); });

}  // namespace
}  // namespace bsdktest
