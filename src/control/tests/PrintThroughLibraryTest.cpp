// A label printed through the built library as the print server drives it: image library bound
// by initImage, printer found and selected, job started, a page committed, progress polled.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "GreyPng.h"
#include "SdkLibrary.h"
#include "SimPorts.h"
#include "platform/Clock.h"

namespace {

// Waits long enough that a loaded machine does not split the simulator's frames.
struct SlowerTime {
    SlowerTime() {
        setenv("QV_TIME_SCALE", "0.1", 1);
        platform::Clock::setTimeScale(0.1);
    }
};

class PrintThroughLibrary : public ::testing::Test {
protected:
    SimPorts ports;
    SlowerTime time;  // before the library loads: it reads the scale then
    SdkLibrary lib;
    void TearDown() override {
        SDK_FN(lib, closePrinter)();
        SDK_FN(lib, uninitImage)();
        ports.clear();
    }
};

}  // namespace

TEST_F(PrintThroughLibrary, PictureLabelOnAFirstGenerationPrinter) {
    qvsim::SettledSim& sim = ports.add("K6T", 31);
    ASSERT_TRUE(SDK_FN(lib, initImage)());
    char* list = SDK_FN(lib, getAllPrinters)();
    ASSERT_NE(list, nullptr);
    SDK_FN(lib, freeData)(list);
    char name[] = "K6T_12345678";
    int port = 31;
    ASSERT_TRUE(SDK_FN(lib, selectPrinter)(name, &port));
    ASSERT_TRUE(SDK_FN(lib, startJob)(1, 3, 1, 0, 1, nullptr, nullptr)) << lib.lastText();

    // 16 x 8 pixels: left half black, one grey pixel on each side of the threshold.
    constexpr int W = 16, H = 8;
    std::vector<uint8_t> grey(W * H, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W / 2; ++x) grey[y * W + x] = 0;
    grey[W - 1] = 127;
    grey[W - 2] = 128;
    const std::string printData = greyPngBase64(grey, W, H);
    ASSERT_FALSE(printData.empty());

    ImageSdkStatus status{0, "No error!"};
    const char* job =
        R"({"printerImageProcessingInfo":{"width":2,"height":1,"orientation":0,"margin":[0,0,0,0],)"
        R"("printQuantity":1,"printPage":2,"epc":""}})";
    EXPECT_EQ(SDK_FN(lib, commitJob)(printData.c_str(), job, &status), 1) << lib.lastText();
    EXPECT_EQ(lib.lastError().code, 0);
    ASSERT_TRUE(sim.waitForPages(1, 5000));
    const qvsim::SimPage page = sim.pages().front();
    ASSERT_EQ(page.rows, H);
    ASSERT_EQ(page.bytesPerRow, 2);
    const std::vector<uint8_t> row0 = {0xFF, 0x01}, rowN = {0xFF, 0x00};
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(std::vector<uint8_t>(page.data.begin() + y * 2, page.data.begin() + y * 2 + 2), y ? rowN : row0) << y;

    int* pages = nullptr;
    int* copies = nullptr;
    ASSERT_TRUE(SDK_FN(lib, onPrintPageCompleted)(&pages, &copies, nullptr, nullptr));
    EXPECT_EQ(std::vector<int>(pages, pages + 2), (std::vector<int>{2, 2}));
    EXPECT_EQ(std::vector<int>(copies, copies + 2), (std::vector<int>{2, 1}));
    SDK_FN(lib, freeData)(pages);
    SDK_FN(lib, freeData)(copies);
    EXPECT_TRUE(SDK_FN(lib, endJob)());
}

// A third-generation K40: listed with its serial number, the page sent once with its copy count,
// each copy handed to the poller as the printer counts it.
TEST_F(PrintThroughLibrary, CopiesCountedByAThirdGenerationPrinter) {
    qvsim::SettledSim& sim = ports.add("K40", 32, {}, [](qvsim::SimProfile& p) { p.protocol = 3; });
    ASSERT_TRUE(SDK_FN(lib, initImage)());
    char* list = SDK_FN(lib, getAllPrinters)();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list), "{\"K40_123456789a\":\"32\"}");
    SDK_FN(lib, freeData)(list);
    char name[] = "K40_123456789a";
    int port = 32;
    ASSERT_TRUE(SDK_FN(lib, selectPrinter)(name, &port));
    ASSERT_TRUE(SDK_FN(lib, startJob)(1, 3, 1, 0, 1, nullptr, nullptr)) << lib.lastText();

    constexpr int W = 16, H = 8;
    std::vector<uint8_t> grey(W * H, 255);
    for (int y = 0; y < H; ++y) grey[y * W + y] = 0;  // a diagonal
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, grey.data(), W, nullptr));
    std::vector<unsigned char> png(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, grey.data(), W, nullptr));
    const std::string printData = encodeBase64(png.data(), static_cast<int>(size));

    ImageSdkStatus status{0, "No error!"};
    const char* job =
        R"({"printerImageProcessingInfo":{"width":2,"height":1,"orientation":0,"margin":[0,0,0,0],)"
        R"("printQuantity":3,"printPage":4,"epc":""}})";
    EXPECT_EQ(SDK_FN(lib, commitJob)(printData.c_str(), job, &status), 3) << lib.lastText();
    EXPECT_EQ(lib.lastError().code, 0);
    ASSERT_TRUE(sim.waitForPages(1, 5000));
    const auto pages = sim.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].copies, 3);
    for (int y = 0; y < H; ++y) EXPECT_TRUE(pages[0].dot(y, y)) << y;

    int* numbers = nullptr;
    int* copies = nullptr;
    ASSERT_TRUE(SDK_FN(lib, onPrintPageCompleted)(&numbers, &copies, nullptr, nullptr));
    // Counted arrays: the element count (with the count itself) first.
    EXPECT_EQ(std::vector<int>(numbers, numbers + 4), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(std::vector<int>(copies, copies + 4), (std::vector<int>{4, 1, 2, 3}));
    SDK_FN(lib, freeData)(numbers);
    SDK_FN(lib, freeData)(copies);
    EXPECT_TRUE(SDK_FN(lib, endJob)());
}

// A page whose copy count the printer refused (no copy: the library lists it with copy 0), then
// a page that printed: the progress arrays line up by index, the refused page with length 0 and
// no EPC, the printed copy with its own; on the K52U of either generation.
TEST_F(PrintThroughLibrary, ProgressArraysLineUpAfterAPageWithoutCopies) {
    ASSERT_TRUE(SDK_FN(lib, initImage)());
    constexpr int W = 16, H = 8;
    std::vector<uint8_t> grey(W * H, 255);
    for (int y = 0; y < H; ++y) grey[y * W + y] = 0;
    const std::string printData = greyPngBase64(grey, W, H);
    ASSERT_FALSE(printData.empty());
    const std::string epc = "E200112233445566778899AA";
    const auto job = [&](int page) {
        return R"({"printerImageProcessingInfo":{"width":2,"height":1,"orientation":0,"margin":[0,0,0,0],)"
               R"("printQuantity":1,"printPage":)" +
               std::to_string(page) + R"(,"epc":")" + epc + R"("}})";
    };
    const struct {
        uint8_t protocol;
        int com;
        const char* name;
        bool listsEpc;  // the first generation lists each copy's EPC from its report
    } printers[] = {{1, 34, "K52U_5200000022", true}, {2, 35, "K52U_5200000023", false}};
    for (const auto& c : printers) {
        SCOPED_TRACE(c.name);
        qvsim::SettledSim& sim = ports.add("K52U", c.com, {}, [&](qvsim::SimProfile& s) {
            s.protocol = c.protocol;
            s.serial = {0x52, 0x00, 0x00, 0x00, static_cast<uint8_t>(c.com)};
        });
        char* list = SDK_FN(lib, getAllPrinters)();
        ASSERT_NE(list, nullptr);
        SDK_FN(lib, freeData)(list);
        std::string name = c.name;
        int port = c.com;
        ASSERT_TRUE(SDK_FN(lib, selectPrinter)(name.data(), &port)) << lib.lastText();
        ASSERT_TRUE(SDK_FN(lib, startJob)(1, 3, 1, 0, 2, nullptr, nullptr)) << lib.lastText();

        sim.inject(*qvsim::SimFault::parse("refuse:15"));
        ImageSdkStatus status{0, "No error!"};
        EXPECT_EQ(SDK_FN(lib, commitJob)(printData.c_str(), job(1).c_str(), &status), 0);
        EXPECT_EQ(lib.lastError().code, 22);
        EXPECT_EQ(SDK_FN(lib, commitJob)(printData.c_str(), job(2).c_str(), &status), 1) << lib.lastText();
        ASSERT_FALSE(sim.pages().empty());
        const double length = sim.pages().back().rows / 12.0;

        int* pages = nullptr;
        int* copies = nullptr;
        double* lengths = nullptr;
        char** epcs = nullptr;
        ASSERT_TRUE(SDK_FN(lib, onPrintPageCompleted)(&pages, &copies, &lengths, &epcs));
        ASSERT_EQ(pages[0], 3);
        EXPECT_EQ(std::vector<int>(pages, pages + 3), (std::vector<int>{3, 1, 2}));
        EXPECT_EQ(std::vector<int>(copies, copies + 3), (std::vector<int>{3, 0, 1}));
        ASSERT_NE(lengths, nullptr);
        EXPECT_EQ(std::vector<double>(lengths + 1, lengths + 3), (std::vector<double>{0.0, length}));
        if (c.listsEpc) {
            ASSERT_NE(epcs, nullptr);
            EXPECT_TRUE(epcs[1] == nullptr || std::string(epcs[1]).empty());
            EXPECT_STREQ(epcs[2], epc.c_str());
            SDK_FN(lib, freeDatas)(reinterpret_cast<void**>(epcs), pages[0]);
        } else {
            EXPECT_EQ(epcs, nullptr);
        }
        SDK_FN(lib, freeData)(pages);
        SDK_FN(lib, freeData)(copies);
        SDK_FN(lib, freeData)(lengths);
        EXPECT_TRUE(SDK_FN(lib, endJob)());
    }
}

// A page of several copies going out while another thread updates the printer's firmware (on each
// generation) or its front panel: the update is one conversation with the printer, as the page is,
// so it begins only once the page is out. Every copy comes out whole and alike, the page counts all its copies, and
// the update reaches its end with the whole file.
TEST_F(PrintThroughLibrary, AnUpdateAskedForWhileAPageGoesOutWaitsForIt) {
    constexpr int W = 320, H = 240, kCopies = 3;  // 40 x 30 mm: rows in more than one window
    std::vector<uint8_t> grey(W * H, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 4 || x >= W - 4 || y < 4 || y >= H - 4 || ((x + 3 * y) / 8) % 2 == 0) grey[y * W + x] = 0;
    ASSERT_TRUE(SDK_FN(lib, initImage)());
    const std::string printData = greyPngBase64(grey, W, H);
    ASSERT_FALSE(printData.empty());
    const std::string job =
        R"({"printerImageProcessingInfo":{"width":40,"height":30,"orientation":0,"margin":[0,0,0,0],)"
        R"("printQuantity":)" + std::to_string(kCopies) + R"(,"printPage":1,"epc":""}})";
    std::vector<uint8_t> file(255 * 16);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::string path = ports.mapPath() + ".fw";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(crc32(0L, file.data(), static_cast<uInt>(file.size()))));

    const auto firmware = [&] { return SDK_FN(lib, updateFirmware)(path.c_str(), "5.00", crc, "", 0); };
    const auto frontPanel = [&] { return SDK_FN(lib, updateFrontpanel)(path.c_str(), "1.23", crc); };
    const struct {
        const char* model;
        uint8_t protocol;
        int com;
        int labelType, printMode;  // ones the model takes
        std::function<bool()> update;
        bool eightDots;  // 8 dots a millimetre: the picture comes out dot for dot
    } printers[] = {{"K40", 1, 36, 1, 1, firmware, true}, {"K40", 2, 37, 1, 1, firmware, true},
                    {"K40", 3, 38, 1, 1, firmware, true}, {"R7", 1, 39, 6, 2, frontPanel, false}};
    for (const auto& c : printers) {
        SCOPED_TRACE(std::string(c.model) + " generation " + std::to_string(c.protocol));
        qvsim::SettledSim& sim = ports.add(c.model, c.com, {}, [&](qvsim::SimProfile& s) {
            s.protocol = c.protocol;
            s.serial = {0x40, 0x00, 0x00, 0x00, static_cast<uint8_t>(c.com)};
            if (std::string(c.model) == "R7") s.firmware[0] = 2;  // takes a front panel from 2.0 on
        });
        SDK_FN(lib, freeData)(SDK_FN(lib, getAllPrinters)());
        const std::string list = lib.printerList();
        const size_t quote = list.find("\":\"" + std::to_string(c.com) + "\"");
        ASSERT_NE(quote, std::string::npos) << list;
        std::string name = list.substr(list.rfind('"', quote - 1) + 1, quote - list.rfind('"', quote - 1) - 1);
        int port = c.com;
        ASSERT_TRUE(SDK_FN(lib, selectPrinter)(name.data(), &port)) << lib.lastText();
        ASSERT_TRUE(SDK_FN(lib, startJob)(c.labelType, 3, c.printMode, 0, 1, nullptr, nullptr)) << lib.lastText();
        sim.clearRecords();

        auto commit = std::async(std::launch::async, [&] {
            ImageSdkStatus status{0, "No error!"};
            return SDK_FN(lib, commitJob)(printData.c_str(), job.c_str(), &status);
        });
        // Asked for once the page is on its way: its first rows have reached the printer.
        for (int i = 0; i < 2000 && sim.now().frames().size() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string updateError;
        const bool updated = c.update();
        if (!updated) updateError = lib.lastText();
        const int printed = commit.get();

        EXPECT_TRUE(updated) << updateError;
        EXPECT_TRUE(sim.update().finished());
        EXPECT_EQ(sim.update().image(), std::vector<uint8_t>(file.begin(), file.end()));
        EXPECT_EQ(printed, kCopies);
        const std::vector<qvsim::SimPage> pages = sim.pages();
        ASSERT_FALSE(pages.empty());
        int copies = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            copies += pages[i].copies;
            EXPECT_TRUE(pages[i] == pages[0]) << "copy " << i << " differs from the first";
        }
        EXPECT_EQ(copies, kCopies);
        if (c.eightDots) {
            ASSERT_EQ(pages[0].rows, H);
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) wrong += pages[0].dot(x, y) != (grey[y * W + x] == 0);
            EXPECT_EQ(wrong, 0) << "dots of the first copy unlike the picture";
        }
        EXPECT_TRUE(SDK_FN(lib, endJob)());
        ports.unplug(sim);
    }
    std::remove(path.c_str());
}
