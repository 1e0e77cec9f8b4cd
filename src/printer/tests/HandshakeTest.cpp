/*
 * Runs the connection and identification calls of cPrinter against a scripted printer on a test
 * port. A test fills a PrinterModel and hands it to model(); the script installed in SetUp then
 * picks a reply for each frame the host sends, while the test checks the return value, the
 * LastError record and the number of connect frames. LastError is shared state that outlives a
 * call, so it is reset before a call whose record matters. Queries need an open connection, so
 * those tests connect first and only then set up the answers under test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"
#include "src/printer/tests/ScriptedPrinter.h"

using Bytes = std::vector<uint8_t>;
using Piece = ScriptedPrinter::Piece;

namespace {

// Gives the tests a public way to ask hasOpenPort().
class TestPrinter : public cPrinter {
public:
    bool portOpen() const { return hasOpenPort(); }
};

// Answers the connect frame with the statuses in turn (the last one repeats; -1: silence),
// the basic-information queries from a table by type, and the RFID probe.
struct PrinterModel {
    std::vector<int> connectStatuses = {1};
    std::map<uint8_t, Bytes> basicInfo;
    Bytes rfidAnswer;
    // Counts connect frames since the last model() call, because replacing the model also replaces
    // this counter.
    size_t connects = 0;

    // Byte 2 of a frame is its command and byte 4 its first data byte, here the information type.
    // A command without a case gets silence.
    std::vector<Piece> answer(const Bytes& f) {
        switch (f[2]) {
            case 0xC1: {
                // The index stops at the last entry while the counter goes on: {0, -1, 2} gives 0,
                // silence, 2, 2 and so on. The list must hold at least one entry, as size() - 1
                // wraps round for an empty one.
                int s = connectStatuses[std::min(connects++, connectStatuses.size() - 1)];
                if (s < 0) return {};
                return {{ScriptedPrinter::frame(0xC2, {static_cast<uint8_t>(s)})}};
            }
            case 0x40: {
                auto it = basicInfo.find(f[4]);
                if (it == basicInfo.end()) return {};
                // The reply code is 0x40 plus the queried type, so type 8 is answered with 0x48.
                return {{ScriptedPrinter::frame(static_cast<uint8_t>(0x40 + f[4]), it->second)}};
            }
            case 0xDC:
                // No piece at all means silence, which is how an unset rfidAnswer behaves.
                return rfidAnswer.empty() ? std::vector<Piece>{} : std::vector<Piece>{{rfidAnswer}};
            default:
                return {};
        }
    }
};

class Handshake : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::setTimeScale(0.2);
        m_printer.setScript([this](const Bytes& f) {
            std::lock_guard<std::mutex> lk(m_lock);
            return m_model.answer(f);
        });
        LastError::set(true, 0, "no error!");
    }
    void TearDown() override {
        p.closePrinterConnect();
        // The scale is a static setting, so it must go back to 1.0 or later tests in this process
        // would inherit 0.2.
        platform::Clock::setTimeScale(1.0);
    }
    void model(const PrinterModel& m) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_model = m;
    }
    size_t connects() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_model.connects;
    }
    bool connect() {
        LastError::set(true, 0, "no error!");
        return p.connectPrinter("", ScriptedPrinter::kPort);
    }

    // The script captures the fixture and reads m_model, so the lock and the model are declared
    // before m_printer: members are destroyed in reverse order, and both outlive the scripted
    // printer.
    std::mutex m_lock;
    PrinterModel m_model;
    ScriptedPrinter m_printer;
    TestPrinter p;
};

}  // namespace

TEST_F(Handshake, ConnectSendsTheWakeByteAndRetriesUntilReady) {
    PrinterModel m;
    // Not ready, silence, then accepted: two retries, so three connect frames.
    m.connectStatuses = {0, -1, 2};
    model(m);
    EXPECT_TRUE(connect());
    EXPECT_TRUE(p.portOpen());
    EXPECT_EQ(connects(), 3u);
    EXPECT_EQ(LastError::text(), "no error!");
    const Bytes raw = m_printer.raw();
    // The wake byte 0x03 precedes the frame. The byte before the AA AA tail is the xor of command,
    // length and data: C1 ^ 01 ^ 01 = C1.
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 9), (Bytes{0x03, 0x55, 0x55, 0xC1, 0x01, 0x01, 0xC1, 0xAA, 0xAA}));

    // Connected and still answering: nothing reopened, no "success" stored.
    LastError::set(true, 0, "kept");
    // Connecting again sends one more connect frame as a check, the fourth, and the model repeats
    // its last status, 2.
    EXPECT_TRUE(p.connectPrinter("", ScriptedPrinter::kPort));
    EXPECT_EQ(LastError::text(), "no error!");  // only the handshake's own record
    EXPECT_EQ(connects(), 4u);
}

TEST_F(Handshake, PrinterThatNeverGetsReady) {
    PrinterModel m;
    // The single 0 repeats for every try; after five the host gives up, closes the port and
    // records code 22.
    m.connectStatuses = {0};
    model(m);
    EXPECT_FALSE(connect());
    EXPECT_FALSE(p.portOpen());
    EXPECT_EQ(connects(), 5u);
    EXPECT_EQ(LastError::code(), 22);
    EXPECT_EQ(LastError::text(), "printer command timeout or refuse!");

    m.connectStatuses = {7, 7, 7, 7, 7};  // statuses above 3 are retried too
    model(m);
    EXPECT_FALSE(connect());
    EXPECT_EQ(LastError::code(), 22);

    for (int port : {99, INT_MIN}) {  // no such port; a name longer than any fixed buffer
        EXPECT_FALSE(p.connectPrinter("", port));
        EXPECT_EQ(LastError::code(), 23);
        EXPECT_EQ(LastError::text(), "open serial port fail!");
    }
}

TEST_F(Handshake, ProtocolVersion) {
    // Unlike connecting, the version query accepts a status above 3: {-1, 9} yields version 9 on
    // the second try. Only 0 and silence are retried, and five such tries give version 0 with code
    // 22.
    struct Case {
        std::vector<int> statuses;
        int version;
        size_t tries;
    } cases[] = {
        {{1}, 1, 1}, {{3}, 3, 1}, {{0, 0, 2}, 2, 3}, {{-1, 9}, 9, 2}, {{0}, 0, 5}, {{-1}, 0, 5},
    };
    for (const auto& c : cases) {
        model(PrinterModel{});
        ASSERT_TRUE(connect());
        PrinterModel m;
        m.connectStatuses = c.statuses;
        // Swapping the model after connecting restarts the counter, so the connect's own frame is
        // not counted among the tries.
        model(m);
        LastError::set(true, 0, "no error!");
        EXPECT_EQ(p.getProtocolVersion(), c.version) << c.statuses[0];
        EXPECT_EQ(connects(), c.tries) << c.statuses[0];
        EXPECT_EQ(LastError::code(), c.version == 0 ? 22 : 0);
    }
}

// The device-type reply: length byte, device type, sub-type.
TEST_F(Handshake, DeviceTypeTable) {
    // The type code is the device type times 256 plus the sub-type, and a missing sub-type counts
    // as 0: {4} gives 0x0400. Several sub-types can share a name while the code keeps them apart,
    // as {3, 1} and {3, 7} are both K40.
    struct Case {
        Bytes data;
        bool ok;
        const char* model;
        int typeCode;
    } cases[] = {
        {{4, 1}, true, "R7T", 0x0401},  {{4, 0}, true, "R7", 0x0400},     {{4}, true, "R7", 0x0400},
        {{1, 5}, true, "V9", 0x0105},   {{1, 2}, true, "V9", 0x0102},     {{1, 3}, true, "K6T", 0x0103},
        {{3, 1}, true, "K40", 0x0301},  {{3, 7}, true, "K40", 0x0307},    {{8, 2}, true, "K52U", 0x0802},
        {{8, 3}, true, "W615", 0x0803}, {{8, 4}, true, "W615U", 0x0804},  {{8, 9}, true, "K52", 0x0809},
        {{11, 0}, true, "K805", 0x0B00}, {{9, 1}, false, "", 0x0900},
    };
    for (const auto& c : cases) {
        PrinterModel m;
        m.basicInfo[8] = c.data;
        model(m);
        ASSERT_TRUE(connect());
        std::string name;
        EXPECT_EQ(p.getDeviceType(&name), c.ok) << c.model;
        // Checked for the refused type too: {9, 1} has no name, yet its code 0x0900 is stored.
        EXPECT_EQ(p.m_typeCode, c.typeCode) << c.model;
        if (c.ok) {
            EXPECT_EQ(name, c.model);
            EXPECT_EQ(p.getConnectPrinter(), c.model);
            int code = 0;
            EXPECT_TRUE(p.getPrinterType(&code));
            EXPECT_EQ(code, c.typeCode);
        } else {
            EXPECT_EQ(LastError::text(), "error:unknow printer type!");
        }
    }
}

TEST_F(Handshake, BasicInformationOutcomes) {
    PrinterModel m;
    model(m);  // no basic information at all: five silent tries
    ASSERT_TRUE(connect());
    p.m_typeCode = 0x0301;
    std::string name = "kept";
    // Silence still returns true, so only the "timeout!" record tells that nothing was read. The
    // caller's string is taken over as the printer name, which is why getConnectPrinter() then
    // returns "kept".
    EXPECT_TRUE(p.getDeviceType(&name));  // nothing arrived: the old identity stays
    EXPECT_EQ(p.m_typeCode, 0x0301);
    EXPECT_EQ(LastError::text(), "timeout!");
    EXPECT_EQ(p.getConnectPrinter(), "kept");

    // The printer does not know the query.
    m_printer.setScript([](const Bytes& f) {
        return f[2] == 0x40 ? std::vector<Piece>{{{0x55, 0x55, 0x00, 0x01, 0x00, 0x01, 0xAA, 0xAA}}}
                            : std::vector<Piece>{};
    });
    LastError::set(true, 0, "no error!");
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    EXPECT_FALSE(p.qvGetPrinterBasicInfo(12, reply));
    EXPECT_EQ(LastError::code(), -3);
    EXPECT_EQ(LastError::text(), "no support!");
    // An error frame: the exchange's mapping is replaced by the query's own text.
    m_printer.setScript([](const Bytes&) { return std::vector<Piece>{{ScriptedPrinter::frame(0xDB, {0x01})}}; });
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.qvGetPrinterBasicInfo(12, reply));
    EXPECT_EQ(LastError::code(), -1);
    EXPECT_EQ(LastError::text(), "disconnect!");
}

TEST_F(Handshake, SoftwareVersionIsReadOnce) {
    PrinterModel m;
    m.basicInfo[9] = {3, 5};
    model(m);
    ASSERT_TRUE(connect());
    std::string v;
    EXPECT_TRUE(p.getSoftwareVersion(v));
    EXPECT_EQ(v, "3.05");
    const size_t frames = m_printer.frameCount();
    // The model now reports another version, so a second read from the printer would show up as
    // "4.01".
    m.basicInfo[9] = {4, 1};
    model(m);
    EXPECT_TRUE(p.getSoftwareVersion(v));
    EXPECT_EQ(v, "3.05");
    EXPECT_EQ(m_printer.frameCount(), frames);  // cached: no exchange

    TestPrinter other;
    // The cache belongs to the object, so a new printer asks afresh. The minor number is padded to
    // two digits: 5 prints as "05", 10 as "10".
    m.basicInfo[9] = {3, 10};
    model(m);
    LastError::set(true, 0, "no error!");
    ASSERT_TRUE(other.connectPrinter("", ScriptedPrinter::kPort));
    EXPECT_TRUE(other.getSoftwareVersion(v));
    EXPECT_EQ(v, "3.10");
    other.closePrinterConnect();
}

TEST_F(Handshake, RfidProbe) {
    Bytes withRfid(10, 0x00);
    // Four bytes come before the data (two 0x55, command, length), so data index 8 is byte 12 of
    // the reply.
    withRfid[8] = 1;  // reply byte 12
    struct Case {
        Bytes answer;
        bool rfid;
    } cases[] = {
        {ScriptedPrinter::frame(0xDE, withRfid), true},
        {ScriptedPrinter::frame(0xDE, Bytes(10, 0x00)), false},
        {{}, false},                                     // silence: five tries
        {ScriptedPrinter::frame(0xC2, {0x01}), false},   // another answer: five tries
    };
    for (const auto& c : cases) {
        PrinterModel m;
        m.rfidAnswer = c.answer;
        model(m);
        ASSERT_TRUE(connect());
        LastError::set(true, 0, "no error!");
        EXPECT_EQ(p.isSupportRfid(), c.rfid);
        // A probe that gets no usable answer means "no RFID", not a failure, so the record must
        // stay clear even after five silent tries.
        EXPECT_EQ(LastError::code(), 0);
    }
}

// A printer object deleted while connected releases its port.
TEST_F(Handshake, DeletingAConnectedPrinterClosesItsPort) {
    auto* q = new TestPrinter;
    LastError::set(true, 0, "no error!");
    ASSERT_TRUE(q->connectPrinter("", ScriptedPrinter::kPort));
    // No closePrinterConnect() beforehand: the destructor alone has to release the port.
    delete q;
    TestPrinter again;
    EXPECT_TRUE(again.connectPrinter("", ScriptedPrinter::kPort));  // the exclusive port is free again
    again.closePrinterConnect();
}
