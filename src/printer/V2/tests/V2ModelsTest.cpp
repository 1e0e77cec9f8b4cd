// The K40 and K6T classes of the second generation against the base: the K40's connection
// information, density range and page-size line; the K6T's firmware gate on the speed.
#include <functional>

#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V2/tests/V2Bench.h"

using qvsim::Bytes;

namespace {

class TestK40V2 : public cK40V2 {
public:
    int headMode() const { return m_headMode; }
};

class V2Models : public V2Bench {
protected:
    std::unique_ptr<TestK40V2> k40;
    void startK40(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        start(change, "K40");
        p->closePrinterConnect();
        sim->clearRecords();
        k40 = std::make_unique<TestK40V2>();
        resetRecord();
        ASSERT_TRUE(k40->connectPrinter("", kCom));
    }
    void TearDown() override {
        if (k40) k40->closePrinterConnect();
        k40.reset();
        V2Bench::TearDown();
    }
};

}  // namespace

// A new connection reads the connection information five times; the versions answer from it.
TEST_F(V2Models, K40ConnectionInformation) {
    startK40([](qvsim::SimProfile& s) {
        s.hardware[0] = 3;
        s.hardware[1] = 1;
        s.firmware[0] = 4;
        s.firmware[1] = 10;
        s.headMode = 2;
    });
    EXPECT_EQ(sent(0xDC), 5u);
    EXPECT_EQ(k40->headMode(), 2);
    sim->clearRecords();
    std::string hw, sw;
    EXPECT_TRUE(k40->getPrinterHardwareVersion(&hw));
    EXPECT_TRUE(k40->getSoftwareVersion(sw));
    EXPECT_EQ(hw, "3.01");
    EXPECT_EQ(sw, "4.10");
    // A reconnect on the open port that answers the handshake asks nothing more.
    EXPECT_TRUE(k40->connectPrinter("", kCom));
    EXPECT_EQ(sent(0xDC), 0u);
    EXPECT_EQ(sent(0x40), 0u);
}

// Densities -2 to 5 go out as their low byte; outside that the first generation's refusal.
TEST_F(V2Models, K40Density) {
    startK40();
    struct Case {
        int value;
        bool ok;
        int byte;  // -1: nothing sent
    } const cases[] = {{-2, true, 0xFE}, {-1, true, 0xFF}, {0, true, 0x00}, {5, true, 0x05}, {6, false, -1},
                       {-3, false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        sim->clearRecords();
        resetRecord();
        EXPECT_EQ(k40->setPrintDensity(c.value), c.ok);
        if (c.byte < 0) {
            expectRecord(false, -3, "error setPrintDensity scope(1~5)!!");
            EXPECT_EQ(sent(0x21), 0u);
        } else {
            ASSERT_GE(sent(0x21), 1u);
            EXPECT_EQ(sim->frames(0x21).front().data, Bytes{static_cast<uint8_t>(c.byte)});
        }
    }
}

// The K40's page size that the printer never takes ends with its line on standard output.
TEST_F(V2Models, K40PageSizeFailureLine) {
    startK40();
    inject("silence:13:5");
    resetRecord();
    EXPECT_FALSE(k40->qvSetPageHighWidth(240, 384));
    expectRecord(false, 22, "printer command timeout or refuse!");
    EXPECT_TRUE(consoleHas("error:qvSetPageHigh printer error!"));
}

// The K6T reads its speed only from firmware 4.01 on; a version it cannot read lets it through.
TEST_F(V2Models, K6tSpeedGate) {
    struct Case {
        uint8_t major, minor;
        bool ok;
    } const cases[] = {{3, 99, false}, {4, 0, false}, {4, 1, true}, {10, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        start([&](qvsim::SimProfile& s) {
            s.firmware[0] = c.major;
            s.firmware[1] = c.minor;
            s.speed = 4;
        });
        resetRecord();
        int speed = -1;
        EXPECT_EQ(p->getPrintSpeed(&speed), c.ok);
        if (c.ok) {
            EXPECT_EQ(speed, 4);
        } else {
            expectRecord(false, -3, "softwareVersion v4.01   no support!");
            EXPECT_EQ(sent(0x40), 1u);  // the version query only
        }
    }
    start([](qvsim::SimProfile& s) { s.speed = 5; });
    inject("silence:40:5");
    resetRecord();
    int speed = -1;
    EXPECT_TRUE(p->getPrintSpeed(&speed));
    EXPECT_EQ(speed, 5);
    expectRecord(true, 0, "no error!");
}
