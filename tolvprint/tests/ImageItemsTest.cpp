// Image items on preview pages: every source and format, placement, turns and thresholds,
// read back from the kept page.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "DataUrl.h"
#include "PageReader.h"
#include "Tolvprint.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/tests/PictureFiles.h"

namespace {

using tolvtest::PagePixels;
using tolvtest::readPage;

// Colours read back from a page are 0xAARRGGBB, so both constants are opaque, and an untouched
// preview dot compares equal to kWhite.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Gives each test a reset engine with a preview job of 64 x 48 dots already running. Draw calls
// add to its first page; finish() then ends the job and returns that page's pixels. After finish()
// no job is running, so a test that wants a second page resets the engine and calls TvkStartJob
// itself, as several below do.
class ImageItems : public ::testing::Test {
protected:
    void SetUp() override {
        tolvtest::resetEngine();
        // A fatal failure here makes gtest skip the test body, so no test draws without its
        // preview job.
        ASSERT_EQ(TvkStartJob(64, 48, 0, 0, 0, "#!#Preview"), 0);
    }
    void TearDown() override { tolvtest::resetEngine(); }
    static PagePixels finish() {
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and so do not
        // compile in a function that returns PagePixels.
        EXPECT_EQ(TvkCommitJob(), 0);
        return readPage(0);
    }
};

TEST_F(ImageItems, OneBitRowsTakeTheirStride) {
    // format 1, 10 dots wide: rows of 2 bytes; set bits black.
    const uint8_t bits[6] = {0x80, 0x40, 0x00, 0x00, 0xFF, 0xC0};
    // Ten dots need 2 bytes a row, so a stride of 1 cannot hold one, and the answer is 7.
    EXPECT_EQ(TvkDrawImageD(bits, 6, 1, 10, 1, 0, 0, 0, 0, 0), 7);  // stride below the row bytes
    // Stride 0 means packed rows. The height is never passed, it follows from the length: 6 bytes
    // / 2 per row = 3 rows.
    ASSERT_EQ(TvkDrawImageD(bits, 6, 1, 10, 0, 0, 0, 0, 0, 0), 0);  // 10 x 3
    // Only whole rows count: 6 / 4 gives one row, and the last 2 bytes are not drawn.
    ASSERT_EQ(TvkDrawImageD(bits, 6, 1, 10, 4, 0, 10, 0, 0, 0), 0);  // stride 4: 10 x 1
    ASSERT_EQ(TvkDrawImageD(bits, 6, 2, 10, 0, 20, 0, 0, 0, 0), 0);  // format 2: set bits white
    const PagePixels page = finish();
    EXPECT_EQ(page.at(0, 0), kBlack);
    EXPECT_EQ(page.at(1, 0), kWhite);
    EXPECT_EQ(page.at(9, 0), kBlack);  // bit 1 of the second byte
    EXPECT_EQ(page.at(8, 0), kWhite);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(page.at(x, 2), kBlack) << x;
    EXPECT_EQ(page.at(10, 2), kWhite);
    EXPECT_EQ(page.inkBox().h, 11);  // rows 0..2 and row 10 of the one-row image
    EXPECT_EQ(page.at(0, 10), kBlack);
    EXPECT_EQ(page.at(0, 11), kWhite);
    EXPECT_EQ(page.at(20, 0), kWhite);  // format 2: the set bit is white
    // The first byte is 0x80, so dot 1 is a clear bit, which format 2 draws black.
    EXPECT_EQ(page.at(21, 0), kBlack);
}

TEST_F(ImageItems, FourBytePixelFormats) {
    // One pixel per case, with the colour expected on the page. Formats 32 and 34 read red first,
    // 33 and 35 blue first, so the swapped byte orders must all give 0xFF102030.
    struct Case {
        int format;
        uint8_t bytes[4];
        uint32_t drawn;
    } cases[] = {
        {32, {0x10, 0x20, 0x30, 0xFF}, 0xFF102030},
        {33, {0x30, 0x20, 0x10, 0xFF}, 0xFF102030},
        {34, {0x10, 0x20, 0x30, 0x99}, 0xFF102030},  // fourth byte ignored: opaque
        {35, {0x30, 0x20, 0x10, 0x00}, 0xFF102030},
        {32, {0x10, 0x20, 0x30, 0x00}, kWhite},      // transparent: laid on white
    };
    // Each pixel goes into the next column, so case i is read back at x = i.
    int x = 0;
    for (const Case& c : cases) ASSERT_EQ(TvkDrawImageD(c.bytes, 4, c.format, 1, 0, x++, 0, 0, 0, 0), 0);
    const PagePixels page = finish();
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(page.at(static_cast<int>(i), 0), cases[i].drawn) << i;
}

TEST_F(ImageItems, ThresholdsMakeGreyOrBlackAndWhite) {
    // Two pixels: dark grey 0x40, light grey 0xC0, and a red one.
    const uint8_t pixels[12] = {0x40, 0x40, 0x40, 0xFF, 0xC0, 0xC0, 0xC0, 0xFF, 0xFF, 0x00, 0x00, 0xFF};
    // A threshold of 128 splits by grey value: 0x40 is 64 and turns black, 0xC0 is 192 and turns
    // white.
    ASSERT_EQ(TvkDrawImageD(pixels, 12, 32, 3, 0, 0, 0, 0, 0, 128), 0);
    // 256 keeps the greys unsplit. Pure red becomes 0.299 x 255, about 76, which is 0x4C.
    ASSERT_EQ(TvkDrawImageD(pixels, 12, 32, 3, 0, 0, 1, 0, 0, 256), 0);
    // 257 leaves the colours as they are.
    ASSERT_EQ(TvkDrawImageD(pixels, 12, 32, 3, 0, 0, 2, 0, 0, 257), 0);
    ASSERT_EQ(TvkDrawImageD(pixels, 12, 32, 3, 0, 0, 3, 0, 0, 0), 0);  // default: 257
    const PagePixels page = finish();
    EXPECT_EQ(page.at(0, 0), kBlack);
    EXPECT_EQ(page.at(1, 0), kWhite);
    EXPECT_EQ(page.at(2, 0), kBlack);  // red: grey 76
    EXPECT_EQ(page.at(0, 1), 0xFF404040u);
    EXPECT_EQ(page.at(1, 1), 0xFFC0C0C0u);
    EXPECT_EQ(page.at(2, 1), 0xFF4C4C4Cu);
    EXPECT_EQ(page.at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(page.at(2, 3), 0xFFFF0000u);
}

// A 6 x 4 picture: black in its top-left 3 x 2 quarter, so every turn shows.
std::vector<uint8_t> quarterPixels() {
    // Rows run from the top, four bytes a pixel in format 32 order, with alpha 0xFF so that the
    // white part is opaque too.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint8_t v = (x < 3 && y < 2) ? 0 : 0xFF;
            bytes.insert(bytes.end(), {v, v, v, 0xFF});
        }
    return bytes;
}

TEST_F(ImageItems, PageAndItemTurnsAddUp) {
    const std::vector<uint8_t> q = quarterPixels();
    // The boxes follow from the 6 x 4 picture with its 3 x 2 black quarter. A quarter turn makes
    // it 4 x 6 and the black part 2 x 3, so that part starts 4 - 2 = 2 dots in. Half a turn moves
    // it by 6 - 3 = 3 and 4 - 2 = 2.
    struct Case {
        int pageOrientation, itemOrientation;
        PagePixels::Box ink;  // on a 64 x 48 label
    } cases[] = {
        {0, 0, {10, 10, 3, 2}},
        {0, 1, {10 + 2, 10, 2, 3}},   // a quarter turn clockwise: the quarter goes top-right
        {0, 2, {10 + 3, 10 + 2, 3, 2}},
        {1, 1, {}},                    // checked below: half a turn
    };
    for (const Case& c : cases) {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(64, 48, 0, c.pageOrientation, 0, "#!#Preview"), 0);
        // Must come after TvkStartJob, because a job start sets the item orientation back to 0.
        ASSERT_EQ(TvkSetItemOrientation(c.itemOrientation), 0);
        ASSERT_EQ(TvkDrawImageD(q.data(), static_cast<int>(q.size()), 32, 6, 0, 10, 10, 0, 0, 0), 0);
        const PagePixels page = finish();
        const PagePixels::Box ink = page.inkBox();
        if (c.pageOrientation == 1) {
            // Device page 48 x 64; the item's box (10, 10, 4, 6) maps to (48 - 16, 10, 6, 4),
            // and the picture is turned by half a turn: the quarter lies bottom-right.
            ASSERT_EQ(page.width, 48);
            // The turned item is 6 dots high and starts at y = 10, so it ends at 16 on the label;
            // the page turn puts its left edge at 48 - 16 = 32. The black quarter lies 3 dots
            // further right and 2 further down.
            EXPECT_EQ(ink.x, 32 + 3);
            EXPECT_EQ(ink.y, 10 + 2);
            EXPECT_EQ(ink.w, 3);
            EXPECT_EQ(ink.h, 2);
            continue;
        }
        EXPECT_EQ(ink.x, c.ink.x) << c.itemOrientation;
        EXPECT_EQ(ink.y, c.ink.y) << c.itemOrientation;
        EXPECT_EQ(ink.w, c.ink.w) << c.itemOrientation;
        EXPECT_EQ(ink.h, c.ink.h) << c.itemOrientation;
    }
}

TEST_F(ImageItems, AZeroSizeBoxCentresOnItsAnchorAndGivenSidesScale) {
    std::vector<uint8_t> black(10 * 6 * 4, 0);
    // Sets every alpha byte. With alpha 0 the format 32 pixels would be transparent and leave the
    // page white.
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 0xFF;
    ASSERT_EQ(TvkSetItemHorizontalAlignment(1), 0);
    ASSERT_EQ(TvkSetItemVerticalAlignment(1), 0);
    ASSERT_EQ(TvkDrawImageD(black.data(), static_cast<int>(black.size()), 32, 10, 0, 30, 20, 0, 0, 0), 0);
    const PagePixels page = finish();
    const PagePixels::Box ink = page.inkBox();
    // Centred on (30, 20) at its natural 10 x 6 dots: 30 - 10 / 2 = 25 and 20 - 6 / 2 = 17.
    EXPECT_EQ(ink.x, 25);
    EXPECT_EQ(ink.y, 17);
    EXPECT_EQ(ink.w, 10);
    EXPECT_EQ(ink.h, 6);

    // Starting over also drops the centring, so (2, 3) is the top-left corner below.
    tolvtest::resetEngine();
    ASSERT_EQ(TvkStartJob(64, 48, 0, 0, 0, "#!#Preview"), 0);
    ASSERT_EQ(TvkDrawImageD(black.data(), static_cast<int>(black.size()), 32, 10, 0, 2, 3, 40, 0, 0), 0);
    const PagePixels::Box wide = finish().inkBox();
    EXPECT_EQ(wide.x, 2);
    EXPECT_EQ(wide.y, 3);
    EXPECT_EQ(wide.w, 40);  // the given width wins, the height stays natural
    EXPECT_EQ(wide.h, 6);
}

TEST_F(ImageItems, BadArgumentsAndSizes) {
    const uint8_t px[4] = {0, 0, 0, 0xFF};
    // Result 1 stands for arguments refused as such: null data, no bytes or a negative side.
    // Result 7 means that no picture can be made from the data, format, width and stride.
    struct Case {
        const char* what;
        const void* data;
        int length, format, sourceWidth, stride, w, h, result;
    } cases[] = {
        {"null data", nullptr, 4, 32, 1, 0, 0, 0, 1},
        {"negative width", px, 4, 32, 1, 0, -1, 0, 1},
        {"negative height", px, 4, 32, 1, 0, 0, -1, 1},
        {"no source width", px, 4, 32, 0, 0, 0, 0, 7},
        {"unknown format", px, 4, 3, 1, 0, 0, 0, 7},
        {"out format 95 is no input", px, 4, 95, 1, 0, 0, 0, 7},
        {"no whole row", px, 3, 32, 1, 0, 0, 0, 7},
        {"width beyond the limit", px, 4, 32, 20001, 0, 0, 0, 7},
        {"width x 4 past the int range", px, 4, 32, 0x40000000, 0, 0, 0, 7},
        {"stride x rows past the limits", px, 4, 1, 8, 0x7FFFFFFF, 0, 0, 7},
        {"a file that is no picture", "not a picture", 13, 93, 0, 0, 0, 0, 7},
        {"a page package that is none", "\x9F", 1, 90, 8, 0, 0, 0, 7},
        {"empty base64", "", 0, 32, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvkDrawImageD(c.data, c.length, c.format, c.sourceWidth, c.stride, 0, 0, c.w, c.h, 0), c.result)
            << c.what;
    }
    // A picture of 20000 x 3357 dots passes 64 Mi pixels.
    std::vector<uint8_t> rows(2500 * 3357, 0);
    // One-bit rows of 20000 dots take 2500 bytes, so the buffer holds exactly 3357 rows. That
    // makes 67,140,000 dots against 64 Mi = 67,108,864, and the 1 x 1 box does not help, as the
    // source size is what counts.
    EXPECT_EQ(TvkDrawImageD(rows.data(), static_cast<int>(rows.size()), 1, 20000, 0, 0, 0, 1, 1, 0), 7);
    EXPECT_EQ(TvkDrawImage(nullptr, 0, 0, 0, 0, 0), 1);
    // The negative width answers 1, whereas a file that cannot be read answers 7.
    EXPECT_EQ(TvkDrawImage("x.png", 0, 0, -1, 0, 0), 1);
    EXPECT_EQ(TvkDrawBitmap(nullptr, nullptr, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(TvkDrawIcon(nullptr, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(TvkDrawImage2(nullptr, 0, 0, 0, 0, 0), 1);
}

TEST_F(ImageItems, EveryPictureFileFormatFromAFileAndADataUrl) {
    const TestImage image = TestImage::quarter(8, 6);
    // Palette indices for the GIF: 0 is black and 1 white, with the top-left 4 x 3 dots black.
    std::vector<uint8_t> indices(48);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) indices[static_cast<size_t>(y * 8 + x)] = (x < 4 && y < 3) ? 0 : 1;
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"png", pngFile(image)},
        {"jpg", jpegFile(image, 100)},
        {"bmp", bmp24File(image)},
        {"gif", gifFile(8, 6, {0xFF000000, 0xFFFFFFFF}, indices)},
        {"tif", tiffFile(image)},
    };
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/tolvimages.XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    for (const File& f : files) {
        const std::string path = std::string(folder) + "/picture." + f.name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before TvkDrawImage opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()),
                                                    static_cast<std::streamsize>(f.bytes.size()));
        // The subtype is just the extension, so jpg and tif come under other names than the
        // registered image/jpeg and image/tiff and must still be drawn.
        const std::string url = "data:image/" + std::string(f.name) + ";base64," +
                                tolv::DataUrl::base64Encode(f.bytes.data(), f.bytes.size());
        for (const std::string& source : {path, url}) {
            tolvtest::resetEngine();
            ASSERT_EQ(TvkStartJob(20, 20, 0, 0, 0, "#!#Preview"), 0);
            // The threshold of 128 forces every dot to black or white, so slightly off JPEG values
            // cannot change the ink box.
            ASSERT_EQ(TvkDrawImage(source.c_str(), 2, 3, 0, 0, 128), 0) << f.name;
            const PagePixels::Box ink = finish().inkBox();
            EXPECT_EQ(ink.x, 2) << f.name;
            EXPECT_EQ(ink.y, 3) << f.name;
            EXPECT_EQ(ink.w, 4) << f.name;
            EXPECT_EQ(ink.h, 3) << f.name;
        }
        // The same bytes as format 93.
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(20, 20, 0, 0, 0, "#!#Preview"), 0);
        // Source width and stride are 0 because a format 93 picture carries its own size.
        ASSERT_EQ(TvkDrawImageD(f.bytes.data(), static_cast<int>(f.bytes.size()), 93, 0, 0, 0, 0, 0, 0, 128), 0);
        EXPECT_EQ(finish().inkBox().w, 4) << f.name;
        // Each file goes before the next round, as rmdir removes only an empty folder.
        std::remove(path.c_str());
    }
    ::rmdir(folder);
    EXPECT_EQ(TvkDrawImage("/nonexistent/picture.png", 0, 0, 0, 0, 0), 7);
    EXPECT_EQ(TvkDrawImage("/tmp", 0, 0, 0, 0, 0), 7);  // a folder is no picture
}

TEST_F(ImageItems, UrlsAreNeverFetched) {
    // A listener on loopback sees no connection attempt.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // The zeroed port lets the kernel pick a free one; getsockname reads it back for the URLs.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // From here the kernel completes connections by itself and queues them, so an attempt made
    // during the calls would still be there for accept afterwards.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string port = std::to_string(ntohs(addr.sin_port));
    for (const std::string& url : {"http://127.0.0.1:" + port + "/a.png", "https://127.0.0.1:" + port + "/a.png",
                                   "ftp://127.0.0.1:" + port + "/a.png", std::string("file:///tmp/a.png")}) {
        EXPECT_EQ(TvkDrawImage(url.c_str(), 0, 0, 0, 0, 0), 7) << url;
    }
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0);
    // EAGAIN tells an empty queue from any other failure of accept.
    EXPECT_EQ(errno, EAGAIN);
    ::close(listener);
}

TEST_F(ImageItems, BitmapsIconsAndCairoSurfaces) {
    // 2 x 1 bitmap: black, white; the alpha of a bitmap is ignored, an icon's is not.
    const uint32_t pixels[2] = {0x00000000u, 0x00FFFFFFu};
    const TvkBitmap bitmap{2, 1, 0, pixels};
    ASSERT_EQ(TvkDrawBitmap(&bitmap, nullptr, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TvkDrawIcon(&bitmap, 0, 1, 0, 0, 0), 0);
    // Two 32-bit pixels need 8 bytes a row, so a stride of 4 is too short; the 0 above means
    // packed rows.
    const TvkBitmap badStride{2, 1, 4, pixels};
    EXPECT_EQ(TvkDrawBitmap(&badStride, nullptr, 0, 0, 0, 0, 0), 7);
    const TvkBitmap empty{0, 1, 0, pixels};
    EXPECT_EQ(TvkDrawBitmap(&empty, nullptr, 0, 0, 0, 0, 0), 7);

    platform::graphics::Surface surface(platform::graphics::Surface::Format::Argb32, 3, 2);
    surface.clear(0xFF000000u);
    ASSERT_EQ(TvkDrawImage2(surface.native(), 10, 10, 0, 0, 0), 0);
    const PagePixels page = finish();
    EXPECT_EQ(page.at(0, 0), kBlack);
    EXPECT_EQ(page.at(1, 0), kWhite);
    EXPECT_EQ(page.at(0, 1), kWhite);  // a transparent icon pixel leaves the page white
    const PagePixels::Box ink = page.inkBox();
    EXPECT_EQ(page.at(10, 10), kBlack);
    EXPECT_EQ(page.at(12, 11), kBlack);
    EXPECT_EQ(page.at(13, 11), kWhite);
    // Ink runs from the bitmap in row 0 to the surface's second row, 11, which makes 12 rows.
    EXPECT_EQ(ink.h, 12);
}

}  // namespace
