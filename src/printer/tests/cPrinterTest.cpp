/*
 * Pins down how a plain cPrinter behaves with no port connected, and how its result lists and job
 * mutexes work. Operations left to derived classes must fail and say so in LastError, a record
 * shared by all the calls, so the tests set it to success before the calls whose effect on it they
 * judge. The list tests push entries by hand and take them out again, as no print job runs here.
 * The last test needs a small subclass to reach the mutexes, and extra threads because the outcome
 * depends on which thread holds them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"

namespace {

// One operation with its arguments bound. The call returns false for a refusal, whatever the
// operation's own return type, so one loop can judge the whole table.
struct Case {
    const char* name;
    std::function<bool(cPrinter&)> call;
    int code;  // the "no support!" group of the operation
};

}  // namespace

// The base operations that a printer class must override report "no support!" with the code
// of their group: -3 settings, queries and data; 22 job entries; 2 firmware.
TEST(cPrinterBase, UnsupportedOperationsReportTheirGroup) {
    // The getters write through pointers to these two variables. 5 is a mark: it must still be
    // there after the whole table has run.
    int v = 5;
    std::string s;
    // receiveData and commitJob are compared with nullptr and 0 to fit the bool result, so a null
    // pointer and a zero count as the refusal. drawImage gets a block from malloc, as mallocCopy
    // in SimPtyBench.h makes one, and the test does not free it.
    const Case cases[] = {
        {"printImg", [](cPrinter& p) { return p.printImg("x", 1, 0, 0, 0); }, 22},
        {"printImg2", [](cPrinter& p) { return p.printImg2("x", 1, 0, 0, 0); }, 22},
        {"stopPrint", [](cPrinter& p) { return p.stopPrint(); }, 22},
        {"pausePrint", [](cPrinter& p) { return p.pausePrint(); }, 22},  // same as stopPrint
        {"setPrinterReset", [](cPrinter& p) { return p.setPrinterReset(); }, -3},
        {"setPrinterAutoShutDownTime", [](cPrinter& p) { return p.setPrinterAutoShutDownTime(1); }, -3},
        {"setPrinterLanguageType", [](cPrinter& p) { return p.setPrinterLanguageType(1); }, -3},
        {"setPrintLabelType", [](cPrinter& p) { return p.setPrintLabelType(1); }, -3},
        {"setPrintSpeed", [](cPrinter& p) { return p.setPrintSpeed(1); }, -3},
        {"setPrintDensity", [](cPrinter& p) { return p.setPrintDensity(1); }, -3},
        {"setPrintMode", [](cPrinter& p) { return p.setPrintMode(1); }, -3},
        {"setPrintMaterial(false)", [](cPrinter& p) { return p.setPrintMaterial(false, 1); }, -3},
        {"getPrintMode", [&](cPrinter& p) { return p.getPrintMode(&v); }, -3},
        {"getPrintSpeed", [&](cPrinter& p) { return p.getPrintSpeed(&v); }, -3},
        {"getPrintLabelType", [&](cPrinter& p) { return p.getPrintLabelType(&v); }, -3},
        {"getPrintDensity", [&](cPrinter& p) { return p.getPrintDensity(&v); }, -3},
        {"getPrinterLanguageType", [&](cPrinter& p) { return p.getPrinterLanguageType(&v); }, -3},
        {"getPrinterAutoShutDownTime", [&](cPrinter& p) { return p.getPrinterAutoShutDownTime(&v); }, -3},
        {"getPower", [&](cPrinter& p) { return p.getPower(&v); }, -3},
        {"getPrinterSn", [&](cPrinter& p) { return p.getPrinterSn(&s); }, -3},
        {"getPrinterHardwareVersion", [&](cPrinter& p) { return p.getPrinterHardwareVersion(&s); }, -3},
        {"getRfidPara", [&](cPrinter& p) { return p.getRfidPara(&s); }, -3},
        {"getPrinterTagID", [&](cPrinter& p) { return p.getPrinterTagID(&s); }, -3},
        {"getPrinterTimes", [&](cPrinter& p) { return p.getPrinterTimes(&s); }, -3},
        {"receiveData", [](cPrinter& p) { return p.receiveData() != nullptr; }, -3},
        {"sendData", [](cPrinter& p) { unsigned char b = 1; return p.sendData(&b, 1); }, -3},
        {"getPrinterHighLevelInfo", [&](cPrinter& p) { return p.getPrinterHighLevelInfo(&s); }, -3},
        {"getSpeedScope", [&](cPrinter& p) { return p.getSpeedScope(&s); }, -3},
        {"getDensityScope", [&](cPrinter& p) { return p.getDensityScope(&s); }, -3},
        {"drawImageBitmap", [](cPrinter& p) { return p.drawImageBitmap(nullptr, 1, 1); }, 22},
        {"drawImage", [](cPrinter& p) { return p.drawImage(static_cast<unsigned char*>(std::malloc(8)), 8, 8); }, -3},
        {"commitJob", [](cPrinter& p) { return p.commitJob(1, 1, "") != 0; }, -3},
        {"endJob", [](cPrinter& p) { return p.endJob(); }, 22},
        {"startJob", [](cPrinter& p) { return p.startJob(0, 1); }, 22},
        {"startPage", [](cPrinter& p) { return p.startPage(); }, 22},
        {"endPage", [](cPrinter& p) { return p.endPage(); }, 22},
        {"updateFirmware", [](cPrinter& p) { return p.updateFirmware("f", "1", "0", "1", 1); }, 2},
        {"cancleUpdateFirmware", [](cPrinter& p) { return p.cancleUpdateFirmware(); }, 2},
        {"updateFrontpanel", [](cPrinter& p) { return p.updateFrontpanel("f", "1", "0"); }, 2},
        {"cancelFrontpanelUpdate", [](cPrinter& p) { return p.cancelFrontpanelUpdate(); }, 2},
        {"getMacAddress", [&](cPrinter& p) { return p.getMacAddress(&s); }, -3},
        {"setPrintPaper", [](cPrinter& p) { return p.setPrintPaper(1); }, -3},
    };
    // One object serves all cases, so no refused call may leave it in a state that changes the
    // answer of a later one.
    cPrinter printer;
    for (const auto& c : cases) {
        // Without this reset the "no support!" left by the case before would satisfy the checks
        // even if the current call recorded nothing.
        LastError::set(true, 0, "no error!");
        EXPECT_FALSE(c.call(printer)) << c.name;
        EXPECT_FALSE(LastError::success()) << c.name;
        EXPECT_EQ(LastError::code(), c.code) << c.name;
        EXPECT_EQ(LastError::text(), "no support!") << c.name;
    }
    EXPECT_EQ(v, 5);  // no getter wrote through its pointer
}

TEST(cPrinterBase, DefaultsThatSucceed) {
    cPrinter p;
    // Set once and read after closePrinterConnect: none of the calls in between may leave another
    // text in the record, not even closing a connection that was never opened.
    LastError::set(true, 0, "no error!");
    // The first argument decides: with true the base class accepts the call, with false it refuses
    // with -3, as the table above expects.
    EXPECT_TRUE(p.setPrintMaterial(true, 1));
    EXPECT_TRUE(p.resumePrint());
    EXPECT_TRUE(p.updatePrintCount());
    EXPECT_FLOAT_EQ(p.getPrinterDpi(), 8.0f);
    EXPECT_EQ(p.getConnectPrinter(), "");
    EXPECT_TRUE(p.closePrinterConnect());
    EXPECT_EQ(LastError::text(), "no error!");
    // The name is plain stored text: it is returned although nothing is connected.
    p.setPrinterName("K40_COM3");
    EXPECT_EQ(p.getConnectPrinter(), "K40_COM3");
}

// Without a port, every serial operation is a port failure, never a crash.
TEST(cPrinterBase, SerialOperationsWithoutAPort) {
    cPrinter p;
    std::string s;
    // -5 differs from the 0 expected below, so the check proves that getPrinterType wrote the
    // value.
    int type = -5;
    EXPECT_FALSE(p.connectPrinter("", 3));
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_FALSE(p.getDeviceType(&s));
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_TRUE(p.getPrinterType(&type));  // always true, writes the (zero) type code
    EXPECT_EQ(type, 0);
    // Failure shows in the return value here: -1 stands for no version, so a caller must test for
    // it before using the number as one.
    EXPECT_EQ(p.getProtocolVersion(), -1);
    EXPECT_FALSE(p.isSupportRfid());
    EXPECT_FALSE(p.getSoftwareVersion(s));
    EXPECT_EQ(LastError::text(), "printer disconnect!");
}

TEST(PrinterStatus, ErrorFrameStatusesMapToSdkCodes) {
    // Statuses 1 to 8 keep their number as the code; from 9 on the two part ways, for example 9
    // becomes 16, and both 10 and 12 become 20. A status outside 1 to 15 gets -1 and appears in
    // the text as a decimal number. Texts are compared exactly, so their spelling is part of what
    // callers receive.
    struct Row { unsigned status; int code; const char* text; } rows[] = {
        {1, 1, "Box open"},          {2, 2, "No paper"},         {3, 3, "Low voltage"},
        {4, 4, "Battery unnormal"},  {5, 5, "Handle stop"},      {6, 6, "Data error"},
        {7, 7, "High temprature"},   {8, 8, "Page out error"},   {9, 16, "time out"},
        {10, 20, "rfid write error"}, {11, 27, "page out"},      {12, 20, "rfid write error"},
        {13, 29, "RFID tag detected but EPC instruction not sent"},
        {14, 13, "can't search carbon bands"}, {15, 12, "printer head loose"},
        // Unknown statuses are failures too, never a success left in the record.
        {0, -1, "unknow error:0"},   {16, -1, "unknow error:16"}, {255, -1, "unknow error:255"},
    };
    for (const auto& r : rows) {
        LastError::set(true, 0, "no error!");
        // Called on the class, without an object: the result goes to the LastError record alone.
        cPrinter::setPrinterStatusError(r.status);
        EXPECT_FALSE(LastError::success()) << r.status;
        EXPECT_EQ(LastError::code(), r.code) << r.status;
        EXPECT_EQ(LastError::text(), r.text) << r.status;
    }
}

TEST(cPrinterLists, CompletedPagesAreTakenOnceInOrder) {
    cPrinter p;
    // The copy number comes first, the page second: copies 1 and 2 of page 3. The take returns
    // them as parallel lists, where page 5, pushed without a copy, has copy 0.
    p.pushPrintedCopy(1, 3);
    p.pushPrintedCopy(2, 3);
    p.pushPrintPage(5);  // committed with no copy printed
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epcs;
    p.takeCompletedPages(pages, copies, lengths, epcs);
    EXPECT_EQ(pages, (std::vector<int>{3, 3, 5}));
    EXPECT_EQ(copies, (std::vector<int>{1, 2, 0}));
    // The vectors still hold the first result. They must come back empty, so a take replaces what
    // the caller passes in and does not append to it.
    p.takeCompletedPages(pages, copies, lengths, epcs);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(copies.empty());
    p.pushUpdateProgress(10);
    p.pushUpdateProgress(100);
    std::vector<int> progress;
    p.takeUpdateProgress(progress);
    EXPECT_EQ(progress, (std::vector<int>{10, 100}));
    p.takeUpdateProgress(progress);
    EXPECT_TRUE(progress.empty());
}

// Exposes the job mutexes so the test can leave them held like a job engine would.
class HoldingPrinter : public cPrinter {
public:
    // The calling thread becomes the holder of both mutexes, and only that thread can give them
    // back through resetPrinterStuts.
    void holdBoth() {
        m_jobMutex.wait();
        m_progressMutex.wait();
    }
    bool jobFree() {
        bool got = false;
        // Asks from a thread of its own, so the answer tells whether others can get the mutex,
        // whatever the caller holds. The same thread releases what it got, which leaves the state
        // as it was. The join comes before got is read, so the value is final.
        std::thread([&] {
            got = m_jobMutex.wait(0);
            if (got) m_jobMutex.release();
        }).join();
        return got;
    }
};

TEST(cPrinterLists, ResetPrinterStutsReleasesOnlyWhatTheCallerHolds) {
    HoldingPrinter p;
    p.holdBoth();
    // Starts as true so that the false expected below can only come from the call in the other
    // thread.
    bool foreign = true;
    std::thread([&] { foreign = p.resetPrinterStuts(); }).join();
    EXPECT_FALSE(foreign);
    EXPECT_FALSE(p.jobFree());  // another thread's release changed nothing
    EXPECT_TRUE(p.resetPrinterStuts());
    // The first check that the job mutex is really given back: the same question was answered with
    // false before the holder's own reset.
    EXPECT_TRUE(p.jobFree());
    EXPECT_FALSE(p.resetPrinterStuts());  // nothing held: a harmless no-op
}
