// Pages sent as row frames over the terminal come back as the same 1-bit image.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/qvPrinterSim/PrinterSim.h"
#include "tools/qvPrinterSim/tests/RawHost.h"

namespace qvsim::test {
namespace {

// A page as the host holds it: rows of (width + 7) / 8 bytes, unused low bits zero.
struct TestPage {
    int rows;
    int width;
    Bytes data;
    int bytesPerRow() const { return (width + 7) / 8; }
    Bytes row(int r) const {
        return Bytes(data.begin() + size_t(r) * bytesPerRow(), data.begin() + size_t(r + 1) * bytesPerRow());
    }
};

// Builds a page from a row pattern: pattern(r) gives the row's first bytes; the rest is zero and
// the dots past the width are cleared.
TestPage makePage(int rows, int width, const std::function<Bytes(int)>& pattern) {
    TestPage p{rows, width, {}};
    for (int r = 0; r < rows; ++r) {
        Bytes row = pattern(r);
        row.resize(p.bytesPerRow(), 0);
        if (width % 8) row.back() &= uint8_t(0xFF << (8 - width % 8));
        p.data.insert(p.data.end(), row.begin(), row.end());
    }
    return p;
}

bool blank(const Bytes& row) {
    return std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; });
}

uint32_t dotCounts(const Bytes& row) {
    uint32_t c[3] = {0, 0, 0};
    for (size_t i = 0; i < row.size(); ++i) c[i < 24 ? 0 : i < 48 ? 1 : 2] += std::popcount(row[i]);
    return c[0] * 65536 + c[1] * 256 + c[2];
}

uint8_t hi(int v) { return uint8_t(v >> 8); }
uint8_t lo(int v) { return uint8_t(v); }

// A plain host: acknowledged control frames, then runs of blank or identical rows that never
// cross a 200-row window, waiting for the printer's pause answer at each window end (and asking
// for it when the printer is not ready yet).
class PageSender {
public:
    explicit PageSender(RawHost& host) : m_host(host) {}

    bool control(uint8_t command, const Bytes& data) {
        m_host.write(SimFrame::build(command, data));
        Bytes a = m_host.read(8, 2000);
        return a.size() == 8 && a[2] == uint8_t(command + 1) && a[4] == 1;
    }

    void send(const TestPage& page) {
        ASSERT_TRUE(control(0x01, {1}));
        ASSERT_TRUE(control(0x03, {1}));
        ASSERT_TRUE(control(0x13, {hi(page.rows), lo(page.rows)}));
        for (int r = 0; r < page.rows;) {
            Bytes row = page.row(r);
            int n = 1;
            while (r + n < page.rows && (r + n) % 200 != 0 && page.row(r + n) == row && n < 200) ++n;
            if (blank(row)) {
                m_host.write(SimFrame::build(0x84, {hi(r), lo(r), uint8_t(n)}));
            } else {
                uint32_t c = dotCounts(row);
                Bytes d = {hi(r), lo(r), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(n)};
                d.insert(d.end(), row.begin(), row.end());
                m_host.write(SimFrame::build(0x85, d));
            }
            r += n;
            if (r % 200 == 0) waitForWindow(r - 1);
        }
        ASSERT_TRUE(control(0xE3, {1}));
        ASSERT_TRUE(control(0xF3, {1}));
    }

    int pauses = 0;
    int questions = 0;

private:
    void waitForWindow(int lastRow) {
        // 55 55 D3 03, the window's last row, ready (1) or not (0), check, AA AA
        Bytes a = m_host.read(10, 2000);
        ASSERT_EQ(a.size(), 10u);
        ASSERT_EQ(a, SimFrame::build(0xD3, {hi(lastRow), lo(lastRow), a[6]}));
        ++pauses;
        while (a[6] != 1) {
            ++questions;
            m_host.write(SimFrame::build(0x86, {hi(lastRow), lo(lastRow), 1}));
            a = m_host.read(10, 2000);
            ASSERT_EQ(a.size(), 10u);
        }
    }
    RawHost& m_host;
};

struct PageCase {
    const char* what;
    TestPage page;
    int windows;  // pause answers the printer gives
};

std::vector<PageCase> pageCases() {
    return {
        {"three rows, two alike", makePage(3, 16, [](int r) { return r < 2 ? Bytes{0xF0, 0x0F} : Bytes{0x81, 0x18}; }), 0},
        {"blank runs between data, width 20",
         makePage(12, 20, [](int r) { return r < 5 || (r > 5 && r < 9) ? Bytes{} : Bytes{0xAA, 0x55, 0xFF}; }), 0},
        {"width 12: the last byte half used", makePage(5, 12, [](int r) { return Bytes{uint8_t(r), 0xFF}; }), 0},
        {"ends on a blank run", makePage(6, 8, [](int r) { return r < 2 ? Bytes{0x3C} : Bytes{}; }), 0},
        {"400 identical rows: two full windows", makePage(400, 24, [](int) { return Bytes{0x01, 0x80, 0xFF}; }), 2},
        {"450 rows across windows, blank top, stripes, 384 dots wide",
         makePage(450, 384,
                  [](int r) {
                      if (r < 210) return Bytes{};
                      Bytes b(48, 0);
                      b[(r / 7) % 48] = 0xFF;  // runs of 7 alike
                      b[47] = uint8_t(r);
                      return b;
                  }),
         2},
        {"a blank run ends the first window", makePage(201, 16, [](int r) { return r == 200 ? Bytes{0x80} : Bytes{}; }),
         1},
    };
}

class SimPages : public ::testing::Test {
protected:
    void SetUp() override {
        m_sim = std::make_unique<PrinterSim>(*SimProfile::find("K40"));
        ASSERT_TRUE(m_sim->start());
        m_host = std::make_unique<RawHost>(m_sim->slavePath());
    }
    std::unique_ptr<PrinterSim> m_sim;
    std::unique_ptr<RawHost> m_host;
};

TEST_F(SimPages, RebuiltPageEqualsThePageSent) {
    size_t n = 0;
    for (const auto& c : pageCases()) {
        SCOPED_TRACE(c.what);
        PageSender sender(*m_host);
        sender.send(c.page);
        ASSERT_TRUE(m_sim->waitForPages(++n, 2000));
        const SimPage got = m_sim->pages().back();
        EXPECT_EQ(got.rows, c.page.rows);
        EXPECT_EQ(got.bytesPerRow, c.page.bytesPerRow());
        EXPECT_EQ(got.data, c.page.data);
        EXPECT_EQ(sender.pauses, c.windows);
        EXPECT_EQ(sender.questions, 0);
        EXPECT_TRUE(m_sim->problems().empty()) << m_sim->problems().front();
        EXPECT_TRUE(m_host->readQuiet(20).empty());  // nothing unasked
    }
}

// A printer not ready at a window end says so; the host asks, and the page still comes out whole.
TEST_F(SimPages, PauseRefusedThenAsked) {
    SimFault f;
    f.kind = SimFault::Kind::Refuse;
    f.command = 0x85;
    m_sim->inject(f);
    PageSender sender(*m_host);
    TestPage page = makePage(230, 16, [](int r) { return Bytes{uint8_t(r / 50 + 1)}; });
    sender.send(page);
    ASSERT_TRUE(m_sim->waitForPages(1, 2000));
    EXPECT_EQ(sender.pauses, 1);
    EXPECT_EQ(sender.questions, 1);
    EXPECT_EQ(m_sim->pages()[0].data, page.data);
    EXPECT_EQ(m_sim->frames(0x86).size(), 1u);
}

// Host faults in the row frames show up as problems of the page.
TEST_F(SimPages, HostFaultsAreReported) {
    struct Case {
        const char* what;
        std::vector<Bytes> frames;  // between page start and page end
        const char* problem;
    };
    const Case cases[] = {
        {"wrong dot counts", {SimFrame::build(0x85, {0, 0, 0, 0, 9, 1, 0xFF})}, "dot counts do not match"},
        {"a run across a window", {SimFrame::build(0x84, {0, 0, 190}), SimFrame::build(0x84, {0, 190, 20})}, "crosses a 200-row window"},
        {"rows beyond the page height",
         {SimFrame::build(0x13, {0, 2}), SimFrame::build(0x84, {0, 0, 3})}, "beyond the page height"},
        {"a row missing", {SimFrame::build(0x13, {0, 3}), SimFrame::build(0x84, {0, 0, 2})}, "1 rows never sent"},
        {"a row sent twice", {SimFrame::build(0x84, {0, 0, 2}), SimFrame::build(0x84, {0, 1, 1})}, "twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim->clearRecords();
        PageSender sender(*m_host);
        ASSERT_TRUE(sender.control(0x03, {1}));
        for (const auto& f : c.frames) {
            m_host->write(f);
            if (f[2] == 0x13) m_host->read(8, 2000);
        }
        ASSERT_TRUE(sender.control(0xE3, {1}));
        auto problems = m_sim->problems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

// The same page start or end again is the host asking again only where the answer to the first
// had not reached it in time: not out yet when the second came, or out later than a host waits.
// That one is answered and changes nothing. After an answer in time it is a second request: a
// second page start drops the open page, a second page end finds none open.
TEST_F(SimPages, PageCommandAgainIsAskedAgainOnlyAfterALateAnswer) {
    enum class First { NotOutYet, OutLate, InTime };
    struct Case {
        const char* what;
        uint8_t command;
        First first;
        const char* problem;  // after an answer in time
    } const cases[] = {
        {"page start, the answer not out yet", 0x03, First::NotOutYet, nullptr},
        {"page start, the answer out late", 0x03, First::OutLate, nullptr},
        {"page start, the answer in time", 0x03, First::InTime,
         "page start inside a page: the unfinished page is dropped"},
        {"page end, the answer not out yet", 0xE3, First::NotOutYet, nullptr},
        {"page end, the answer out late", 0xE3, First::OutLate, nullptr},
        {"page end, the answer in time", 0xE3, First::InTime, "page end outside a page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim->clearRecords();
        PageSender sender(*m_host);
        const Bytes twice = SimFrame::build(c.command, {1});
        const auto sendTwice = [&] {
            if (c.first != First::InTime) {
                SimFault late;
                late.kind = SimFault::Kind::Late;
                late.command = c.command;
                late.delayMs = c.first == First::NotOutYet ? 300 : 60;
                m_sim->inject(late);
            }
            m_host->write(twice);
            if (c.first == First::NotOutYet) {
                ASSERT_TRUE(m_host->read(8, 30).empty());
            } else {
                ASSERT_EQ(m_host->read(8, 2000).size(), 8u);
                m_host->readQuiet(20);  // a host's wait for more
            }
            m_host->write(twice);
            const size_t answers = c.first == First::NotOutYet ? 16 : 8;  // both answers, or the second
            ASSERT_EQ(m_host->read(answers, 2000).size(), answers);
        };
        if (c.command == 0x03) sendTwice();
        if (HasFatalFailure()) return;
        if (c.command == 0xE3) {
            ASSERT_TRUE(sender.control(0x03, {1}));
            ASSERT_TRUE(sender.control(0x13, {0, 1}));
        }
        m_host->write(SimFrame::build(0x84, {0, 0, 1}));
        if (c.command == 0xE3) sendTwice();
        if (HasFatalFailure()) return;
        if (c.command == 0x03) {
            ASSERT_TRUE(sender.control(0xE3, {1}));
        }

        const auto frames = m_sim->frames();
        const auto second = std::find_if(frames.begin() + 1, frames.end(), [&](const SimFrame& f) { return f.repeat; });
        ASSERT_NE(second, frames.end());
        const SimFrame& first = second[-1];
        EXPECT_EQ(second->command, c.command);
        EXPECT_LE(first.sinceMs, first.atMs);
        EXPECT_GE(first.answeredMs, first.atMs);
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const SimFrame& f) { return f.repeat; }), 1);
        // A loaded machine may make any answer late; the printer's record says which it was.
        const bool inTime = c.first == First::InTime && first.answeredInTime();
        EXPECT_EQ(second->askedAgain, !inTime);
        if (c.first != First::InTime) {
            EXPECT_FALSE(first.answeredInTime());
        }
        const auto problems = m_sim->problems();
        if (inTime) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0], c.problem);
        } else {
            EXPECT_TRUE(problems.empty()) << problems.front();
            EXPECT_EQ(m_sim->pages().size(), 1u);
        }
    }
}

TEST(SimPageFiles, PbmAndPngHoldTheDots) {
    SimPage page;
    page.rows = 3;
    page.bytesPerRow = 2;
    page.data = {0x80, 0x01, 0x00, 0x00, 0xFF, 0xFE};
    EXPECT_TRUE(page.dot(0, 0));
    EXPECT_TRUE(page.dot(15, 0));
    EXPECT_FALSE(page.dot(15, 2));
    EXPECT_FALSE(page.dot(16, 0));  // outside
    auto dir = std::filesystem::temp_directory_path() / ("qvsim-page-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    ASSERT_TRUE(page.writePbm((dir / "p.pbm").string()));
    std::ifstream in(dir / "p.pbm", std::ios::binary);
    std::string pbm((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(pbm, std::string("P4\n16 3\n") + std::string(page.data.begin(), page.data.end()));

    ASSERT_TRUE(page.writePng((dir / "p.png").string()));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir / "p.png").c_str()));
    img.format = PNG_FORMAT_GRAY;
    ASSERT_EQ(img.width, 16u);
    ASSERT_EQ(img.height, 3u);
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, grey.data(), 0, nullptr));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(grey[size_t(y) * 16 + x], page.dot(x, y) ? 0 : 255) << x << "," << y;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qvsim::test
