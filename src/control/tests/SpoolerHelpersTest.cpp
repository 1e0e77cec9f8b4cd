// The spooler helpers against a real cupsd: the online queues, and our queued jobs counted and
// deleted while other programs' and users' jobs stay.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/Console.h"
#include "platform/PrintSpooler.h"
#include "src/control/SpoolerHelpers.h"
#include "tools/cupsFixture/CupsFixture.h"

namespace {

using platform::PrintSpooler;

// A private cupsd with four queues for each test, and the console lines the helpers write. Queue
// names carry underscores on the cupsd side, while the helpers take and return them with spaces.
class SpoolerHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = qvtest::CupsFixture::unavailableReason();
        // Skipping here also skips the test body, so no test runs without its queues.
        if (!reason.empty()) GTEST_SKIP() << reason;
        ASSERT_TRUE(cups.start({{"Z9_Ododu_Zidarur", 5, 0, ""},
                                {"K68_Label_Printer", 5, 0, ""},
                                {"Plain_Queue", -1, 0, ""},
                                {"K33_Label_Printer", 5, 0, ""}}))
            << cups.error();
        platform::Console::setSink([this](std::string line) {
            // One trailing line end is cut, so expected texts are written without it.
            if (!line.empty() && line.back() == '\n') line.pop_back();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    void TearDown() override { platform::Console::setSink(nullptr); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Takes the lines and leaves the list empty, so each check sees only what was written
        // since the previous one.
        return std::exchange(m_lines, {});
    }
    // A raw job of `title` submitted by `user` (empty: ours).
    static int submit(const std::string& title, const std::string& user = "") {
        int jobId = 0;
        // A thread for each job confines the other user's name to that job; later calls on the
        // test's thread still run as ourselves. The join makes the reference captures and jobId
        // safe to use.
        std::thread([&] {
            if (!user.empty()) cupsSetUser(user.c_str());  // libcups keeps the user per thread
            const uint8_t data[] = {'x'};
            EXPECT_EQ(PrintSpooler::printRaw("K68 Label Printer", title, data, 1, 1, jobId), PrintSpooler::Result::Ok);
        }).join();
        return jobId;
    }

    qvtest::CupsFixture cups;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST_F(SpoolerHelpers, OnlineQueuesInNameOrderWithTheirDevices) {
    // Stopped and rejecting queues both count as offline: of the four, K33 and K68 remain.
    ASSERT_TRUE(cups.disable("Z9_Ododu_Zidarur"));
    ASSERT_TRUE(cups.reject("Plain_Queue"));
    std::map<std::string, std::string> online;
    enumOnlinePrinters(online);
    ASSERT_EQ(online.size(), 2u);
    EXPECT_EQ(online.begin()->first, "K33 Label Printer");
    EXPECT_EQ(std::next(online.begin())->first, "K68 Label Printer");
    // rfind from position 0 matches only at the start, so this tests the prefix and leaves the
    // port number open.
    EXPECT_EQ(online["K68 Label Printer"].rfind("socket://127.0.0.1:", 0), 0u) << online["K68 Label Printer"];
    const std::vector<std::string> written = lines();
    // Compared as sets, so the order of the lines does not matter here.
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()),
              (std::set<std::string>{"K33 Label Printer Online", "K68 Label Printer Online"}));

    const auto before = online;
    enumOnlinePrinters(online);
    EXPECT_EQ(online, before) << "a second call adds nothing";

    ASSERT_TRUE(cups.enable("Z9_Ododu_Zidarur"));
    // The same map is passed again, and the queue that came back is added to it.
    enumOnlinePrinters(online);
    EXPECT_EQ(online.count("Z9 Ododu Zidarur"), 1u);
}

TEST_F(SpoolerHelpers, AnEmptyQueue) {
    EXPECT_EQ(getPrinterJobCount("K68 Label Printer"), 0);
    deleteAllPrinterJobs("K68 Label Printer");
    EXPECT_EQ(lines(), std::vector<std::string>{"No printer jobs found."});
    EXPECT_EQ(getPrinterJobCount("No Such Printer"), 0);
    deleteAllPrinterJobs("No Such Printer");
    // An unknown queue gives the same count and line as an empty one. The single line expected
    // here relies on the earlier check having drained the list.
    EXPECT_EQ(lines(), std::vector<std::string>{"No printer jobs found."});
}

// A job is ours only if both its title and its user match: one decoy differs in title, the other
// in user.
TEST_F(SpoolerHelpers, OnlyOurJobsAreCountedAndDeleted) {
    ASSERT_TRUE(cups.disable("K68_Label_Printer"));  // jobs wait in the queue
    // An empty title is listed as Tolvprint, as the deletion lines below show.
    const int first = submit("");
    const int report = submit("report");                // another program of ours
    const int second = submit("");
    const int foreign = submit("Tolvprint", "someone");  // another user's, with our title
    ASSERT_GT(first, 0);
    ASSERT_GT(foreign, 0);
    // Four jobs wait, but report fails on its title and foreign on its user, which leaves 2.
    EXPECT_EQ(getPrinterJobCount("K68 Label Printer"), 2);

    deleteAllPrinterJobs("K68 Label Printer");
    // Lines come in order of submission and are compared to the letter: job 7 gives "Deleting
    // JobID  7Deleted job:Tolvprint OK", with two blanks before the number and none after it.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Deleting JobID  " + std::to_string(first) + "Deleted job:Tolvprint OK",
                           "Deleting JobID  " + std::to_string(second) + "Deleted job:Tolvprint OK",
                       }));
    EXPECT_EQ(getPrinterJobCount("K68 Label Printer"), 0);
    std::vector<PrintSpooler::JobInfo> jobs;
    // Listed through the spooler itself, since the helper's count of 0 would look the same if the
    // decoys had been deleted too.
    ASSERT_EQ(PrintSpooler::listJobs("K68 Label Printer", jobs), PrintSpooler::Result::Ok);
    std::vector<int> left;
    for (const auto& job : jobs) left.push_back(job.id);
    EXPECT_EQ(left, (std::vector<int>{report, foreign}));
}

}  // namespace
