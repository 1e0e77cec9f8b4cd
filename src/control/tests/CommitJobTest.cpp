// Page commits through the exports: a picture label printed on the simulated first-generation
// printer, the commit steps against a printer object of the test, one commit at a time, the
// refusals of startJob and the progress arrays.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <tuple>

#include "FakePrinter.h"
#include "GreyPng.h"
#include "SdkPages.h"
#include "platform/Clock.h"
#include "src/control/qvPrinterSdk.h"
#include "src/printer/Base64.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "tools/qvPrinterSim/SettledSim.h"

namespace {

std::string jobText(const std::string& params) { return R"({"printerImageProcessingInfo":)" + params + "}"; }

class CommitToSimulator : public SdkPages {
protected:
    static constexpr int kCom = 47;
    void SetUp() override {
        SdkPages::SetUp();
        // Shortened waits, yet long enough for the simulator not to give up on a frame that a
        // busy machine delivers in pieces.
        platform::Clock::setTimeScale(0.1);
        m_map = std::filesystem::temp_directory_path() / ("qv-commit-" + std::to_string(getpid()));
        setenv("QV_PORT_MAP", m_map.c_str(), 1);
        sim = std::make_unique<qvsim::SettledSim>(*qvsim::SimProfile::find("K6T"));
        ASSERT_TRUE(sim->start(kCom, m_map.string()));
        printer = select(std::make_shared<CqvPrinter>());
        ASSERT_TRUE(printer->connectPrinter("", kCom));
        printer->setPrinterName("K6T_01020304");
    }
    void TearDown() override {
        if (printer) printer->closePrinterConnect();
        printer.reset();
        SdkPages::TearDown();
        if (sim) sim->stop();
        unsetenv("QV_PORT_MAP");
        std::filesystem::remove(m_map);
        platform::Clock::setTimeScale(1.0);
    }
    std::unique_ptr<qvsim::SettledSim> sim;
    std::shared_ptr<CqvPrinter> printer;

private:
    std::filesystem::path m_map;
};

}  // namespace

// A Base64 PNG covering the whole label comes out of the printer as the picture thresholded at
// 128 (darker prints), one dot per pixel, turned clockwise by the orientation; each copy is
// reported with its page number.
TEST_F(CommitToSimulator, PictureLabelPrintsAsTheThresholdedPicture) {
    constexpr int W = 40, H = 24;  // 5 x 3 mm at 8 dots per millimetre
    std::vector<uint8_t> grey(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) grey[y * W + x] = static_cast<uint8_t>((x * 37 + y * 91 + x * y * 13) % 256);
    grey[0] = 127;  // prints
    grey[1] = 128;  // does not
    const std::vector<unsigned char> png = greyPng(grey, W, H);
    ASSERT_FALSE(png.empty());
    const std::string printData = encodeBase64(png.data(), static_cast<int>(png.size()));
    auto black = [&](int x, int y) { return grey[y * W + x] < 128; };

    const struct {
        int orientation;
        int rows, width;
        std::function<bool(int, int)> dot;  // expected dot at (x, y) of the printed page
    } cases[] = {
        {0, H, W, [&](int x, int y) { return black(x, y); }},
        {90, W, H, [&](int x, int y) { return black(y, H - 1 - x); }},
        {180, H, W, [&](int x, int y) { return black(W - 1 - x, H - 1 - y); }},
        {270, W, H, [&](int x, int y) { return black(W - 1 - y, x); }},
    };
    ASSERT_TRUE(startJob(1, 3, 1, 0, 8, nullptr, nullptr)) << LastError::text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        sim->clearRecords();
        ImageSdkStatus status{0, "No error!"};
        const std::string job = jobText(R"({"width":5,"height":3,"orientation":)" + std::to_string(c.orientation) +
                                        R"(,"margin":[0,0,0,0],"printQuantity":2,"printPage":3})");
        EXPECT_EQ(commitJob(printData.c_str(), job.c_str(), &status), 2);
        expectRecord(true, 0, "no error!");
        EXPECT_EQ(status.code, 0);
        ASSERT_TRUE(sim->waitForPages(2, 2000));
        for (const qvsim::SimPage& page : sim->pages()) {
            ASSERT_EQ(page.rows, c.rows);
            ASSERT_EQ(page.bytesPerRow, (c.width + 7) / 8);
            int wrong = 0;
            for (int y = 0; y < c.rows; ++y)
                for (int x = 0; x < page.bytesPerRow * 8; ++x)
                    wrong += page.dot(x, y) != (x < c.width && c.dot(x, y));
            EXPECT_EQ(wrong, 0);
        }
        EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());

        int* pages = nullptr;
        int* copies = nullptr;
        double* lengths = nullptr;
        char** epcs = nullptr;
        ASSERT_TRUE(onPrintPageCompleted(&pages, &copies, &lengths, &epcs));
        EXPECT_EQ(std::vector<int>(pages, pages + 3), (std::vector<int>{3, 3, 3}));
        EXPECT_EQ(std::vector<int>(copies, copies + 3), (std::vector<int>{3, 1, 2}));
        EXPECT_EQ(lengths, nullptr);
        EXPECT_EQ(epcs, nullptr);
        freeData(pages);
        freeData(copies);
    }
    EXPECT_TRUE(endJob());
}

// The job start (label type, density, print mode) and a commit against a printer that answers the
// codes its protocol leaves open its own way: the job starts and the copies print. (A printer
// answering every page command + 0x10 would answer the page start in the page size's code, the
// page end in the print end's: no printer of the first generation is known to.)
TEST_F(CommitToSimulator, JobStartsAndPrintsWhateverOpenCodesThePrinterAnswers) {
    constexpr int W = 40, H = 16;
    std::vector<uint8_t> grey(W * H, 255);
    for (int y = 0; y < H; ++y) grey[y * W + y] = 0;
    const std::string data = greyPngBase64(grey, W, H);
    const std::string job =
        jobText(R"({"width":5,"height":2,"orientation":0,"margin":[0,0,0,0],"printQuantity":2,"printPage":1})");
    using Way = qvsim::SimProfile::AnswerCodes;
    for (const auto& [name, way, seed] : {std::tuple{"echo", Way::Echo, 1u}, std::tuple{"mixed 7", Way::Mixed, 7u},
                                          std::tuple{"mixed 11", Way::Mixed, 11u}}) {
        SCOPED_TRACE(name);
        sim->updateProfile([way = way, seed = seed](qvsim::SimProfile& s) {
            s.answerCodes = way;
            s.answerSeed = seed;
        });
        sim->clearRecords();
        ASSERT_TRUE(startJob(1, 3, 1, 0, 1, nullptr, nullptr)) << LastError::text();
        ImageSdkStatus status{0, "No error!"};
        EXPECT_EQ(commitJob(data.c_str(), job.c_str(), &status), 2) << LastError::text();
        EXPECT_TRUE(endJob()) << LastError::text();
        EXPECT_TRUE(sim->waitForPages(2, 2000));
    }
}

// Two threads run the commit sequence on the one printer at once: the second waits for the
// first page's end instead of dropping or replacing its raster in the middle of the rows, so
// every page the printer rebuilds is one of the two pictures, whole, and both print.
TEST_F(CommitToSimulator, TwoCommitsOnOnePrinterPrintWholePagesInTurn) {
    constexpr int W = 160, H = 600;  // 20 x 75 mm: long enough for the second to come mid-page
    const auto pictureOf = [&](int seed) {
        std::vector<uint8_t> grey(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) grey[y * W + x] = ((x * seed + y * 7) / 5) % 3 == 0 ? 0 : 255;
        return grey;
    };
    const std::vector<uint8_t> greyA = pictureOf(1), greyB = pictureOf(3);
    const std::string dataA = greyPngBase64(greyA, W, H), dataB = greyPngBase64(greyB, W, H);
    const std::string job =
        jobText(R"({"width":20,"height":75,"orientation":0,"margin":[0,0,0,0],"printQuantity":2,"printPage":1})");
    ASSERT_TRUE(startJob(1, 3, 1, 0, 4, nullptr, nullptr)) << LastError::text();
    sim->clearRecords();

    std::atomic<int> first{-1};
    std::thread a([&] {
        ImageSdkStatus status{0, "No error!"};
        first = commitJob(dataA.c_str(), job.c_str(), &status);
    });
    // The second commit starts while the first page's rows go out.
    for (int i = 0; i < 5000 && sim->now().frames(0x85).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ImageSdkStatus status{0, "No error!"};
    const int second = commitJob(dataB.c_str(), job.c_str(), &status);
    a.join();
    EXPECT_EQ(first.load(), 2);
    EXPECT_EQ(second, 2);
    ASSERT_TRUE(sim->waitForPages(4, 5000));
    const auto matches = [&](const qvsim::SimPage& page, const std::vector<uint8_t>& grey) {
        if (page.rows != H || page.bytesPerRow != W / 8) return false;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (page.dot(x, y) != (grey[y * W + x] < 128)) return false;
        return true;
    };
    const auto pages = sim->pages();
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(matches(pages[i], i < 2 ? greyA : greyB)) << "page " << i + 1;
    EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    EXPECT_TRUE(endJob());
}

namespace {

class CommitSteps : public SdkPages {
protected:
    static std::string page(const std::string& extra) {
        return jobText(R"({"width":10,"height":5,"orientation":0,"margin":[0,0,0,0])" + extra + "}");
    }
};

}  // namespace

// The per-page values of the job text and what reaches the printer.
TEST_F(CommitSteps, PageValuesAndWhatThePrinterIsAsked) {
    const struct {
        const char* what;
        std::string job;
        int copiesPrinted;  // how many the printer manages (-1: all)
        int result, code;
        const char* text;
        int startPages, commits;
        std::vector<int> pages, copies;  // progress reported afterwards
        std::string epc;
    } cases[] = {
        {"three copies", page(R"(,"printQuantity":3,"printPage":4,"epc":"E200")"), -1, 3, 0, "no error!", 1, 1,
         {4, 4, 4, 4}, {4, 1, 2, 3}, "E200"},
        {"two of three copies", page(R"(,"printQuantity":3,"printPage":4)"), 2, 2, 0, "no error!", 1, 1, {3, 4, 4},
         {3, 1, 2}, ""},
        {"no copy printed", page(R"(,"printQuantity":1,"printPage":5)"), 0, 0, 0, "no error!", 1, 1, {2, 5}, {2, 0}, ""},
        {"page absent counts 1", page(R"(,"printQuantity":1)"), -1, 1, 0, "no error!", 1, 1, {2, 1}, {2, 1}, ""},
        {"epc as a number", page(R"(,"printQuantity":1,"epc":12)"), -1, 1, 0, "no error!", 1, 1, {2, 1}, {2, 1},
         "\xFE"},
        {"quantity 0", page(R"(,"printQuantity":0)"), -1, 0, 6, "quantity < 0!", 1, 0, {}, {}, ""},
        {"quantity absent", page(""), -1, 0, 6, "quantity < 0!", 1, 0, {}, {}, ""},
        {"quantity as text", page(R"(,"printQuantity":"2")"), -1, 0, 6, "quantity < 0!", 1, 0, {}, {}, ""},
        {"job text not JSON", "{\"printerImageProcessingInfo\":", -1, 0, 26, "printerImageProcessingInfo!", 1, 0, {},
         {}, ""},
        {"job text an array", "[1,2]", -1, 0, 26, "printerImageProcessingInfo!", 1, 0, {}, {}, ""},
        {"parameters a number", jobText("7"), -1, 0, 26, "printerImageProcessingInfo!", 1, 0, {}, {}, ""},
        {"parameters refused", jobText(R"({"width":10,"height":5,"orientation":1,"margin":[0],"printQuantity":1})"),
         -1, 0, 25, "orientation error!", 1, 0, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = select(std::make_shared<FakePrinter>("K6T"));
        p->copiesToPrint = c.copiesPrinted;
        ImageSdkStatus status{0, "No error!"};
        EXPECT_EQ(commitJob(R"({"items":[]})", c.job.c_str(), &status), c.result);
        expectRecord(c.code == 0, c.code, c.text);
        EXPECT_EQ(p->startPageCalls, c.startPages);
        EXPECT_EQ(p->commitCalls, c.commits);
        if (c.commits) {
            EXPECT_EQ(p->lastEpc, c.epc);
            EXPECT_EQ(p->rows, 40);
            EXPECT_EQ(p->width, 80);
        }
        int* pages = nullptr;
        int* copies = nullptr;
        const bool any = onPrintPageCompleted(&pages, &copies, nullptr, nullptr);
        EXPECT_EQ(any, !c.pages.empty());
        if (any) {
            EXPECT_EQ(std::vector<int>(pages, pages + pages[0]), c.pages);
            EXPECT_EQ(std::vector<int>(copies, copies + copies[0]), c.copies);
        }
        freeData(pages);
        freeData(copies);
        EXPECT_FALSE(g_commitBusy.load());
    }
}

// commitJobEx: its own defaults and status record; refusals before printing give -1.
TEST_F(CommitSteps, CommitJobExDefaultsAndResults) {
    auto p = select(std::make_shared<FakePrinter>("K6T"));
    EXPECT_EQ(commitJobEx(R"({"items":[]})", page("").c_str(), 6, 2), 2);
    int* pages = nullptr;
    int* copies = nullptr;
    ASSERT_TRUE(onPrintPageCompleted(&pages, &copies, nullptr, nullptr));
    EXPECT_EQ(std::vector<int>(pages, pages + 3), (std::vector<int>{3, 6, 6}));
    freeData(pages);
    freeData(copies);
    EXPECT_EQ(commitJobEx(R"({"items":[]})", page("").c_str(), 6, 0), -1);
    expectRecord(false, 6, "quantity < 0!");
    EXPECT_EQ(commitJobEx(R"({"items":[]})", "nope", 1, 1), -1);
    expectRecord(false, 26, "printerImageProcessingInfo!");
    PrinterSelection::select(nullptr);
    EXPECT_EQ(commitJobEx(R"({"items":[]})", page("").c_str(), 1, 1), -1);
    expectRecord(false, 23, "select printer connect first!");
}

// While one commit prints, a commit on another printer is refused with 9 "printing!" and
// changes nothing; the first still clears the flag when it ends, and the next commit prints.
TEST_F(CommitSteps, OneCommitAtATime) {
    auto p = select(std::make_shared<FakePrinter>("K6T"));
    p->holdNextCommit();
    const std::string job = page(R"(,"printQuantity":2,"printPage":1)");
    std::atomic<int> first{-1};
    std::thread printing([&] {
        ImageSdkStatus status{0, "No error!"};
        first = commitJob(R"({"items":[]})", job.c_str(), &status);
    });
    p->waitUntilPrinting();
    auto q = select(std::make_shared<FakePrinter>("K6T"));
    ImageSdkStatus status{0, "No error!"};
    EXPECT_EQ(commitJob(R"({"items":[]})", job.c_str(), &status), 0);
    expectRecord(false, 9, "printing!");
    EXPECT_EQ(commitJobEx(R"({"items":[]})", job.c_str(), 1, 1), -1);
    expectRecord(false, 9, "printing!");
    EXPECT_TRUE(g_commitBusy.load());
    EXPECT_EQ(p->commitCalls, 1);
    EXPECT_EQ(q->commitCalls, 0);
    p->release();
    printing.join();
    EXPECT_EQ(first.load(), 2);
    EXPECT_FALSE(g_commitBusy.load());
    EXPECT_EQ(commitJob(R"({"items":[]})", job.c_str(), &status), 2);
    EXPECT_EQ(q->commitCalls, 1);
}

// A second caller on the same printer waits for the page in flight: its page start and its
// drawing come only after the first commit has ended, and then it prints. The page start
// export waits the same way, so nothing frees the page that is going out.
TEST_F(CommitSteps, SecondCallerOnOnePrinterWaitsItsTurn) {
    auto p = select(std::make_shared<FakePrinter>("K6T"));
    p->holdNextCommit();
    std::atomic<int> first{-1}, second{-1};
    std::atomic<bool> started{false};
    std::thread a([&] {
        ImageSdkStatus status{0, "No error!"};
        first = commitJob(R"({"items":[]})", page(R"(,"printQuantity":2)").c_str(), &status);
    });
    p->waitUntilPrinting();
    const std::string wider = jobText(R"({"width":20,"height":5,"orientation":0,"margin":[0,0,0,0],"printQuantity":1})");
    std::thread b([&] {
        ImageSdkStatus status{0, "No error!"};
        second = commitJob(R"({"items":[]})", wider.c_str(), &status);
    });
    std::thread c([&] { started = startPage(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(p->startPageCalls, 1);
    EXPECT_EQ(p->drawCalls, 1);
    EXPECT_EQ(p->width, 80);
    EXPECT_EQ(second.load(), -1);
    p->release();
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(first.load(), 2);
    EXPECT_EQ(second.load(), 1);
    EXPECT_TRUE(started.load());
    EXPECT_EQ(p->startPageCalls, 3);
    EXPECT_EQ(p->commitCalls, 2);
    EXPECT_EQ(p->width, 160);
}

// Without the image library (missing file, or released) a page fails cleanly and the font
// set-up reports it in the status record.
TEST_F(CommitSteps, WithoutTheImageLibrary) {
    ImageLibrary::uninit();
    EXPECT_FALSE(ImageLibrary::init("/nonexistent/qvImageSdk.dll"));
    EXPECT_EQ(console(), (std::vector<std::string>{"load qvImageSdk error!...\n"}));
    auto p = select(std::make_shared<FakePrinter>("K6T"));
    ImageSdkStatus status{0, "No error!"};
    EXPECT_EQ(commitJob(R"({"items":[]})", page(R"(,"printQuantity":1)").c_str(), &status), 0);
    expectRecord(false, 6, "qvImageSdk not loaded!");
    EXPECT_EQ(p->drawCalls, 0);
    EXPECT_EQ(p->commitCalls, 0);
    EXPECT_TRUE(initImageProcessing("font.ttf", nullptr, &status));
    EXPECT_EQ(status.code, -1);
    EXPECT_STREQ(status.info, "qvImageSdk not loaded!");
    uninitImage();
    uninitImage();
    EXPECT_EQ(commitJob(R"({"items":[]})", page(R"(,"printQuantity":1)").c_str(), nullptr), 0);
    expectRecord(false, 6, "qvImageSdk not loaded!");
}

// A page the library cannot render: its status comes back to the caller, the record says 6.
TEST_F(CommitSteps, RenderingFailureKeepsTheLibrarysStatus) {
    auto p = select(std::make_shared<FakePrinter>("K6T"));
    ImageSdkStatus status{0, "No error!"};
    EXPECT_EQ(commitJob("not a picture", page(R"(,"printQuantity":1)").c_str(), &status), 0);
    expectRecord(false, 6, "imageSdk error or image error");
    EXPECT_NE(status.code, 0);
    EXPECT_EQ(p->drawCalls, 0);
    EXPECT_EQ(p->commitCalls, 0);
    // A null status record is replaced by one of the library's own.
    EXPECT_EQ(commitJob(R"({"items":[]})", page(R"(,"printQuantity":1)").c_str(), nullptr), 1);
}

TEST(FontFolder, BesideTheProgram) {
    EXPECT_EQ(ImageLibrary::defaultFontFolder("D:\\Print\\bin\\qvPrinter.exe"), "D:\\Print\\bin\\font");
    EXPECT_EQ(ImageLibrary::defaultFontFolder("/opt/qv/bin/qvPrinter"), "/opt/qv/bin/font");
    EXPECT_EQ(ImageLibrary::defaultFontFolder("qvPrinter"), std::nullopt);
}
