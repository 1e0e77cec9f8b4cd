// startJob's refusals as the client hears them, and the progress arrays handed to the poller.
#include "FakePrinter.h"
#include "SdkPages.h"
#include "src/control/qvPrinterSdk.h"

namespace {

struct Calls {
    std::vector<std::string> texts;
};

void collect(void* context, const char* text, int length) {
    static_cast<Calls*>(context)->texts.emplace_back(text, static_cast<size_t>(length));
}

std::string reply(int result, int code, const std::string& info) {
    return "{\"apiName\":\"startJob\",\"resultAck\":{\"errorCode\":" + std::to_string(code) + ",\"info\":\"" + info +
           "\",\"result\":" + std::to_string(result) + "}}\n";
}

class StartJobReports : public SdkPages {};
class ProgressArrays : public SdkPages {};

}  // namespace

// Every refusal reaches the client through the callback with its code and text; a printer
// without a density setting is told about and still prints; success calls nothing.
TEST_F(StartJobReports, EveryRefusalIsReported) {
    const struct {
        const char* what;
        int density, label, mode;
        bool startRefuses;
        bool result;
        std::vector<std::string> reports;
        int labelTypeAfter;
    } cases[] = {
        {"accepted", 0, 0, 0, false, true, {}, 2},
        {"density not supported", -3, 0, 0, false, true, {reply(-3, 30, "printer set density no support!")}, 2},
        {"density failed", -1, 0, 0, false, false, {reply(-1, 19, "printer set density fail!")}, 0},
        {"density busy", -2, 0, 0, false, false, {reply(-2, 9, "printer set density busy!")}, 0},
        {"density other code goes on", 22, 0, 0, false, true, {}, 2},
        {"label busy", 0, -2, 0, false, false, {reply(-1, 9, "printer set label busy!")}, 0},
        {"label other code", 0, 22, 0, false, false, {reply(-1, 22, "printer said no")}, 0},
        {"mode not supported", 0, 0, -3, false, false, {reply(-1, 31, "printer set print mode no support!")}, 2},
        {"mode other code", 0, 0, 7, false, false, {reply(-1, 7, "printer said no")}, 2},
        {"printer job refused", 0, 0, 0, true, false, {reply(-1, 22, "first startJob!")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = select(std::make_shared<FakePrinter>("K6T"));
        p->densityRefusal = c.density;
        p->labelRefusal = c.label;
        p->modeRefusal = c.mode;
        p->startJobRefuses = c.startRefuses;
        g_jobLabelType = 0;
        Calls calls;
        EXPECT_EQ(startJob(2, 3, 1, 0, 5, collect, &calls), c.result);
        EXPECT_EQ(calls.texts, c.reports);
        EXPECT_EQ(g_jobLabelType.load(), c.labelTypeAfter);
        if (c.result) expectRecord(true, 0, "no error!");
        // startJobEx stores the same record without a callback.
        g_jobLabelType = 0;
        EXPECT_EQ(startJobEx(2, 3, 1, 0, 5), c.result);
    }
}

// Arrays of one poll: cell 0 holds the count + 1; lengths and EPC texts come only when the
// printer holds some, and always as many as pages.
TEST_F(ProgressArrays, ArraysOfOnePoll) {
    auto p = select(std::make_shared<FakePrinter>("K6T"));
    int* pages = reinterpret_cast<int*>(0x1);
    int* copies = reinterpret_cast<int*>(0x1);
    double* lengths = nullptr;
    char** epcs = nullptr;
    EXPECT_FALSE(onPrintPageCompleted(&pages, &copies, &lengths, &epcs));
    EXPECT_EQ(pages, reinterpret_cast<int*>(0x1));
    EXPECT_EQ(copies, reinterpret_cast<int*>(0x1));

    // Page 3 printed twice, each 40.5 mm, two EPC texts.
    p->pushPrintedCopy(1, 3);
    p->pushPrintedCopy(2, 3);
    p->addLength(40.5);
    p->addLength(40.5);
    p->addEpc("E2000001");
    p->addEpc("E2000002");
    ASSERT_TRUE(onPrintPageCompleted(&pages, &copies, &lengths, &epcs));
    EXPECT_EQ(std::vector<int>(pages, pages + 3), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(std::vector<int>(copies, copies + 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(std::vector<double>(lengths, lengths + 3), (std::vector<double>{3.0, 40.5, 40.5}));
    EXPECT_EQ(epcs[0], nullptr);
    EXPECT_STREQ(epcs[1], "E2000001");
    EXPECT_STREQ(epcs[2], "E2000002");
    freeDatas(reinterpret_cast<void**>(epcs), pages[0]);
    freeData(pages);
    freeData(copies);
    freeData(lengths);

    // Fewer lengths and texts than pages: padded to the page count, so a caller that walks them
    // with the page count stays inside (the sanitizer build checks the reads and the frees).
    p->pushPrintedCopy(1, 7);
    p->pushPrintPage(8);
    p->pushPrintedCopy(1, 9);
    p->addLength(12.25);
    p->addEpc("only");
    lengths = nullptr;
    epcs = nullptr;
    ASSERT_TRUE(onPrintPageCompleted(&pages, &copies, &lengths, &epcs));
    const int n = pages[0];
    EXPECT_EQ(std::vector<int>(pages, pages + n), (std::vector<int>{4, 7, 8, 9}));
    EXPECT_EQ(std::vector<int>(copies, copies + n), (std::vector<int>{4, 1, 0, 1}));
    EXPECT_EQ(std::vector<double>(lengths, lengths + n), (std::vector<double>{4.0, 12.25, 0.0, 0.0}));
    EXPECT_STREQ(epcs[1], "only");
    for (int i = 2; i < n; ++i) EXPECT_EQ(epcs[i], nullptr);
    freeDatas(reinterpret_cast<void**>(epcs), n);
    freeData(pages);
    freeData(copies);
    freeData(lengths);

    // More lengths than pages: cut to the page count too.
    p->pushPrintedCopy(1, 2);
    p->addLength(1.5);
    p->addLength(2.5);
    lengths = nullptr;
    ASSERT_TRUE(onPrintPageCompleted(&pages, &copies, &lengths, nullptr));
    EXPECT_EQ(std::vector<double>(lengths, lengths + 2), (std::vector<double>{2.0, 1.5}));
    freeData(pages);
    freeData(copies);
    freeData(lengths);

    // Whichever poll comes first takes the lengths.
    p->addLength(30.0);
    double* only = onPrintPageLengthCompleted();
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(std::vector<double>(only, only + 2), (std::vector<double>{2.0, 30.0}));
    freeData(only);
    EXPECT_EQ(onPrintPageLengthCompleted(), nullptr);
    EXPECT_EQ(onUpdateFirmwareCompleted(), nullptr);
    p->pushUpdateProgress(40);
    p->pushUpdateProgress(100);
    int* progress = onUpdateFirmwareCompleted();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(std::vector<int>(progress, progress + 3), (std::vector<int>{3, 40, 100}));
    freeData(progress);
}
