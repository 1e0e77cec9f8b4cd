// Printer settings and queries against a real cupsd: the printer data values a queue keeps,
// its online state, its jobs, and the properties window that is never opened.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "PageReader.h"
#include "Tolvprint.h"
#include "platform/PrintSpooler.h"
#include "tools/cupsFixture/CupsFixture.h"

namespace {

constexpr const char* kQueue = "K68_Label_Printer";
constexpr const char* kShown = "K68 Label Printer";
constexpr int kNotSet = 255;

// The processes this one has started (children of every thread).
std::set<std::string> childProcesses() {
    std::set<std::string> children;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* t = ::readdir(tasks)) {
            if (t->d_name[0] == '.') continue;
            FILE* f = std::fopen(("/proc/self/task/" + std::string(t->d_name) + "/children").c_str(), "r");
            if (!f) continue;
            char pid[32];
            while (std::fscanf(f, "%31s", pid) == 1) children.insert(pid);
            std::fclose(f);
        }
        ::closedir(tasks);
    }
    return children;
}

int param(int id) {
    int value = -1;
    EXPECT_EQ(TvkGetParam(id, &value), 0) << "id " << id;
    return value;
}

class PrinterSettings : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = qvtest::CupsFixture::unavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        ASSERT_TRUE(cups.start({{kQueue, 5, 0, ""}, {"Other_Queue", 5, 0, ""}})) << cups.error();
        tolvtest::resetEngine();
        ASSERT_EQ(TvkOpenPrinter(kShown), 0);
    }
    void TearDown() override { tolvtest::resetEngine(); }

    // One printed page: a job of one small black square.
    static int printOnePage() {
        const uint32_t black[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
        const TvkBitmap bitmap{2, 2, 0, black};
        EXPECT_EQ(TvkStartJob(80, 40, 0, 0, 0, nullptr), 0);
        EXPECT_EQ(TvkDrawBitmap(&bitmap, nullptr, 5, 5, 0, 0, 257), 0);
        EXPECT_EQ(TvkCommitJob(), 0);
        int jobId = 0;
        TvkGetJobID(&jobId);
        return jobId;
    }

    qvtest::CupsFixture cups;
};

TEST_F(PrinterSettings, ValuesAreCheckedWrittenAndKeptAcrossARestart) {
    EXPECT_EQ(param(3), kNotSet) << "a queue without the value";
    struct Case {
        int id;
        int value;
        int result;
        int stored;  // what TvkGetParam(id) reads afterwards
    } cases[] = {
        {2, 15, 2, kNotSet},  // beyond the darkness range: nothing is written
        {2, 255, 0, 255},     // "not set" is written as it is
        {2, 14, 0, 14},
        {2, -1, 2, 14},
        {1, 3, 0, 3},
        {1, 4, 2, 3},
        {3, 4, 0, 4},
        {3, 5, 2, 4},
        {3, 0, 0, 0},
        {4, 0, 1, -1},
        {0, 1, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvkSetParam(c.id, c.value), c.result) << "id " << c.id << " value " << c.value;
        if (c.stored >= 0) { EXPECT_EQ(param(c.id), c.stored) << "id " << c.id << " after " << c.value; }
    }
    int value = -1;
    EXPECT_EQ(TvkGetParam(4, &value), 1);
    EXPECT_EQ(value, kNotSet);
    EXPECT_EQ(TvkGetParam(1, nullptr), 1);

    ASSERT_TRUE(cups.restart()) << cups.error();
    EXPECT_EQ(param(1), 3);
    EXPECT_EQ(param(2), 14);
    EXPECT_EQ(param(3), 0);
    // A scheduler that refuses the change (no administrator rights): a set failure, the value kept.
    ASSERT_TRUE(cups.refuseQueueChanges(true)) << cups.error();
    EXPECT_EQ(TvkSetParam(2, 10), 2) << cups.logTail();
    EXPECT_EQ(param(2), 14);
    ASSERT_TRUE(cups.refuseQueueChanges(false)) << cups.error();
    EXPECT_EQ(TvkSetParam(2, 10), 0);
    EXPECT_EQ(param(2), 10);
    // The other queue keeps its own values.
    ASSERT_EQ(TvkOpenPrinter("Other Queue"), 0);
    EXPECT_EQ(param(2), kNotSet);
}

TEST_F(PrinterSettings, WithoutAPrinterNothingIsReadOrWritten) {
    TvkClosePrinter();
    int value = 7;
    EXPECT_EQ(TvkGetParam(3, &value), 3);
    EXPECT_EQ(value, kNotSet);
    EXPECT_EQ(TvkSetParam(3, 1), 3);
    EXPECT_EQ(TvkIsPrinterOnline(), 3);
}

TEST_F(PrinterSettings, OnlineFollowsTheQueueState) {
    EXPECT_EQ(TvkIsPrinterOnline(), 0);
    ASSERT_TRUE(cups.disable(kQueue));
    EXPECT_EQ(TvkIsPrinterOnline(), 3) << "stopped";
    ASSERT_TRUE(cups.enable(kQueue));
    EXPECT_EQ(TvkIsPrinterOnline(), 0);
    ASSERT_TRUE(cups.reject(kQueue));
    EXPECT_EQ(TvkIsPrinterOnline(), 3) << "not accepting";
    ASSERT_TRUE(cups.accept(kQueue));
    EXPECT_EQ(TvkIsPrinterOnline(), 0);
}

TEST_F(PrinterSettings, AJobHasARecordWhileTheQueueHoldsIt) {
    cups.keepJobsOpen(kQueue, true);
    const int jobId = printOnePage();
    ASSERT_GT(jobId, 0);
    ASSERT_TRUE(cups.waitForOpenJobs(kQueue, 1)) << cups.logTail();

    EXPECT_EQ(TvkGetJobInfo(nullptr, 0, nullptr), static_cast<int>(sizeof(TvkJobInfo)));
    TvkJobInfo info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(TvkGetJobInfo(kShown, jobId, &info), static_cast<int>(sizeof(TvkJobInfo)));
    EXPECT_EQ(info.jobId, jobId);
    EXPECT_STREQ(info.printerName, kShown);
    EXPECT_STREQ(info.document, "Tolvprint");
    EXPECT_EQ(info.userName, platform::PrintSpooler::currentUser());
    EXPECT_EQ(info.state, 5) << "processing";
    // By name with jobId 0: only the opened printer's job; another queue does not have it.
    EXPECT_EQ(TvkGetJobInfo("k68_label_printer", 0, nullptr), static_cast<int>(sizeof(TvkJobInfo)));
    EXPECT_EQ(TvkGetJobInfo("Other Queue", 0, nullptr), -1);
    EXPECT_EQ(TvkGetJobInfo("Other Queue", jobId, nullptr), 0);

    cups.releaseJobs(kQueue);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kQueue, 0, bytes)) << cups.logTail();
    // The scheduler marks the job completed once its backend has ended.
    int size = -3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((size = TvkGetJobInfo(nullptr, 0, nullptr)) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(size, 0) << "a completed job has left the queue";
    EXPECT_EQ(TvkGetJobInfo(nullptr, 0, &info), 0);
    EXPECT_EQ(TvkGetJobInfo(nullptr, 999999, nullptr), 0) << "a job the spooler never had";
}

TEST_F(PrinterSettings, JobInfoWithoutAPrinter) {
    TvkClosePrinter();
    EXPECT_EQ(TvkGetJobInfo(nullptr, 5, nullptr), -2);
    EXPECT_EQ(TvkGetJobInfo("", 5, nullptr), -2);
}

TEST_F(PrinterSettings, ThePropertiesWindowIsNeverOpened) {
    const std::set<std::string> before = childProcesses();
    EXPECT_EQ(TvkShowProperty(nullptr, 1), 2);
    EXPECT_EQ(TvkShowProperty(kShown, 0), 2);
    // A quote in the name changes nothing: no command line is built.
    EXPECT_EQ(TvkShowProperty("K68\" /x \"", 0), 2);
    TvkClosePrinter();
    EXPECT_EQ(TvkShowProperty(nullptr, 1), 1);
    EXPECT_EQ(TvkShowProperty("", 0), 1);
    EXPECT_EQ(childProcesses(), before) << "no process was started";
}

}  // namespace
