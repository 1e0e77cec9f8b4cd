#pragma once
// A printer object connected over a real pseudo-terminal to the simulator, the ground the
// generations' benches stand on. Protocol waits run at the bench's time scale and the port
// time-outs shrink with them; the console lines of a test are kept for consoleHas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"
#include "tools/qvPrinterSim/SettledSim.h"
#include "tools/qvPrinterSim/SimAnswerCodes.h"

// A page in memory of malloc, as the SDK hands it to drawImage (the printer frees it).
inline unsigned char* mallocCopy(const std::vector<uint8_t>& b) {
    auto* d = static_cast<unsigned char*>(std::malloc(b.empty() ? 1 : b.size()));
    if (!b.empty()) std::memcpy(d, b.data(), b.size());
    return d;
}

// Handle: the class p points to.
template <class Handle>
class SimPtyBench : public ::testing::Test {
public:
    // The simulator on port com; protocol waits at timeScale; the port map file named mapPrefix
    // and the process id; resetFlags (may be null) clears the process-wide printer flags before
    // and after each test.
    SimPtyBench(int com, double timeScale, const char* mapPrefix, void (*resetFlags)() = nullptr)
        : m_com(com), m_timeScale(timeScale), m_mapPrefix(mapPrefix), m_resetFlags(resetFlags) {}

    void SetUp() override {
        platform::Clock::setTimeScale(m_timeScale);
        if (m_resetFlags) m_resetFlags();
        m_map = std::filesystem::temp_directory_path() / (m_mapPrefix + std::to_string(getpid()));
        setenv("QV_PORT_MAP", m_map.c_str(), 1);
        m_previousSink = platform::Console::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lk(m_consoleLock);
            m_console.push_back(line);
        });
    }
    void TearDown() override {
        if (p) p->closePrinterConnect();
        p.reset();
        if (sim) sim->stop();
        platform::Console::setSink(m_previousSink);
        unsetenv("QV_PORT_MAP");
        std::filesystem::remove(m_map);
        if (m_resetFlags) m_resetFlags();
        platform::Clock::setTimeScale(1.0);
    }

    // Starts the simulator as profile (changed by `change`) and connects a fresh printer object
    // of class T, with the error record cleared before and after and the simulator's records
    // cleared.
    template <class T = Handle>
    void startSim(qvsim::SimProfile profile, const std::function<void(qvsim::SimProfile&)>& change) {
        if (p) p->closePrinterConnect();
        p.reset();
        if (sim) sim->stop();
        // The way the program was asked to answer the open codes; a test's change may set its own.
        answerAsAsked(profile);
        if (HasFatalFailure()) return;
        expectMixedShowsMore(profile);
        if (change) change(profile);
        sim = std::make_unique<qvsim::SettledSim>(profile);
        ASSERT_TRUE(sim->start(m_com, m_map.string()));
        p = std::make_unique<T>();
        resetRecord();
        ASSERT_TRUE(p->connectPrinter("", m_com));
        resetRecord();
        sim->clearRecords();
    }
    // How the simulated printers of this run answer the codes the protocol leaves open: the
    // program's argument --answer-codes=WAY[:SEED] (its registration's way), else as today.
    static std::string answerCodesWay() {
        static const std::string way = [] {
            const std::string flag = "--answer-codes=";
            for (const std::string& a : ::testing::internal::GetArgvs())
                if (a.rfind(flag, 0) == 0) return a.substr(flag.size());
            return std::string();
        }();
        return way;
    }
    // Puts a profile on this run's way (answerCodesWay); every simulator a test starts, also one
    // it builds itself, answers so.
    static void answerAsAsked(qvsim::SimProfile& profile) {
        if (!answerCodesWay().empty()) {
            ASSERT_TRUE(qvsim::setAnswerCodes(profile, answerCodesWay())) << answerCodesWay();
        }
    }
    // A mixed way (mixed:SEED) shows the printer's print road answered as neither the echo way
    // nor today's does: some command in a code that is neither its echo nor today's (where one can
    // answer so), some not in its echo, some not in today's. A seed that repeats a way there
    // fails every test of its run.
    static void expectMixedShowsMore(const qvsim::SimProfile& profile) {
        using Way = qvsim::SimProfile::AnswerCodes;
        if (profile.answerCodes != Way::Mixed) return;
        // Print start (both forms), page start, blank top, page size (both forms), copies, job
        // counts, EPC, page end, page status and counter, print end.
        const std::pair<uint8_t, qvsim::Bytes> road[] = {
            {0x01, {0x01}}, {0x01, {0x00, 0x01}}, {0x03, {0x01}}, {0x1E, {0x00, 0x00}},
            {0x13, {0x00, 0x08}}, {0x13, {0x00, 0x08, 0x00, 0x08}}, {0x15, {0x00, 0x01}},
            {0x05, {0x00, 0x00, 0x00, 0x01}}, {0x70, {0x30, 0x00}}, {0xE3, {0x01}}, {0xA3, {0x01}}, {0xF3, {0x01}},
        };
        const auto codes = [&](Way way) {
            qvsim::SimProfile p = profile;
            p.answerCodes = way;
            qvsim::SimFirmware firmware(p);
            std::vector<int> out;
            for (const auto& [command, data] : road) {
                qvsim::SimFrame f;
                f.command = command;
                f.data = data;
                const auto reply = firmware.handle(f);
                out.push_back(reply && reply->answer.size() > 2 ? reply->answer[2] : -1);
            }
            return out;
        };
        const auto today = codes(Way::Today), echo = codes(Way::Echo), mixed = codes(Way::Mixed);
        bool third = false, canThird = false, notEcho = false, notToday = false;
        for (size_t i = 0; i < std::size(road); ++i) {
            if (today[i] == echo[i]) continue;  // a code the protocol names, or no answer
            for (uint8_t c : qvsim::mixedAnswerCodes(road[i].first))
                canThird = canThird || (c != today[i] && c != echo[i]);
            third = third || (mixed[i] != today[i] && mixed[i] != echo[i]);
            notEcho = notEcho || mixed[i] != echo[i];
            notToday = notToday || mixed[i] != today[i];
        }
        const std::string way = profile.model + " answering mixed:" + std::to_string(profile.answerSeed);
        EXPECT_TRUE(notEcho) << way << " repeats the echo way on the print road";
        EXPECT_TRUE(notToday) << way << " repeats today's answers on the print road";
        EXPECT_TRUE(third || !canThird) << way << " shows no code on the print road that neither the echo "
                                                   "nor today's gives";
    }
    // What every exported function does first.
    static void resetRecord() { LastError::set(true, 0, "no error!"); }
    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }
    size_t sent(uint8_t command) const { return sim->frames(command).size(); }
    // The frames the host sent, in order, each once: the host asking again for the frame right
    // before, whose answer had not reached it in time (SimFrame::askedAgain), is the machine's
    // speed, not the protocol's. The same frame again after an answer in time stays: the printer
    // carries it out twice.
    std::vector<qvsim::SimFrame> framesOnce() const {
        std::vector<qvsim::SimFrame> once;
        for (auto& f : sim->frames())
            if (!f.askedAgain) once.push_back(std::move(f));
        return once;
    }
    std::vector<qvsim::SimFrame> sentOnce(uint8_t command) const {
        std::vector<qvsim::SimFrame> once;
        for (auto& f : framesOnce())
            if (f.command == command) once.push_back(std::move(f));
        return once;
    }
    // The pause questions (0x86) the host asked, in order, each once: it asks while the printer's
    // word at a block's end is not there, and asks again while the answer is late.
    std::vector<std::vector<uint8_t>> pauseQuestions() const {
        std::vector<std::vector<uint8_t>> asked;
        for (const auto& f : sentOnce(0x86)) asked.push_back(f.data);
        return asked;
    }
    // The commands the host sent, each once (framesOnce), in order, without the rows (0x84,
    // 0x85), the pause questions (see pauseQuestions: how many there are is the machine's) and
    // the commands in leftOut. Each pause question must come while rows go out: right behind a
    // row or another question.
    std::vector<uint8_t> commandsBesideRows(const std::vector<uint8_t>& leftOut = {}) const {
        std::vector<uint8_t> commands;
        uint8_t before = 0;
        for (const auto& f : framesOnce()) {
            if (std::find(leftOut.begin(), leftOut.end(), f.command) != leftOut.end()) continue;
            if (f.command == 0x86) {
                EXPECT_TRUE(before == 0x84 || before == 0x85 || before == 0x86) << "a pause question outside the rows";
            } else if (f.command != 0x84 && f.command != 0x85) {
                commands.push_back(f.command);
            }
            before = f.command;
        }
        return commands;
    }
    // startPage, drawImage and commitJob as the SDK's commitJob export calls them.
    int printPage(const std::vector<uint8_t>& page, int rows, int width, int pageNumber, int copies) {
        resetRecord();
        EXPECT_TRUE(p->startPage());
        EXPECT_TRUE(p->drawImage(mallocCopy(page), rows, width));
        resetRecord();
        return p->commitJob(pageNumber, copies, "");
    }
    // Waits until the simulator has rebuilt count pages; each must be the page sent, row for
    // row, and the simulator must have met no broken frame on the way.
    void expectPages(const std::vector<uint8_t>& page, int rows, int width, size_t count) {
        ASSERT_TRUE(sim->waitForPages(count, 5000));
        const auto pages = sim->pages();
        ASSERT_EQ(pages.size(), count);
        for (const auto& got : pages) {
            EXPECT_EQ(got.rows, rows);
            EXPECT_EQ(got.bytesPerRow, (width + 7) / 8);
            EXPECT_TRUE(got.data == page);
        }
        const auto problems = sim->problems();
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    }
    // The pages and copy counters the object has counted since the last take.
    void takeLists(std::vector<int>& pages, std::vector<int>& copies) {
        std::vector<double> lengths;
        std::vector<std::string> epc;
        p->takeCompletedPages(pages, copies, lengths, epc);
    }
    // The commands the simulator received (each once, firmware blocks left out) that have no row
    // in the printer's book: each takes nothing but its echo. Commands in writtenOnly are sent
    // without waiting for an answer and need no row.
    std::vector<uint8_t> commandsWithoutRow(const std::vector<uint8_t>& writtenOnly = {}) const {
        std::vector<uint8_t> missing;
        for (const qvsim::SimFrame& f : sim->frames()) {
            if (f.block || p->answerBook().find(f.command, f.data.empty() ? -1 : f.data[0])) continue;
            if (std::find(writtenOnly.begin(), writtenOnly.end(), f.command) != writtenOnly.end()) continue;
            if (std::find(missing.begin(), missing.end(), f.command) == missing.end()) missing.push_back(f.command);
        }
        return missing;
    }
    // When a call of the host ran (platform::Clock::tickMs, the clock of the simulator's record).
    struct HostCall {
        uint64_t startMs = 0;
        uint64_t endMs = 0;
    };
    // Runs call (a call of the host on the printer) and notes when it ran in `when`.
    template <class Call>
    static auto timed(HostCall& when, Call&& call) {
        when.startMs = platform::Clock::tickMs();
        auto result = call();
        when.endMs = platform::Clock::tickMs();
        return result;
    }
    // Whether the printer's answer to a frame of command, from the from-th on, came too late for
    // a host that waited for it, which a busy machine can cause: the host gave up before the
    // answer could be read (the call had ended when the answer went out, by the simulator's
    // record, or none went out) and had waited the whole wait of an exchange before it gave up
    // (every read, each at least the shortest port wait). A host that gave up sooner did not
    // wait, however late the simulator was; an answer out before the call ended was there to be
    // read: either call's outcome is the host's own, and so is that of a call without a frame.
    bool answerLate(uint8_t command, const HostCall& call, size_t from = 0) const {
        const uint64_t wholeWait = uint64_t(cPrinter::kExchangeReads) * platform::Clock::portWaitMs(1);
        if (call.endMs - call.startMs < wholeWait) return false;
        const auto frames = sim->frames(command);
        // The wait counts from when the printer last saw its line empty before the frame came. A
        // host held up before it wrote its frame did not wait: the simulator, looking every few
        // milliseconds, saw the line empty until then. A simulator held up before it read the
        // frame leaves that time where it was, where the frame's arrival would be as late as its
        // answer. A frame that came before the simulator's first look counts from its arrival.
        return std::any_of(frames.begin() + static_cast<std::ptrdiff_t>(std::min(from, frames.size())), frames.end(),
                           [&](const qvsim::SimFrame& f) {
                               const uint64_t waited = (f.sinceMs != 0 ? f.sinceMs : f.atMs) + wholeWait;
                               return call.endMs >= waited &&
                                      (f.answeredMs == 0 || f.answeredMs >= std::min(call.endMs, waited));
                           });
    }
    bool consoleHas(const std::string& line) {
        std::lock_guard<std::mutex> lk(m_consoleLock);
        for (const auto& l : m_console)
            if (l == line + "\n") return true;
        return false;
    }

    // Its record read after a call waits for the simulator to take the call's frames in
    // (SettledSim); sim->now() reads it while the host is still writing.
    std::unique_ptr<qvsim::SettledSim> sim;
    std::unique_ptr<Handle> p;

private:
    const int m_com;
    const double m_timeScale;
    const std::string m_mapPrefix;
    void (*const m_resetFlags)();
    std::filesystem::path m_map;
    platform::Console::Sink m_previousSink;
    std::mutex m_consoleLock;
    std::vector<std::string> m_console;
};
