// The spooler-driven printers through the built library, as the print server drives it: found
// among the online queues, selected, set, printed page by page, and dropped when the queue goes
// offline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GreyPng.h"
#include "SdkLibrary.h"
#include "platform/Clock.h"
#include "tolvprint/Tolvprint.h"
#include "tools/cupsFixture/CupsFixture.h"
#include "tools/cupsFixture/PwgRaster.h"

namespace {

constexpr const char* kK68 = "K68_Label_Printer";

// Shorter waits for the library (read when it loads) and for this process. Halved at most: each
// copy waits for the real spooler to take its job (5 s), which takes a busy machine's cupsd about
// a second whatever the scale.
struct ShorterTime {
    ShorterTime() {
        setenv("QV_TIME_SCALE", "0.5", 1);
        platform::Clock::setTimeScale(0.5);
    }
};

// A 48 x 16 black-and-white picture (the image library makes the page black and white): a frame
// and a middle band.
std::vector<uint8_t> picture() {
    constexpr int W = 48, H = 16;
    std::vector<uint8_t> grey(W * H, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (x < 2 || y < 2 || x >= W - 2 || y >= H - 2) grey[y * W + x] = 0;
            if (y >= 6 && y < 10 && x >= 8 && x < 40) grey[y * W + x] = 0;
        }
    return grey;
}

class SpoolerThroughLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = qvtest::CupsFixture::unavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        ASSERT_TRUE(cups.start({{"K33_Label_Printer", 5, 0, ""},
                                {kK68, 5, 0, ""},
                                {"K68_Label_Printer_2", 5, 0, ""},
                                {"Plain_Queue", -1, 0, ""},
                                {"Z9_Ododu_Zidarur", 5, 0, ""}}))
            << cups.error();
    }
    void TearDown() override {
        SDK_FN(lib, closePrinter)();
        SDK_FN(lib, uninitImage)();
    }
    std::string list() { return lib.printerList(); }
    std::string connected() { return lib.connectedPrinter(); }
    bool select(const std::string& name) {
        char buf[128] = {};
        std::strncpy(buf, name.c_str(), sizeof buf - 1);
        int port = 0;
        return SDK_FN(lib, selectPrinter)(buf, &port);
    }

    ShorterTime time;
    qvtest::CupsFixture cups;
    SdkLibrary lib;
};

TEST_F(SpoolerThroughLibrary, OnlineQueuesOfTheFamilyAreListedWithPortZero) {
    const std::string all =
        R"({"K33 Label Printer":"0","K68 Label Printer":"0","K68 Label Printer 2":"0","Z9 Ododu Zidarur":"0"})";
    EXPECT_EQ(list(), all);
    EXPECT_EQ(list(), all) << "a second call finds the same";
    ASSERT_TRUE(select("K68 Label Printer")) << lib.lastText();
    EXPECT_EQ(connected(), "{\"name\":\"K68 Label Printer\",\"port\":0}\n");

    // A queue that stops leaves the list; the selected one leaves the selection too.
    ASSERT_TRUE(cups.disable("K33_Label_Printer"));
    EXPECT_EQ(list(), R"({"K68 Label Printer":"0","K68 Label Printer 2":"0","Z9 Ododu Zidarur":"0"})");
    EXPECT_EQ(connected(), "{\"name\":\"K68 Label Printer\",\"port\":0}\n");
    ASSERT_TRUE(cups.reject(kK68));
    EXPECT_EQ(list(), R"({"K68 Label Printer 2":"0","Z9 Ododu Zidarur":"0"})");
    EXPECT_EQ(connected(), "{\"name\":\"K68 Label Printer 2\",\"port\":0}\n") << "the first printer is selected";
    ASSERT_TRUE(cups.accept(kK68));
    ASSERT_TRUE(cups.enable("K33_Label_Printer"));
    EXPECT_EQ(list(), all);
}

TEST_F(SpoolerThroughLibrary, PagesPrintCopyByCopyWhileTheListIsRefreshed) {
    ASSERT_TRUE(SDK_FN(lib, initImage)());
    list();
    ASSERT_TRUE(select("K68 Label Printer")) << lib.lastText();
    // Density 8, label type 1, speed 2 are kept as the queue's values.
    ASSERT_TRUE(SDK_FN(lib, startJob)(1, 8, 1, 0, 2, nullptr, nullptr)) << lib.lastText();
    ASSERT_TRUE(SDK_FN(lib, setPrintSpeed)(2)) << lib.lastText();

    const std::vector<uint8_t> grey = picture();
    const std::string data = greyPngBase64(grey, 48, 16);
    const char* job =
        R"({"printerImageProcessingInfo":{"width":6,"height":2,"orientation":0,"margin":[0,0,0,0],)"
        R"("printQuantity":2,"printPage":1,"epc":""}})";
    ImageSdkStatus status{0, "No error!"};
    EXPECT_EQ(SDK_FN(lib, commitJob)(data.c_str(), job, &status), 2) << lib.lastText();
    // The heartbeat lists the printers between pages: the other queues' objects are dropped
    // and built again, and the selected printer must still print.
    list();
    EXPECT_EQ(SDK_FN(lib, commitJob)(data.c_str(), job, &status), 2) << lib.lastText();

    for (size_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(cups.waitForJob(kK68, i, bytes)) << cups.logTail();
        const auto pages = qvtest::readPwgRaster(bytes);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].header.cupsWidth, 48u);
        EXPECT_EQ(pages[0].header.cupsHeight, 16u);
        EXPECT_EQ(pages[0].pixels, grey) << "copy " << i;
    }
    // Cell 0 holds the number of entries plus one: page numbers, then the running copy counts.
    int* pageNumbers = nullptr;
    int* counts = nullptr;
    ASSERT_TRUE(SDK_FN(lib, onPrintPageCompleted)(&pageNumbers, &counts, nullptr, nullptr));
    EXPECT_EQ(std::vector<int>(pageNumbers, pageNumbers + 5), (std::vector<int>{5, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(counts, counts + 5), (std::vector<int>{5, 1, 2, 1, 2}));
    SDK_FN(lib, freeData)(counts);
    SDK_FN(lib, freeData)(pageNumbers);
    EXPECT_TRUE(SDK_FN(lib, endJob)());

    ASSERT_EQ(TvkOpenPrinter("K68 Label Printer"), 0);
    int value = 0;
    EXPECT_EQ(TvkGetParam(1, &value), 0);
    EXPECT_EQ(value, 2) << "label type 1";
    EXPECT_EQ(TvkGetParam(2, &value), 0);
    EXPECT_EQ(value, 7) << "density 8";
    EXPECT_EQ(TvkGetParam(3, &value), 0);
    EXPECT_EQ(value, 1) << "speed 2";
}

}  // namespace
