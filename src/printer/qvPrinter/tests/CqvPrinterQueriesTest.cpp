// The first-generation getters, status report and raw data against a printer with canned answers.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/tests/ScriptedPrinter.h"

using Bytes = std::vector<uint8_t>;
using Piece = ScriptedPrinter::Piece;

namespace {

// An answer frame: 55 55, command, length, data, XOR of command through data, AA AA.
Bytes frame(uint8_t command, const Bytes& data) {
    Bytes f = {0x55, 0x55, command, static_cast<uint8_t>(data.size())};
    uint8_t x = command ^ static_cast<uint8_t>(data.size());
    for (uint8_t b : data) {
        f.push_back(b);
        x ^= b;
    }
    for (uint8_t b : {x, uint8_t{0xAA}, uint8_t{0xAA}}) f.push_back(b);
    return f;
}

// Answers the handshake, the basic-information queries from a table (the answer code can be
// replaced per type) and the status query with a queue of data blocks.
struct CannedPrinter {
    std::map<uint8_t, Bytes> info;
    std::map<uint8_t, uint8_t> answerCode;  // type -> command byte of the answer, else 0x40 + type
    std::vector<Bytes> status;              // data of successive 0xDD answers (the last repeats)
    size_t statusAsked = 0;

    std::vector<Piece> answer(const Bytes& f) {
        switch (f[2]) {
            case 0xC1:
                return {{frame(0xC2, {1})}};
            case 0x40: {
                const uint8_t type = f[4];
                auto it = info.find(type);
                if (it == info.end()) return {};
                const auto code = answerCode.count(type) ? answerCode[type] : static_cast<uint8_t>(0x40 + type);
                return {{frame(code, it->second)}};
            }
            case 0xDC: {
                if (status.empty()) return {};
                const Bytes& d = status[std::min(statusAsked++, status.size() - 1)];
                return {{frame(0xDD, d)}};
            }
            default:
                return {};
        }
    }
};

class FirstGenQueries : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::setTimeScale(0.2);
        m_printer.setScript([this](const Bytes& f) {
            std::lock_guard<std::mutex> lk(m_lock);
            return m_canned.answer(f);
        });
    }
    void TearDown() override { platform::Clock::setTimeScale(1.0); }

    // A fresh printer object connected to the canned printer, and the record reset as an
    // export does.
    std::unique_ptr<CqvPrinter> connect(const CannedPrinter& canned) {
        {
            std::lock_guard<std::mutex> lk(m_lock);
            m_canned = canned;
        }
        auto p = std::make_unique<CqvPrinter>();
        LastError::set(true, 0, "no error!");
        EXPECT_TRUE(p->connectPrinter("", ScriptedPrinter::kPort));
        LastError::set(true, 0, "no error!");
        m_framesAfterConnect = m_printer.frameCount();
        return p;
    }
    // Frames of the given command received since the connect.
    size_t sent(uint8_t command, int infoType = -1) {
        size_t n = 0;
        const auto frames = m_printer.frames();
        for (size_t i = m_framesAfterConnect; i < frames.size(); ++i)
            if (frames[i][2] == command && (infoType < 0 || frames[i][4] == infoType)) ++n;
        return n;
    }
    size_t statusAsked() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_canned.statusAsked;
    }

    std::mutex m_lock;
    CannedPrinter m_canned;
    ScriptedPrinter m_printer;
    size_t m_framesAfterConnect = 0;
};

}  // namespace

// Each one-byte getter reads data byte 0 of its own answer.
TEST_F(FirstGenQueries, ByteGettersReadTheirAnswer) {
    struct Case {
        const char* name;
        uint8_t type;
        std::function<bool(CqvPrinter&, int*)> get;
    } const cases[] = {
        {"density", 1, [](CqvPrinter& p, int* v) { return p.getPrintDensity(v); }},
        {"speed", 2, [](CqvPrinter& p, int* v) { return p.getPrintSpeed(v); }},
        {"label type", 3, [](CqvPrinter& p, int* v) { return p.getPrintLabelType(v); }},
        {"language", 6, [](CqvPrinter& p, int* v) { return p.getPrinterLanguageType(v); }},
        {"power-off time", 7, [](CqvPrinter& p, int* v) { return p.getPrinterAutoShutDownTime(v); }},
        {"power", 10, [](CqvPrinter& p, int* v) { return p.getPower(v); }},
    };
    for (const auto& c : cases) {
        CannedPrinter canned;
        canned.info[9] = {4, 1};
        canned.info[c.type] = {static_cast<uint8_t>(200 + c.type)};  // read as unsigned
        auto p = connect(canned);
        int v = -1;
        EXPECT_TRUE(c.get(*p, &v)) << c.name;
        EXPECT_EQ(v, 200 + c.type) << c.name;
        EXPECT_EQ(sent(0x40, c.type), 1u) << c.name;
        EXPECT_EQ(LastError::code(), 0) << c.name;
    }
}

// An answer of another command to every try is no answer.
TEST_F(FirstGenQueries, AnswerOfAnotherCommand) {
    struct Case {
        const char* name;
        uint8_t type;
        std::function<bool(CqvPrinter&)> get;
        bool ok;
        const char* text;
    } const cases[] = {
        // Another command's answer is none: each getter ends as for silence (the density names
        // itself there), the speed and the language too, which once took any answer.
        {"density", 1, [](CqvPrinter& p) { int v; return p.getPrintDensity(&v); }, false, "error:get Density!"},
        {"label type", 3, [](CqvPrinter& p) { int v; return p.getPrintLabelType(&v); }, false, "timeout!"},
        {"power-off", 7, [](CqvPrinter& p) { int v; return p.getPrinterAutoShutDownTime(&v); }, false, "timeout!"},
        {"power", 10, [](CqvPrinter& p) { int v; return p.getPower(&v); }, false, "timeout!"},
        {"serial number", 11, [](CqvPrinter& p) { std::string s; return p.getPrinterSn(&s); }, false, "timeout!"},
        {"hardware", 12, [](CqvPrinter& p) { std::string s; return p.getPrinterHardwareVersion(&s); }, false,
         "timeout!"},
        {"mac", 13, [](CqvPrinter& p) { std::string s; return p.getMacAddress(&s); }, false, "timeout!"},
        {"speed", 2, [](CqvPrinter& p) { int v; return p.getPrintSpeed(&v); }, false, "timeout!"},
        {"language", 6, [](CqvPrinter& p) { int v; return p.getPrinterLanguageType(&v); }, false, "timeout!"},
    };
    for (const auto& c : cases) {
        CannedPrinter canned;
        canned.info[9] = {4, 1};
        canned.info[c.type] = {1, 2, 3, 4, 5, 6};
        canned.answerCode[c.type] = c.type == 2 ? 0x41 : 0x42;  // never the getter's own
        auto p = connect(canned);
        EXPECT_EQ(c.get(*p), c.ok) << c.name;
        EXPECT_EQ(LastError::success(), c.ok) << c.name;
        EXPECT_EQ(LastError::code(), c.ok ? 0 : -1) << c.name;
        EXPECT_EQ(LastError::text(), c.text) << c.name;
    }
}

TEST_F(FirstGenQueries, FirmwareGatesRefuseBeforeSending) {
    struct Case {
        const char* version;  // bytes of the version answer
        Bytes bytes;
        bool speed, mac, sn;
    } const cases[] = {
        {"4.00", {4, 0}, false, false, true},
        {"4.01", {4, 1}, true, true, true},
        {"1.50", {1, 50}, false, false, false},
        {"2.00", {2, 0}, false, false, true},
    };
    for (const auto& c : cases) {
        CannedPrinter canned;
        canned.info[9] = c.bytes;
        canned.info[2] = {3};
        canned.info[11] = {1, 2, 3, 4, 5};
        canned.info[13] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        auto p = connect(canned);
        int v = 0;
        std::string s;
        EXPECT_EQ(p->getPrintSpeed(&v), c.speed) << c.version;
        if (!c.speed) {
            EXPECT_EQ(LastError::text(), "softwareVersion v4.01   no support!") << c.version;
        }
        LastError::set(true, 0, "no error!");
        EXPECT_EQ(p->getMacAddress(&s), c.mac) << c.version;
        if (!c.mac) {
            EXPECT_EQ(LastError::text(), "softwareVersion v4.   no support!") << c.version;
        }
        LastError::set(true, 0, "no error!");
        EXPECT_EQ(p->getPrinterSn(&s), c.sn) << c.version;
        if (!c.sn) {
            EXPECT_EQ(LastError::text(), "softwareVersion v1.   no support!") << c.version;
        }
        // A refused getter sends nothing of its own.
        EXPECT_EQ(sent(0x40, 2), c.speed ? 1u : 0u) << c.version;
        EXPECT_EQ(sent(0x40, 13), c.mac ? 1u : 0u) << c.version;
        EXPECT_EQ(sent(0x40, 11), c.sn ? 1u : 0u) << c.version;
    }
}

TEST_F(FirstGenQueries, IdentityTextsAndTheirCaches) {
    struct Case {
        Bytes version;
        const char* sn;
    } const cases[] = {{{4, 1}, "0a0b0c0d"}, {{5, 0}, "0a0b0c0d0e"}};
    for (const auto& c : cases) {
        CannedPrinter canned;
        canned.info[9] = c.version;
        canned.info[11] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
        canned.info[12] = {1, 5};
        canned.info[13] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        auto p = connect(canned);
        std::string sn, hw, mac;
        ASSERT_TRUE(p->getPrinterSn(&sn));
        EXPECT_EQ(sn, c.sn);
        ASSERT_TRUE(p->getPrinterHardwareVersion(&hw));
        EXPECT_EQ(hw, "1.05");
        ASSERT_TRUE(p->getMacAddress(&mac));
        EXPECT_EQ(mac, "00:1a:2b:3c:4d:5e");
        // Serial number and hardware version come from the cache the second time.
        sn.clear();
        hw.clear();
        EXPECT_TRUE(p->getPrinterSn(&sn));
        EXPECT_TRUE(p->getPrinterHardwareVersion(&hw));
        EXPECT_EQ(sn, c.sn);
        EXPECT_EQ(hw, "1.05");
        EXPECT_EQ(sent(0x40, 11), 1u);
        EXPECT_EQ(sent(0x40, 12), 1u);
    }
}

// A failed query leaves its own record; the getter does not pretend success.
TEST_F(FirstGenQueries, SilentPrinterGivesTheQueryRecord) {
    CannedPrinter canned;  // answers nothing but the handshake
    auto p = connect(canned);
    platform::Clock::setTimeScale(0.05);  // sixty unanswered reads follow
    int v = 7;
    EXPECT_FALSE(p->getPrintLabelType(&v));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(LastError::code(), -1);
    EXPECT_EQ(LastError::text(), "timeout!");
    EXPECT_EQ(sent(0x40, 3), 5u);
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p->getPrintDensity(&v));
    EXPECT_EQ(LastError::text(), "error:get Density!");
}

TEST_F(FirstGenQueries, StatusReportAsksAgainForAZeroBattery) {
    // Data bytes 8 and 9 of the status answer are the cover status and the battery.
    Bytes zeroBattery(10, 0), charged(10, 0);
    zeroBattery[8] = 1;
    charged[8] = 0;
    charged[9] = 87;
    struct Case {
        std::vector<Bytes> answers;
        size_t asked;
        const char* json;
    } const cases[] = {
        {{charged}, 1, "{\n\t\"capStatus\" : 0,\n\t\"power\" : 87\n}\n"},
        {{zeroBattery, zeroBattery}, 2, "{\n\t\"capStatus\" : 1,\n\t\"power\" : 0\n}\n"},
        {{zeroBattery, charged}, 2, "{\n\t\"capStatus\" : 0,\n\t\"power\" : 87\n}\n"},
    };
    for (const auto& c : cases) {
        CannedPrinter canned;
        canned.status = c.answers;
        auto p = connect(canned);
        std::string json;
        ASSERT_TRUE(p->getPrinterHighLevelInfo(&json));
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(statusAsked(), c.asked);
        const auto frames = m_printer.frames();
        EXPECT_EQ(frames.back(), frame(0xDC, {1}));
    }
}

TEST_F(FirstGenQueries, FixedAnswersTouchNothing) {
    CqvPrinter p;  // not even connected
    LastError::set(true, 0, "kept");
    std::string json;
    EXPECT_TRUE(p.getDensityScope(&json));
    EXPECT_EQ(json, "{\n\t\"densityMax\" : 5,\n\t\"densityMin\" : 1\n}\n");
    EXPECT_TRUE(p.getSpeedScope(&json));
    EXPECT_EQ(json, "{\n\t\"speedMax\" : 5,\n\t\"speedMin\" : 1\n}\n");
    int mode = 0;
    EXPECT_TRUE(p.getPrintMode(&mode));
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(p.isSupportRfid());
    EXPECT_EQ(LastError::text(), "kept");
    // The status query needs a port.
    EXPECT_FALSE(p.getPrinterHighLevelInfo(&json));
    EXPECT_EQ(LastError::code(), 23);
}

TEST_F(FirstGenQueries, RawData) {
    auto p = connect(CannedPrinter{});
    // Nothing on the line: two reads, then 22.
    EXPECT_EQ(p->receiveData(), nullptr);
    EXPECT_EQ(LastError::code(), 22);
    EXPECT_EQ(LastError::text(), "error:receiveData!");

    // Bytes written go out unframed; bytes waiting come back followed by zeros.
    const unsigned char out[] = {0x10, 0x20, 0x30};
    const size_t before = m_printer.raw().size();
    EXPECT_TRUE(p->sendData(out, 3));
    EXPECT_TRUE(p->sendData(out, 0));
    m_printer.sendNow({1, 2, 3, 4, 5});
    unsigned char* got = p->receiveData();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got, got + 5), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(Bytes(got + 5, got + CqvPrinter::kRecvBufferSize), Bytes(CqvPrinter::kRecvBufferSize - 5, 0));
    const Bytes raw = m_printer.rawAtLeast(before + 3);
    EXPECT_EQ(Bytes(raw.begin() + static_cast<long>(before), raw.end()), (Bytes{0x10, 0x20, 0x30}));

    // A closed port is a port failure, never a crash.
    p->closePrinterConnect();
    EXPECT_EQ(p->receiveData(), nullptr);
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_EQ(LastError::text(), "error:printer disconnect!");
    EXPECT_FALSE(p->sendData(out, 3));
    EXPECT_EQ(LastError::code(), 23);
    // A negative length from a client is refused.
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p->sendData(out, -1));
    EXPECT_EQ(LastError::code(), -3);
}
