// Pictures of QR Code and Code 128 symbols made by the label drawing library's barcode engine,
// saved as PNG, JPEG, BMP and 8-bit grey BMP, printed through a GvrZ printer by file, by picture
// object and in the stored-graphic forms, two label columns each; the label the peer printed is
// rebuilt from what it received and every column is read back by zxing-cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Decoders.h"
#include "GvrZRig.h"
#include "PictureFiles.h"
#include "SymbolPictures.h"
#include "TestOwner.h"

namespace bsdktest {
namespace {

namespace tb = tolv::barcode;
namespace tbt = tolv::barcode::test;

// Each text is both what its symbol encodes and what the decoded columns must give back, so a
// change here moves input and expectation together.
constexpr const char* kQrText = "https://example.com/bsdk?label=36";
constexpr const char* kCode128Text = "BSDK-36-128";

// A failed encode is only recorded, because gtest's ASSERT macros cannot be used in a function
// that returns a value; the picture is still built and returned.
tbt::GreyImage code128Picture() {
    tbt::TestOwner owner;
    owner.settings.barcodeTextHeight = 0;
    tbt::Rendered1D r = tbt::render1D(owner, 28, kCode128Text);
    EXPECT_EQ(r.encodeResult, 0);
    return tbt::GreyImage::fromBits(r.canvas.data(), r.width, r.height, r.stride, 20, 2, 1);
}


// The palette maps index i to grey i (128 becomes 0xFF808080), so the picture's grey bytes serve
// unchanged as palette indexes.
std::vector<uint8_t> grey8Bmp(const tbt::GreyImage& g) {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
    // Rows bottom first, each padded to four bytes, as the file keeps them.
    const int stride = (g.width + 3) / 4 * 4;
    // Filling with zeros also sets the padding: a width of 101 gives a stride of 104, and the last
    // 3 bytes of each row stay 0.
    std::vector<uint8_t> rows(size_t(stride) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
        std::copy_n(g.pixels.begin() + long(y) * g.width, g.width, rows.begin() + long(g.height - 1 - y) * stride);
    return bmpPaletteFile(g.width, g.height, 8, palette, rows);
}

struct Format {
    const char* name;
    std::function<std::vector<uint8_t>(const tbt::GreyImage&)> write;
};

// The third argument's type picks the printImage overload: a path, a CImage pointer or one of the
// two stored-graphic wrappers.
struct Form {
    const char* name;
    std::function<void(LabelEditGvrZ*, const std::string& path)> print;
};

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// print form opens the file. Opening also truncates, which lets the second symbol reuse the first
// one's file names.
void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// The column of the printed label that starts at left, as a grey picture with a white margin.
tbt::GreyImage column(const bpeer::Graphic& page, int left, int width) {
    // The picture starts all white and only inked dots turn black, shifted by the margin: dot
    // (left, 0) lands at (24, 24), and a 100-dot column becomes 148 wide. The white border gives
    // the decoder the quiet zone that barcode symbols need around them.
    tbt::GreyImage g;
    const int margin = 24;
    g.width = width + 2 * margin;
    g.height = static_cast<int>(page.rows) + 2 * margin;
    g.pixels.assign(size_t(g.width) * g.height, 255);
    for (uint32_t y = 0; y < page.rows; ++y)
        for (int x = 0; x < width; ++x)
            if (page.ink(static_cast<uint32_t>(left + x), y)) g.pixels[size_t(y + margin) * g.width + x + margin] = 0;
    return g;
}

TEST(DecodeBack, PicturesInEveryFormatAndFormInTwoColumns) {
    struct Symbol {
        const char* zxingFormat;
        const char* content;
        tbt::GreyImage picture;
    };
    const Symbol symbols[] = {{"QRCode", kQrText, qrPicture(kQrText)}, {"Code128", kCode128Text, code128Picture()}};
    // JPEG is lossy, so the test compares the decoded content and never the pixels.
    const Format formats[] = {
        {"PNG", [](const auto& g) { return pngFile(asTestImage(g)); }},
        {"JPEG", [](const auto& g) { return jpegFile(asTestImage(g), 90); }},
        {"BMP", [](const auto& g) { return bmp24File(asTestImage(g)); }},
        {"grey BMP", [](const auto& g) { return grey8Bmp(g); }},
    };
    const Form forms[] = {
        {"file", [](LabelEditGvrZ* e, const std::string& p) { e->printImage(5, 5, p.c_str()); }},
        {"picture object",
         [](LabelEditGvrZ* e, const std::string& p) {
             // The picture object is gone when the lambda returns, before printLabels runs, so
             // printImage must have taken what it needs by then. A failed ASSERT here leaves only
             // the lambda; the test body goes on to its own checks.
             CImage image;
             ASSERT_EQ(image.Load(p.c_str()), 0);
             e->printImage(5, 5, &image);
         }},
        {"stored graphic from a file", [](LabelEditGvrZ* e, const std::string& p) {
             e->printImage(5, 5, StoredGraphicFile{p.c_str()});
         }},
        {"stored graphic from a picture object",
         [](LabelEditGvrZ* e, const std::string& p) {
             CImage image;
             ASSERT_EQ(image.Load(p.c_str()), 0);
             e->printImage(5, 5, StoredGraphicImage{&image});
         }},
    };
    GvrZRig rig;
    TempFolder files;
    auto* edit = dynamic_cast<LabelEditGvrZ*>(rig.printer()->getLabelEdit());
    ASSERT_NE(edit, nullptr);
    for (const auto& symbol : symbols) {
        // The picture is placed at 5,5 and the label is 10 larger each way, leaving 5 on every
        // side. With a picture 200 wide, labelWidth is 210, the printed label is 2 * 210 + 30 =
        // 450 wide, and the columns start at 0 and 240.
        const int labelWidth = symbol.picture.width + 10, gap = 30;
        for (const auto& format : formats) {
            const fs::path file = files.path() / (std::string("symbol.") + format.name);
            writeFile(file, format.write(symbol.picture));
            for (const auto& form : forms) {
                SCOPED_TRACE(std::string(symbol.zxingFormat) + ", " + format.name + ", " + form.name);
                // One rig serves every combination, and the checks below expect exactly one label,
                // so earlier output has to go first.
                rig.clear();
                edit->setColumn(2, gap);
                edit->setLabelSize(labelWidth, symbol.picture.height + 10);
                form.print(edit, file.string());
                rig.printer()->getPrinterControl()->printLabels(1, 1);
                rig.sentOnce("^PQ1,,1^XZ");
                ASSERT_EQ(rig.profile().problems(), std::vector<std::string>{});
                const auto labels = rig.profile().labels();
                ASSERT_EQ(labels.size(), 1u);
                EXPECT_EQ(labels[0].width, 2 * labelWidth + gap);
                // One print call must yield two graphics, one for each column.
                ASSERT_EQ(labels[0].graphics.size(), 2u);
                // Both graphics are drawn onto one page and the columns are cut from it by
                // position, so a copy printed in the wrong place fails to decode too.
                const bpeer::Graphic page = labels[0].render();
                for (int left : {0, labelWidth + gap}) {
                    tbt::Decoded d = tbt::decodeZxing(column(page, left, labelWidth), symbol.zxingFormat);
                    EXPECT_TRUE(d.ok) << "column at " << left;
                    EXPECT_EQ(d.bytes, symbol.content) << "column at " << left;
                }
            }
        }
    }
}

// A picture stored in the printer by download, then recalled on a label: the printer's copy
// decodes too.
TEST(DecodeBack, DownloadedPictureRecalledOnALabel) {
    GvrZRig rig;
    const tbt::GreyImage qr = qrPicture(kQrText);
    const std::vector<uint8_t> bmp = bmp24File(asTestImage(qr));
    // Each mode stores the same picture under the same name, and each must decode to the same
    // text.
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        rig.clear();
        EXPECT_EQ(rig.builder()->cmdDownloadBMP(bmp.data(), static_cast<unsigned int>(bmp.size()), "E:/QRLOGO", mode, 128),
                  0);
        rig.sentOnce("~DYE:QRLOGO,B,B,");
        // This is a single column without a gap, so the whole label is read from left 0.
        rig.printer()->getLabelEdit()->setColumn(1, 0);
        rig.printer()->getLabelEdit()->setLabelSize(qr.width + 10, qr.height + 10);
        // The download takes the name as E:/QRLOGO, while the recall uses the printer's form, with
        // no slash and with the extension.
        rig.printer()->getLabelEdit()->printStoredImage(5, 5, "E:QRLOGO.BMP");
        rig.printer()->getPrinterControl()->printLabels(1, 1);
        rig.sentOnce("^PQ1,,1^XZ");
        ASSERT_EQ(rig.profile().problems(), std::vector<std::string>{});
        ASSERT_EQ(rig.profile().labels().size(), 1u);
        const bpeer::Graphic page = rig.profile().labels()[0].render();
        tbt::Decoded d = tbt::decodeZxing(column(page, 0, qr.width + 10), "QRCode");
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, kQrText);
    }
    // Refusals come back as return code 3, not as an exception. The calls try drive C: instead of
    // E:, then 300 where the loop passed 128, then a size of 20 bytes, too short even for a BMP's
    // 14-byte file header and 40-byte info header.
    EXPECT_EQ(rig.builder()->cmdDownloadBMP(bmp.data(), static_cast<unsigned int>(bmp.size()), "C:/QRLOGO", 2, 0), 3);
    EXPECT_EQ(rig.builder()->cmdDownloadBMP(bmp.data(), static_cast<unsigned int>(bmp.size()), "E:/QRLOGO", 3, 300), 3);
    EXPECT_EQ(rig.builder()->cmdDownloadBMP(bmp.data(), 20, "E:/QRLOGO", 2, 0), 3);
}

}  // namespace
}  // namespace bsdktest
