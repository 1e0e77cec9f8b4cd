// The simulated printer over a real pseudo-terminal: exact answers to the identification and
// status requests, the cutting of the byte stream into frames, and every injected fault.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tools/qvPrinterSim/PrinterSim.h"
#include "tools/qvPrinterSim/SimAnswerCodes.h"
#include "tools/qvPrinterSim/tests/RawHost.h"

namespace qvsim::test {
namespace {

// The request frames, spelled out byte by byte (command, length, data, XOR check, tail).
const Bytes kConnect = hex("03 55 55 C1 01 01 C1 AA AA");  // with the wake-up byte in front
const Bytes kConnectFrame = hex("55 55 C1 01 01 C1 AA AA");
const Bytes kPageStart = hex("55 55 03 01 01 03 AA AA");
const Bytes kStatus = hex("55 55 DC 01 01 DC AA AA");
Bytes basicInfo(uint8_t type) { return {0x55, 0x55, 0x40, 0x01, type, uint8_t(0x41 ^ type), 0xAA, 0xAA}; }

const Bytes kConnectAnswer = hex("55 55 C2 01 01 C2 AA AA");  // protocol generation 1
const Bytes kPageStartAnswer = hex("55 55 04 01 01 04 AA AA");

class SimOnPty : public ::testing::Test {
protected:
    void startAs(const std::string& model, const std::function<void(SimProfile&)>& change = {}) {
        auto p = SimProfile::find(model);
        ASSERT_TRUE(p);
        if (change) change(*p);
        m_sim = std::make_unique<PrinterSim>(*p);
        ASSERT_TRUE(m_sim->start());
        m_host = std::make_unique<RawHost>(m_sim->slavePath());
    }
    void SetUp() override { startAs("K6T"); }  // the generic printer

    std::unique_ptr<PrinterSim> m_sim;
    std::unique_ptr<RawHost> m_host;
};

TEST_F(SimOnPty, ConnectAnswersTheProtocolGeneration) {
    EXPECT_EQ(m_host->exchange(kConnect, kConnectAnswer.size()), kConnectAnswer);
    EXPECT_EQ(m_sim->strayBytes(), hex("03"));  // the wake-up byte is not part of a frame
    auto frames = m_sim->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 0xC1);
    EXPECT_EQ(frames[0].data, hex("01"));
    EXPECT_EQ(frames[0].raw, kConnectFrame);
}

struct InfoCase {
    const char* model;
    uint8_t type;
    const char* answer;
    const char* why;
};

// Check bytes worked out by hand: XOR of command, length and data.
const InfoCase kInfoCases[] = {
    {"K6T", 1, "55 55 41 01 03 43 AA AA", "density 3"},
    {"K6T", 2, "55 55 42 01 02 41 AA AA", "speed 2"},
    {"K40", 8, "55 55 48 01 03 4A AA AA", "device type 3 (K40), no sub-type"},
    {"R7T", 8, "55 55 48 02 04 01 4F AA AA", "device type 4, sub-type 1 (R7T)"},
    {"V9", 8, "55 55 48 02 01 01 4A AA AA", "device type 1, sub-type 1 (V9)"},
    {"K6T", 9, "55 55 49 02 04 01 4E AA AA", "firmware 4.01"},
    {"K6T", 10, "55 55 4A 01 50 1B AA AA", "power 80"},
    {"K6T", 11, "55 55 4B 04 12 34 56 78 47 AA AA", "four serial bytes before firmware 5"},
    {"K6T", 12, "55 55 4C 02 01 05 4A AA AA", "hardware 1.05"},
    {"K6T", 13, "55 55 4D 06 00 1A 2B 3C 4D 5E 55 AA AA", "MAC address"},
    {"K6T", 4, "55 55 00 01 40 41 AA AA", "type 4 is not supported"},
    {"K6T", 0x20, "55 55 00 01 40 41 AA AA", "unknown type"},
};

TEST_F(SimOnPty, BasicInformationQueries) {
    for (const auto& c : kInfoCases) {
        SCOPED_TRACE(std::string(c.model) + " type " + std::to_string(c.type) + ": " + c.why);
        startAs(c.model);
        Bytes want = hex(c.answer);
        EXPECT_EQ(m_host->exchange(basicInfo(c.type), want.size()), want);
    }
}

TEST_F(SimOnPty, SerialNumberGrowsToFiveBytesWithFirmware5) {
    startAs("K40", [](SimProfile& p) { p.firmware[0] = 5, p.firmware[1] = 0; });
    Bytes want = hex("55 55 4B 05 12 34 56 78 9A DC AA AA");
    EXPECT_EQ(m_host->exchange(basicInfo(11), want.size()), want);
}

// The host reads the cover state at byte 12 and the power at byte 13 of the status answer, and
// the RFID capability at byte 12 of the probe answer.
TEST_F(SimOnPty, StatusAndRfidProbe) {
    m_sim->updateProfile([](SimProfile& p) { p.capStatus = 1; });
    Bytes status = hex("55 55 DD 0A 00 00 00 00 00 00 00 00 01 50 86 AA AA");
    EXPECT_EQ(m_host->exchange(kStatus, status.size()), status);
    EXPECT_EQ(status[12], 1);
    EXPECT_EQ(status[13], 80);

    Bytes noRfid = hex("55 55 DE 0A 00 00 00 00 00 00 00 00 00 00 D4 AA AA");
    EXPECT_EQ(m_host->exchange(hex("55 55 DC 01 03 DE AA AA"), noRfid.size()), noRfid);
    m_sim->updateProfile([](SimProfile& p) { p.rfid = true; });
    Bytes rfid = hex("55 55 DE 0A 00 00 00 00 00 00 00 00 01 00 D5 AA AA");
    EXPECT_EQ(m_host->exchange(hex("55 55 DC 01 03 DE AA AA"), rfid.size()), rfid);

    Bytes noSupport = hex("55 55 00 01 DC DD AA AA");
    EXPECT_EQ(m_host->exchange(hex("55 55 DC 01 04 D9 AA AA"), noSupport.size()), noSupport);
}

TEST_F(SimOnPty, UnknownCommandGetsTheNoSupportFrame) {
    Bytes want = hex("55 55 00 01 7E 7F AA AA");
    EXPECT_EQ(m_host->exchange(hex("55 55 7E 01 00 7F AA AA"), want.size()), want);
}

// The no-support frame's data byte is open: the command's code, 0, or one of the two per command
// (the same all run long), as the profile says; the fault without a byte of its own follows it.
TEST_F(SimOnPty, NoSupportFrameCarriesItsProfilesByte) {
    using Way = SimProfile::NoSupportData;
    const struct {
        Way way;
        const char* unknown;  // the answer to 55 55 7E 01 00 7F AA AA
        const char* fault;    // the no-support fault on the connect frame
    } ways[] = {
        {Way::Command, "55 55 00 01 7E 7F AA AA", "55 55 00 01 C1 C0 AA AA"},
        {Way::Zero, "55 55 00 01 00 01 AA AA", "55 55 00 01 00 01 AA AA"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(static_cast<int>(w.way));
        startAs("K6T", [&](SimProfile& p) { p.noSupportData = w.way; });
        Bytes want = hex(w.unknown);
        EXPECT_EQ(m_host->exchange(hex("55 55 7E 01 00 7F AA AA"), want.size()), want);
        SimFault f;
        f.kind = SimFault::Kind::NoSupport;
        f.command = 0xC1;
        m_sim->inject(f);
        want = hex(w.fault);
        EXPECT_EQ(m_host->exchange(kConnect, want.size()), want);
    }
    SimProfile mixed = *SimProfile::find("K6T");
    mixed.noSupportData = Way::Mixed;
    int zeros = 0, own = 0;
    for (int c = 0x60; c < 0x80; ++c) {
        const uint8_t b = noSupportByte(mixed, static_cast<uint8_t>(c));
        EXPECT_TRUE(b == 0 || b == c) << c;
        EXPECT_EQ(noSupportByte(mixed, static_cast<uint8_t>(c)), b) << "a stable draw";
        (b == 0 ? zeros : own) += 1;
    }
    EXPECT_GT(zeros, 0);
    EXPECT_GT(own, 0);
    EXPECT_TRUE(setNoSupportData(mixed, "zero"));
    EXPECT_EQ(mixed.noSupportData, Way::Zero);
    EXPECT_FALSE(setNoSupportData(mixed, "none"));
    EXPECT_EQ(mixed.noSupportData, Way::Zero);
}

// A frame longer than 255 data bytes carries a two-byte length.
TEST_F(SimOnPty, LongFrameWithTwoLengthBytes) {
    Bytes data(300, 0x11);
    Bytes frame = SimFrame::build(0x7E, data);
    ASSERT_EQ(frame[3], 0x01);
    ASSERT_EQ(frame[4], 0x2C);
    Bytes want = hex("55 55 00 01 7E 7F AA AA");
    EXPECT_EQ(m_host->exchange(frame, want.size()), want);
    auto frames = m_sim->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, data);
    EXPECT_TRUE(m_sim->strayBytes().empty());
}

TEST_F(SimOnPty, ManyFramesInOneWriteAreAnsweredInOrder) {
    Bytes all = kConnect;
    for (const Bytes& f : {basicInfo(8), kStatus, kPageStart}) all.insert(all.end(), f.begin(), f.end());
    Bytes want = kConnectAnswer;
    for (const char* a : {"55 55 48 01 01 48 AA AA", "55 55 DD 0A 00 00 00 00 00 00 00 00 00 50 87 AA AA"}) {
        Bytes b = hex(a);
        want.insert(want.end(), b.begin(), b.end());
    }
    want.insert(want.end(), kPageStartAnswer.begin(), kPageStartAnswer.end());
    EXPECT_EQ(m_host->exchange(all, want.size()), want);
    EXPECT_EQ(m_sim->frames().size(), 4u);
}

TEST_F(SimOnPty, FrameSplitAcrossWrites) {
    for (size_t cut : {1u, 2u, 3u, 4u, 7u}) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        m_host->write(Bytes(kConnectFrame.begin(), kConnectFrame.begin() + cut));
        EXPECT_TRUE(m_host->readQuiet(30).empty());
        EXPECT_EQ(m_host->exchange(Bytes(kConnectFrame.begin() + cut, kConnectFrame.end()), kConnectAnswer.size()),
                  kConnectAnswer);
    }
    EXPECT_EQ(m_sim->frames().size(), 5u);
    EXPECT_TRUE(m_sim->strayBytes().empty());
}

struct StrayCase {
    const char* what;
    const char* sent;
    size_t answers;
    const char* stray;
};

const StrayCase kStrayCases[] = {
    {"noise before a frame", "00 AA 12 55 55 C1 01 01 C1 AA AA", 1, "00 AA 12"},
    {"a lone 55 before a head", "55 55 55 C1 01 01 C1 AA AA", 1, "55"},
    {"a tail without a head between frames", "55 55 C1 01 01 C1 AA AA AA AA 55 55 C1 01 01 C1 AA AA", 2, "AA AA"},
    {"a false head that looks like a long frame", "55 55 85 40 55 55 C1 01 01 C1 AA AA", 1, "55 55 85 40"},
    {"a wrong check byte: dropped, not answered", "55 55 C1 01 01 00 AA AA 55 55 C1 01 01 C1 AA AA", 1, ""},
};

TEST_F(SimOnPty, StrayBytesAroundFrames) {
    for (const auto& c : kStrayCases) {
        SCOPED_TRACE(c.what);
        startAs("K40");
        Bytes want;
        for (size_t i = 0; i < c.answers; ++i) want.insert(want.end(), kConnectAnswer.begin(), kConnectAnswer.end());
        EXPECT_EQ(m_host->exchange(hex(c.sent), want.size()), want);
        EXPECT_EQ(m_sim->strayBytes(), hex(c.stray));
    }
    EXPECT_EQ(m_sim->badFrames(), 1u);
}

// An unfinished frame that is never completed is given up after a quiet time, so the next
// frames are heard.
TEST_F(SimOnPty, UnfinishedFrameIsGivenUp) {
    m_host->write(hex("55 55 85 40 00"));
    EXPECT_TRUE(m_host->readQuiet(450).empty());
    EXPECT_EQ(m_host->exchange(kConnectFrame, kConnectAnswer.size()), kConnectAnswer);
    EXPECT_EQ(m_sim->strayBytes(), hex("55 55 85 40 00"));
}

struct FaultCase {
    const char* what;
    SimFault fault;
    Bytes request;
    const char* answer;  // what the host receives for the request
};

SimFault fault(SimFault::Kind k, std::optional<uint8_t> cmd = std::nullopt, int times = 1) {
    SimFault f;
    f.kind = k;
    f.command = cmd;
    f.times = times;
    return f;
}

TEST_F(SimOnPty, FaultsReplaceTheAnswer) {
    SimFault error = fault(SimFault::Kind::Error);
    error.status = 3;  // low voltage
    SimFault stale = fault(SimFault::Kind::Stale);
    stale.bytes = hex("55 55 DB 01 02 D8 AA AA");
    SimFault replace = fault(SimFault::Kind::Replace);
    replace.bytes = hex("55 55 C2 01 07 C4 AA AA");
    SimFault noSupportZero = fault(SimFault::Kind::NoSupport);
    noSupportZero.bytes = {0x00};
    const FaultCase cases[] = {
        {"error frame", error, kConnect, "55 55 DB 01 03 D9 AA AA"},
        {"no-support frame", fault(SimFault::Kind::NoSupport), kConnect, "55 55 00 01 C1 C0 AA AA"},
        {"no-support frame carrying 0", noSupportZero, kConnect, "55 55 00 01 00 01 AA AA"},
        {"refused connect: status 0", fault(SimFault::Kind::Refuse), kConnect, "55 55 C2 01 00 C3 AA AA"},
        {"refused page start: status 0", fault(SimFault::Kind::Refuse), kPageStart, "55 55 04 01 00 05 AA AA"},
        {"a query has no refusal: normal answer", fault(SimFault::Kind::Refuse), basicInfo(8),
         "55 55 48 01 01 48 AA AA"},
        {"stale bytes before the answer", stale, kConnect, "55 55 DB 01 02 D8 AA AA 55 55 C2 01 01 C2 AA AA"},
        {"stale default: an old page-start answer", fault(SimFault::Kind::Stale), kConnect,
         "55 55 04 01 01 04 AA AA 55 55 C2 01 01 C2 AA AA"},
        {"bytes in place of the answer", replace, kConnect, "55 55 C2 01 07 C4 AA AA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim->inject(c.fault);
        Bytes want = hex(c.answer);
        EXPECT_EQ(m_host->exchange(c.request, want.size()), want);
        // The fault is used up: the same request is answered normally again.
        m_host->write(c.request);
        EXPECT_FALSE(m_host->read(8, 2000).empty());
        m_host->readQuiet(20);
    }
}

// A fault waits for a request of its command and counts down its times.
TEST_F(SimOnPty, FaultMatchesItsCommandForItsTimes) {
    SimFault f = fault(SimFault::Kind::Error, 0x40, 2);
    f.status = 2;
    m_sim->inject(f);
    const Bytes err = hex("55 55 DB 01 02 D8 AA AA");
    EXPECT_EQ(m_host->exchange(kConnect, 8), kConnectAnswer);
    EXPECT_EQ(m_host->exchange(basicInfo(8), 8), err);
    EXPECT_EQ(m_host->exchange(basicInfo(9), 8), err);
    EXPECT_EQ(m_host->exchange(basicInfo(8), 8), hex("55 55 48 01 01 48 AA AA"));
}

TEST_F(SimOnPty, SilenceForSomeRequests) {
    m_sim->inject(fault(SimFault::Kind::Silence, std::nullopt, 2));
    for (int i = 0; i < 2; ++i) {
        m_host->write(kConnect);
        EXPECT_TRUE(m_host->readQuiet(100).empty());
    }
    EXPECT_EQ(m_host->exchange(kConnect, 8), kConnectAnswer);
    EXPECT_EQ(m_sim->frames(0xC1).size(), 3u);
}

TEST_F(SimOnPty, LateAnswerComesAfterTheHostGaveUp) {
    SimFault late = fault(SimFault::Kind::Late);
    late.delayMs = 250;
    m_sim->inject(late);
    m_host->write(kConnect);
    EXPECT_TRUE(m_host->read(8, 60).empty());
    // The next request is answered after the late one, in order.
    m_host->write(kPageStart);
    Bytes want = kConnectAnswer;
    want.insert(want.end(), kPageStartAnswer.begin(), kPageStartAnswer.end());
    EXPECT_EQ(m_host->read(want.size(), 2000), want);
}

// While the simulator is held up (here by an answer it gives late) what the host writes waits
// in the line; the simulator is quiet only once it has read and taken it in.
TEST_F(SimOnPty, QuietOnceEverythingWrittenIsTakenIn) {
    SimFault late = fault(SimFault::Kind::Late);
    late.delayMs = 300;
    m_sim->inject(late);
    m_host->write(kConnect);
    // Looked at, not waited for: the simulator tells of the frame only after its late answer.
    for (int i = 0; i < 2000 && m_sim->frames().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_host->write(kPageStart);
    ASSERT_TRUE(m_sim->waitQuiet(5000));
    EXPECT_EQ(m_sim->frames().size(), 2u);
}

// The two pieces of a split answer are the given pause apart: the host has the whole answer no
// sooner than that after its request. How its reads cut the answer depends on when they run; the
// two writes and their times are the simulator's own record.
TEST_F(SimOnPty, SplitAnswerComesInTwoWrites) {
    SimFault split = fault(SimFault::Kind::Split);
    split.delayMs = 150;
    m_sim->inject(split);
    const auto asked = std::chrono::steady_clock::now();
    m_host->write(kConnect);
    EXPECT_EQ(m_host->read(8, 2000), kConnectAnswer);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(150));
    EXPECT_EQ(m_sim->answers(), (std::vector<Bytes>{hex("55 55 C2 01"), hex("01 C2 AA AA")}));
    const auto times = m_sim->answerTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 150u);
}

// The R7T reports each copy of a page after its page end. The host asking again for the page end
// (its answer late) is answered but prints nothing: the reports go on, once.
TEST_F(SimOnPty, R7TPageEndAskedAgainPrintsNothingMore) {
    startAs("R7T", [](SimProfile& p) { p.reportPaceMs = 60; });
    const auto frame = [](uint8_t command, const Bytes& data) { return SimFrame::build(command, data); };
    for (const Bytes& f : {frame(0x03, {1}), frame(0x15, {0, 2}), frame(0x13, {0, 0, 0, 8})})
        ASSERT_EQ(m_host->exchange(f, 8).size(), 8u);
    const auto reports = [](const Bytes& b) {
        std::vector<int> numbers;
        for (size_t i = 0; i + 5 < b.size(); ++i)
            if (b[i] == 0x55 && b[i + 1] == 0x55 && b[i + 2] == 0xE0) numbers.push_back(b[i + 4] << 8 | b[i + 5]);
        return numbers;
    };
    SimFault late = fault(SimFault::Kind::Late);
    late.command = 0xE3;
    late.delayMs = 200;
    m_sim->inject(late);
    m_host->write(frame(0xE3, {1}));
    ASSERT_TRUE(m_host->read(8, 40).empty());
    m_host->write(frame(0xE3, {1}));
    Bytes got = m_host->read(16, 2000);
    ASSERT_EQ(got.size(), 16u);
    const Bytes rest = m_host->readQuiet(400);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(reports(got), (std::vector<int>{1, 2}));
    const auto ends = m_sim->frames(0xE3);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[1].askedAgain);
    EXPECT_TRUE(m_sim->problems().empty()) << m_sim->problems().front();
}

TEST_F(SimOnPty, UnsolicitedBytesWaitInThePort) {
    m_sim->sendUnsolicited(hex("55 55 DB 01 01 DB AA AA"));
    EXPECT_EQ(m_host->exchange(kConnect, 16), hex("55 55 DB 01 01 DB AA AA 55 55 C2 01 01 C2 AA AA"));
}

TEST(SimFaultText, Parse) {
    struct Case {
        const char* text;
        bool ok;
        SimFault::Kind kind;
        int command;  // -1: any
        int times;
        int arg;      // status or delay
        const char* bytes;
    };
    const Case cases[] = {
        {"silence", true, SimFault::Kind::Silence, -1, 1, 0, ""},
        {"error:0x03:2:3", true, SimFault::Kind::Error, 0x03, 2, 3, ""},
        {"nosupport:c1", true, SimFault::Kind::NoSupport, 0xC1, 1, 0, ""},
        {"nosupport:15:2:0", true, SimFault::Kind::NoSupport, 0x15, 2, 0, "00"},
        {"nosupport:15:1:100", false, {}, 0, 0, 0, ""},
        {"late:any:1:300", true, SimFault::Kind::Late, -1, 1, 300, ""},
        {"split:40:3:20", true, SimFault::Kind::Split, 0x40, 3, 20, ""},
        {"stale:any:1:55AA", true, SimFault::Kind::Stale, -1, 1, 0, "55 AA"},
        {"refuse:03", true, SimFault::Kind::Refuse, 0x03, 1, 0, ""},
        {"pagestatus:7:3", true, SimFault::Kind::PageStatus, -1, 3, 7, ""},
        {"statuslength:6", true, SimFault::Kind::StatusLength, -1, 1, 6, ""},
        {"counter-jump:2", true, SimFault::Kind::CounterJump, -1, 1, 2, ""},
        {"notready:40", true, SimFault::Kind::NotReady, -1, 40, 0, ""},
        {"counter-stuck", true, SimFault::Kind::CounterStuck, -1, 1, 0, ""},
        {"resend:200:3", true, SimFault::Kind::Resend, -1, 3, 0, ""},
        {"pagestatus:256", false, {}, 0, 0, 0, ""},
        {"notready", false, {}, 0, 0, 0, ""},
        {"counter-stuck:1", false, {}, 0, 0, 0, ""},
        {"resend:70000", false, {}, 0, 0, 0, ""},
        {"answer:21:5:5555220102", true, SimFault::Kind::Replace, 0x21, 5, 0, "55 55 22 01 02"},
        {"boom", false, {}, 0, 0, 0, ""},
        {"error:0x100", false, {}, 0, 0, 0, ""},
        {"error:03:0", false, {}, 0, 0, 0, ""},
        {"error:03:1:256", false, {}, 0, 0, 0, ""},
        {"late:any:1:-5", false, {}, 0, 0, 0, ""},
        {"stale:any:1:5", false, {}, 0, 0, 0, ""},
        {"silence:any:1:9", false, {}, 0, 0, 0, ""},
        {"error:1:1:1:1", false, {}, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto f = SimFault::parse(c.text);
        ASSERT_EQ(f.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(f->command ? int(*f->command) : -1, c.command);
        EXPECT_EQ(f->times, c.times);
        const bool statusArg = c.kind == SimFault::Kind::Error || c.kind == SimFault::Kind::PageStatus ||
                               c.kind == SimFault::Kind::StatusLength || c.kind == SimFault::Kind::CounterJump;
        EXPECT_EQ(statusArg ? int(f->status) : int(f->delayMs), c.arg);
        EXPECT_EQ(f->bytes, hex(c.bytes));
    }
}

}  // namespace
}  // namespace qvsim::test
