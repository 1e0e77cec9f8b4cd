// Each third-generation model class against the simulated printer: every setting, reading, query,
// service command and a page with its copies is answered with the printer's values, and every
// command it sent has a row in its book; in the way the program's printers answer the codes the
// protocol leaves open, and in each way the answer rule lets through.
#include <functional>
#include <string>
#include <vector>

#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/V3/tests/SimV3.h"

namespace {

using Way = qvsim::SimProfile::AnswerCodes;

class EveryCommand : public SimV3 {
protected:
    struct Call {
        const char* what;
        std::function<bool()> call;
    };
    static void expectTrue(const std::vector<Call>& calls) {
        for (const Call& c : calls) {
            resetRecord();
            EXPECT_TRUE(c.call()) << c.what << ": " << LastError::text();
        }
    }

    // What the printer took is what the readers report; a reset brings the model's values back.
    void settingsRoundTrip(bool language) {
        struct Case {
            const char* what;
            bool (cPrinterV3::*set)(int);
            bool (cPrinterV3::*get)(int*);
            int value, readBack;
        } const cases[] = {
            {"density", &cPrinterV3::setPrintDensity, &cPrinterV3::getPrintDensity, -2, 254},
            {"speed", &cPrinterV3::setPrintSpeed, &cPrinterV3::getPrintSpeed, 4, 4},
            {"label type", &cPrinterV3::setPrintLabelType, &cPrinterV3::getPrintLabelType, 3, 3},
            {"power-off time", &cPrinterV3::setPrinterAutoShutDownTime, &cPrinterV3::getPrinterAutoShutDownTime, 1, 1},
            {"language", &cPrinterV3::setPrinterLanguageType, &cPrinterV3::getPrinterLanguageType, 1, 1},
        };
        for (const auto& c : cases) {
            if (!language && c.set == &cPrinterV3::setPrinterLanguageType) continue;
            SCOPED_TRACE(c.what);
            resetRecord();
            EXPECT_TRUE(((*p).*c.set)(c.value)) << LastError::text();
            int got = -1;
            EXPECT_TRUE(((*p).*c.get)(&got)) << LastError::text();
            EXPECT_EQ(got, c.readBack);
        }
        resetRecord();
        EXPECT_TRUE(p->setPrintPaper(0)) << LastError::text();
        EXPECT_EQ(sim->frames(0x8E).back().data, (Bytes{0x00}));
        int speed = 0;
        EXPECT_TRUE(p->setPrinterReset()) << LastError::text();
        EXPECT_TRUE(p->getPrintSpeed(&speed));
        EXPECT_EQ(speed, 2);  // the model's own value again
        int power = 0;
        EXPECT_TRUE(p->getPower(&power));
        EXPECT_EQ(power, 80);
    }

    // Identity, status and the label roll, as the printer holds them.
    void queriesAnswer() {
        std::string sn, hardware, mac, status, tags, counters, rfid;
        expectTrue({
            {"serial number", [&] { return p->getPrinterSn(&sn); }},
            {"hardware version", [&] { return p->getPrinterHardwareVersion(&hardware); }},
            {"MAC address", [&] { return p->getMacAddress(&mac); }},
            {"status", [&] { return p->getPrinterHighLevelInfo(&status); }},
            {"tag records", [&] { return p->getPrinterTagID(&tags); }},
            {"usage counters", [&] { return p->getPrinterTimes(&counters); }},
            {"RFID record", [&] { return p->getRfidPara(&rfid); }},
        });
        EXPECT_EQ(sn, "123456789a");
        EXPECT_EQ(hardware, "1.05");
        EXPECT_EQ(mac, "00:1a:2b:3c:4d:5e");
        EXPECT_NE(status.find("\"power\" : 80"), std::string::npos) << status;
        EXPECT_EQ(tags.rfind("{\"IdNumber\":2,", 0), 0u) << tags;
        EXPECT_EQ(counters, "{\"parameter\":{\"qestrictionNumber\":500,\"usedNumber\":12}}\n");
        EXPECT_NE(rfid.find("\"barcode\":\"BC123\""), std::string::npos) << rfid;
    }

    // The configuration and service commands: each taken, the photocell read as the printer sent
    // it. pageSize: with the page-size commands.
    void serviceCommandsTaken(bool pageSize) {
        // Their one wait of 2 ms is, under the bench's time scale, the port wait's floor, which an
        // answer a loaded machine delays still meets; a scale of 1 would make it 2 ms indeed.
        if (pageSize) {
            expectTrue({
                {"page height and width", [&] { return p->qvSetPageHighWidth(300, 384); }},
                {"page height", [&] { return p->qvSetPageHigh(300); }},
            });
        }
        std::string photocell;
        expectTrue({
            {"print count", [&] { return p->qvSetPrintCount(2); }},
            {"encode key", [&] { return p->qvSetEncodeKey("00112233445566778899AABBCCDDEEFF"); }},
            {"motor drive", [&] { return p->qvSetMotorDrive(); }},
            {"paper feed", [&] { return p->qvSetAutoPaperDelivery(); }},
            {"hardware version", [&] { return p->qvSetHardwareVersion("V1.05"); }},
            {"serial number", [&] { return p->qvSetSnCode("0102030405"); }},
            {"sensor limits", [&] { return p->qvSetModifySenserLimit(1, 2, 3); }},
            {"photocell", [&] { return p->qvSetPhotocellData(&photocell); }},
            {"test page", [&] { return p->qvSetPrintTestPage(); }},
            {"rows by position", [&] { return p->qvSetPostionTransferMode(0, 0, 1, "\xAB"); }},
            {"Wi-Fi name", [&] { return p->qvSetWifiSsid("net"); }},
            {"Wi-Fi password", [&] { return p->qvSetWifiPassword("secret"); }},
            {"cancel", [&] { return p->qvSetCanclePrint(); }},
            {"disconnect", [&] { return p->qvSetDiscannnect(); }},
        });
        EXPECT_NE(photocell.find("PC 512"), std::string::npos) << photocell;
    }

    // A page of three copies in one pass, rebuilt as sent, each copy counted; then a resume.
    void pagePrints() {
        const int rows = 300, width = 64;
        const Bytes page = makeV3Page(rows, width);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printPage(page, rows, width, 1, 3), 3) << LastError::text();
        expectRecord(true, 0, "no error!");
        std::vector<int> pages, copies;
        takeLists(pages, copies);
        EXPECT_EQ(copies, (std::vector<int>{1, 2, 3}));
        resetRecord();
        EXPECT_TRUE(p->endJob()) << LastError::text();
        expectPages(page, rows, width, 1);
        resetRecord();
        EXPECT_TRUE(p->resumePrint()) << LastError::text();
    }
};

}  // namespace

// Every model class, every command: in the program's way of answering the open codes.
TEST_F(EveryCommand, OfEachModel) {
    struct Model {
        const char* what;
        std::function<void()> start;
        bool language;
    } const models[] = {
        {"cPrinterV3 on a K40", [this] { start<cPrinterV3>(); }, true},
        {"cK40V3", [this] { start<cK40V3>(); }, false},
        {"cK6tV3", [this] { start<cK6tV3>({}, "K6T"); }, true},
        {"cK805V3", [this] { start<cK805V3>({}, "K805"); }, true},
    };
    for (const Model& m : models) {
        SCOPED_TRACE(m.what);
        m.start();
        settingsRoundTrip(m.language);
        queriesAnswer();
        pagePrints();
        serviceCommandsTaken(true);
        resetRecord();
        EXPECT_TRUE(p->qvSetUpdateFirmware("4.01")) << LastError::text();
        EXPECT_EQ(commandsWithoutRow(), std::vector<uint8_t>{});
    }
}

// The ways a printer may answer the open codes, each as far as the answer rule lets it through:
// the settings' and service commands' next codes are other commands' echoes (density + 1 is the
// speed's ...), the page commands' + 0x10 too (page start + 0x10 is the page size's, page size
// + 0x10 the label type's ...).
TEST_F(EveryCommand, InEachWayTheRuleLetsThrough) {
    if (!answerCodesWay().empty()) GTEST_SKIP() << "the test sets each way itself";
    struct Case {
        const char* what;
        Way way;
        uint32_t seed;
        bool settings;  // settings, service commands
        bool prints;
    } const cases[] = {
        {"echo", Way::Echo, 0, true, true},
        {"next", Way::Next, 0, false, true},
        {"tenth", Way::Tenth, 0, true, false},
        {"mixed 7", Way::Mixed, 7, true, true},
        {"mixed 11", Way::Mixed, 11, true, true},
        {"mixed 23", Way::Mixed, 23, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) {
            s.answerCodes = c.way;
            s.answerSeed = c.seed;
        });
        queriesAnswer();
        if (c.settings) {
            settingsRoundTrip(true);
            serviceCommandsTaken(c.prints);
        }
        if (c.prints) {
            sim->clearRecords();
            pagePrints();
        }
    }
}

// A printer that echoes only the page end: the page and its copies print, and the job says so.
TEST_F(EveryCommand, OnlyThePageEndEchoed) {
    start();
    sim->inject(*qvsim::SimFault::parse("answer:e3:1000:5555E30101E3AAAA"));
    pagePrints();
}
