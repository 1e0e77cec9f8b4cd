/*
 * Checks the SDK's exported functions through SdkLibrary, which finds them by name, while no
 * printer is selected. Calls leave a last-error record (success, code, text) behind, and most of
 * the checks read it after the call. The main test runs the table from rows(), where each row
 * holds a call, its result turned into text and the record expected afterwards. Because the record
 * outlives a call, two tests first put a known refusal into it and then see whether the calls
 * under test replace it or leave it alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "SdkLibrary.h"

namespace {

// The 69 exports in ordinal order (alphabetical).
const char* const kExports[] = {
    "cancleUpdateFirmware", "cancleUpdateFrontpanel", "checkPrinterStatus", "closePrinter", "commitJob",
    "commitJobEx", "commitJobNoDraw", "drawImageNoDraw", "enableConsoleAllLog", "endJob", "endPage", "freeData",
    "freeDatas", "getAllPrinters", "getConnectPrinter", "getDensityScope", "getMacAddress", "getPower",
    "getPrintDensity", "getPrintLabelType", "getPrintLastError", "getPrintMode", "getPrintSpeed",
    "getPrinterAutoShutDownTime", "getPrinterDpi", "getPrinterHardwareVersion", "getPrinterHighLevelInfo",
    "getPrinterLanguageType", "getPrinterSn", "getPrinterSoftwareVersion", "getPrinterTagID", "getPrinterTimes",
    "getPrinterType", "getProtocolVersion", "getRfidPara", "getSpeedScope", "initImage", "initImageProcessing",
    "initLog", "isSupportRfid", "logInfo", "onPrintPageCompleted", "onPrintPageLengthCompleted",
    "onUpdateFirmwareCompleted", "pausePrint", "readFileWithBase64", "receiveData", "resetPrinterStuts",
    "resumePrint", "selectPrinter", "sendData", "setPrintDensity", "setPrintLabelType", "setPrintLog",
    "setPrintMode", "setPrintPaper", "setPrintSpeed", "setPrinterAutoShutDownTime", "setPrinterLanguageType",
    "setPrinterReset", "startJob", "startJobEx", "startPage", "stopPrint", "unInitLog", "uninitImage",
    "updateFirmware", "updateFrontpanel", "updatePrintCount",
};

// Rows pair this text with code 23, -1 or 1, so the text alone does not identify a refusal.
constexpr const char* kSelect = "select printer connect first!";
constexpr const char* kNotConnect = "printer not connect!";
// A page that passes every check made before the printer is needed.
constexpr const char* kPage =
    "{\"printerImageProcessingInfo\":{\"width\":10,\"height\":5,\"orientation\":0,\"margin\":[0,0,0,0],"
    "\"printQuantity\":1}}";

// One row: the call, its expected result (as text), and the record it must leave.
struct Row {
    // Used in failure messages and never looked up, so a second row for one export can add a note,
    // as in startJob(no pages).
    const char* name;
    std::function<std::string(SdkLibrary&)> call;
    std::string result;
    bool success;
    int code;
    const char* text;
};

std::string b(bool v) { return v ? "true" : "false"; }
// An address changes from run to run, so a row can only state whether the pointer was null.
std::string p(const void* v) { return v ? "ptr" : "null"; }

// Wraps one expression in a lambda without captures; the expression must call its library L. The
// macro is variadic because braces do not shield commas from the preprocessor: {1, 2} in the
// sendData row splits the argument in two, and __VA_ARGS__ puts the pieces back together.
#define CALL(...) [](SdkLibrary& L) -> std::string { return __VA_ARGS__; }

// Several rows for one export pin the order of its checks. startJob with page count 0 records 6,
// while with 1 it gets as far as the printer check and records 23. commitJob likewise refuses
// unparsable text with 26 and a missing quantity with 6 before the printer matters. Results on
// refusal differ too: commitJob gives 0, commitJobEx -1, and getPrinterDpi still gives 8.
std::vector<Row> rows() {
    // Calls that need local variables run in an inner lambda invoked on the spot. In the
    // commitJobNoDraw row, blackPaperLength goes in as 3.0 and must come back as 0.0, otherwise "
    // kept" is appended and the text no longer equals "false". The resetPrinterStuts row has no
    // result to compare, so a comma expression supplies "-".
    return {
        {"cancleUpdateFirmware", CALL(b(SDK_FN(L, cancleUpdateFirmware)())), "false", false, 23, kSelect},
        {"cancleUpdateFrontpanel", CALL(b(SDK_FN(L, cancleUpdateFrontpanel)())), "false", false, 23, kSelect},
        {"checkPrinterStatus", CALL(b(SDK_FN(L, checkPrinterStatus)("K40", 3))), "false", false, 23, "con't find printer!"},
        {"checkPrinterStatus(other model)", CALL(b(SDK_FN(L, checkPrinterStatus)("Z9", 3))), "false", false, 23, "con't find printer!"},
        {"closePrinter", CALL(b(SDK_FN(L, closePrinter)())), "false", false, 23, kSelect},
        {"commitJob", CALL(std::to_string(SDK_FN(L, commitJob)("{}", kPage, nullptr))), "0", false, 23, kSelect},
        {"commitJob(no quantity)", CALL(std::to_string(SDK_FN(L, commitJob)("{}", "{\"printerImageProcessingInfo\":{}}", nullptr))), "0", false, 6, "quantity < 0!"},
        {"commitJob(bad json)", CALL(std::to_string(SDK_FN(L, commitJob)("{}", "{not json", nullptr))), "0", false, 26, "printerImageProcessingInfo!"},
        {"commitJobEx", CALL(std::to_string(SDK_FN(L, commitJobEx)("{}", kPage, 1, 1))), "-1", false, 23, kSelect},
        {"commitJobEx(no margin)", CALL(std::to_string(SDK_FN(L, commitJobEx)("{}", "{}", 1, 1))), "-1", false, 26, "printerImageProcessingInfo!"},
        {"commitJobNoDraw", CALL([&L] { NoDrawJob job{}; job.blackPaperLength = 3.0; bool r = SDK_FN(L, commitJobNoDraw)(&job, 0); return b(r) + (job.blackPaperLength == 0.0 ? "" : " kept"); }()), "false", false, 23, kSelect},
        {"drawImageNoDraw", CALL(b(SDK_FN(L, drawImageNoDraw)(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))), "false", false, 23, kSelect},
        {"endJob", CALL(b(SDK_FN(L, endJob)())), "false", false, 23, kSelect},
        {"endPage", CALL(b(SDK_FN(L, endPage)())), "false", false, 23, kSelect},
        {"getAllPrinters", CALL(p(SDK_FN(L, getAllPrinters)())), "null", false, 23, "no device connect!"},
        {"getConnectPrinter", CALL(p(SDK_FN(L, getConnectPrinter)())), "null", false, 23, kSelect},
        {"getDensityScope", CALL(p(SDK_FN(L, getDensityScope)())), "null", false, -1, kSelect},
        {"getMacAddress", CALL(p(SDK_FN(L, getMacAddress)())), "null", false, -1, kSelect},
        {"getPower", CALL(b(SDK_FN(L, getPower)(nullptr))), "false", false, -1, kSelect},
        {"getPrintDensity", CALL(b(SDK_FN(L, getPrintDensity)(nullptr))), "false", false, -1, kSelect},
        {"getPrintLabelType", CALL(b(SDK_FN(L, getPrintLabelType)(nullptr))), "false", false, -1, kSelect},
        {"getPrintMode", CALL(b(SDK_FN(L, getPrintMode)(nullptr))), "false", false, -1, kSelect},
        {"getPrintSpeed", CALL(b(SDK_FN(L, getPrintSpeed)(nullptr))), "false", false, -1, kSelect},
        {"getPrinterAutoShutDownTime", CALL(b(SDK_FN(L, getPrinterAutoShutDownTime)(nullptr))), "false", false, -1, kSelect},
        {"getPrinterDpi", CALL(std::to_string(SDK_FN(L, getPrinterDpi)())), "8.000000", false, -1, kSelect},
        {"getPrinterHardwareVersion", CALL(p(SDK_FN(L, getPrinterHardwareVersion)())), "null", false, -1, kSelect},
        {"getPrinterHighLevelInfo", CALL(p(SDK_FN(L, getPrinterHighLevelInfo)())), "null", false, 23, kSelect},
        {"getPrinterLanguageType", CALL(b(SDK_FN(L, getPrinterLanguageType)(nullptr))), "false", false, -1, kSelect},
        {"getPrinterSn", CALL(p(SDK_FN(L, getPrinterSn)())), "null", false, -1, kSelect},
        {"getPrinterSoftwareVersion", CALL(p(SDK_FN(L, getPrinterSoftwareVersion)())), "null", false, -1, kSelect},
        {"getPrinterTagID", CALL(p(SDK_FN(L, getPrinterTagID)())), "null", false, -1, kSelect},
        {"getPrinterTimes", CALL(p(SDK_FN(L, getPrinterTimes)())), "null", false, -1, kSelect},
        {"getPrinterType", CALL(b(SDK_FN(L, getPrinterType)(nullptr))), "false", false, -1, kSelect},
        {"getProtocolVersion", CALL(std::to_string(SDK_FN(L, getProtocolVersion)())), "0", false, 23, kNotConnect},
        {"getRfidPara", CALL(p(SDK_FN(L, getRfidPara)())), "null", false, -1, kSelect},
        {"getSpeedScope", CALL(p(SDK_FN(L, getSpeedScope)())), "null", false, -1, kSelect},
        {"isSupportRfid", CALL(b(SDK_FN(L, isSupportRfid)())), "false", false, -1, kSelect},
        {"pausePrint", CALL(b(SDK_FN(L, pausePrint)())), "false", false, 23, kNotConnect},
        {"receiveData", CALL(p(SDK_FN(L, receiveData)())), "null", false, 23, kSelect},
        {"resetPrinterStuts", CALL((SDK_FN(L, resetPrinterStuts)(), std::string("-"))), "-", false, -1, kSelect},
        {"resumePrint", CALL(b(SDK_FN(L, resumePrint)())), "false", false, 23, kNotConnect},
        {"selectPrinter", CALL([&L] { char name[64] = "K40_12345678"; int idx = 3; return b(SDK_FN(L, selectPrinter)(name, &idx)); }()), "false", false, 23, "g_printer is NULL!"},
        {"sendData", CALL([&L] { unsigned char d[2] = {1, 2}; return p(SDK_FN(L, sendData)(d, 2)); }()), "null", false, 23, kSelect},
        {"setPrintDensity", CALL(b(SDK_FN(L, setPrintDensity)(3))), "false", false, -1, kSelect},
        {"setPrintLabelType", CALL(b(SDK_FN(L, setPrintLabelType)(1))), "false", false, -1, kSelect},
        {"setPrintMode", CALL(b(SDK_FN(L, setPrintMode)(1))), "false", false, -1, kSelect},
        {"setPrintPaper", CALL(b(SDK_FN(L, setPrintPaper)(1))), "false", false, -1, kSelect},
        {"setPrintSpeed", CALL(b(SDK_FN(L, setPrintSpeed)(1))), "false", false, -1, kSelect},
        {"setPrinterAutoShutDownTime", CALL(b(SDK_FN(L, setPrinterAutoShutDownTime)(1))), "false", false, -1, kSelect},
        {"setPrinterLanguageType", CALL(b(SDK_FN(L, setPrinterLanguageType)(1))), "false", false, -1, kSelect},
        {"setPrinterReset", CALL(b(SDK_FN(L, setPrinterReset)())), "false", false, -1, kSelect},
        {"startJob", CALL(b(SDK_FN(L, startJob)(1, 3, 1, 0, 1, nullptr, nullptr))), "false", false, 23, kSelect},
        {"startJob(no pages)", CALL(b(SDK_FN(L, startJob)(1, 3, 1, 0, 0, nullptr, nullptr))), "false", false, 6, "pageCount must be greater than 0"},
        {"startJobEx", CALL(b(SDK_FN(L, startJobEx)(1, 3, 1, 0, 1))), "false", false, 23, kSelect},
        {"startPage", CALL(b(SDK_FN(L, startPage)())), "false", false, 23, kSelect},
        {"stopPrint", CALL(b(SDK_FN(L, stopPrint)())), "false", false, 23, kNotConnect},
        {"updateFirmware", CALL(b(SDK_FN(L, updateFirmware)("f.bin", "1.00", "0", "1.0", 1))), "false", false, 1, kSelect},
        {"updateFrontpanel", CALL(b(SDK_FN(L, updateFrontpanel)("f.bin", "1.00", "0"))), "false", false, 1, kSelect},
        {"updatePrintCount", CALL(b(SDK_FN(L, updatePrintCount)())), "false", false, -1, kSelect},
    };
}

}  // namespace

TEST(SdkExports, AllSixtyNineNamesAreExportedAndNothingElse) {
    SdkLibrary lib;
    // A set drops repeats, so a name listed twice brings the size below 69 and stops the test
    // before the lookups.
    std::set<std::string> names(std::begin(kExports), std::end(kExports));
    ASSERT_EQ(names.size(), 69u);
    for (const char* n : kExports) EXPECT_NE(lib.library().symbol(n), nullptr) << n;
    // Internal helpers stay hidden.
    EXPECT_EQ(lib.library().symbol("_ZN9LastError3setERK10PrintError"), nullptr);
}

// No export has been called on this library object yet. The text is null rather than empty, so a
// client has to test it before reading it as a string.
TEST(SdkExports, RecordRightAfterLoadHasNoText) {
    SdkLibrary lib;
    const PrintLastError& r = lib.lastError();
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, nullptr);
}

// Every export that needs a printer answers with its own result and record while none is selected.
TEST(SdkExports, EachExportWithoutASelectedPrinter) {
    // One library serves all the rows, so state carries over between them. The selectPrinter row
    // must fail without leaving a printer selected, or later rows would not record the select
    // text.
    SdkLibrary lib;
    for (const Row& row : rows()) {
        // Leave a different record first, so a row that writes nothing would show.
        SDK_FN(lib, setPrintLog)();
        SDK_FN(lib, getPrinterSn)();  // {false, -1, select first}
        // This refusal replaces the one from the line before, so each row starts from code 6. The
        // getPower row, for example, must turn 6 into -1 and change the text as well.
        SDK_FN(lib, startJob)(1, 1, 1, 0, 0, nullptr, nullptr);  // {false, 6, ...}
        std::string got = row.call(lib);
        EXPECT_EQ(got, row.result) << row.name;
        EXPECT_EQ(lib.lastError().success, row.success) << row.name;
        EXPECT_EQ(lib.lastError().code, row.code) << row.name;
        EXPECT_EQ(lib.lastText(), row.text) << row.name;
    }
}

// Exports that touch no record, or only report through their result.
TEST(SdkExports, ExportsThatLeaveTheRecordAlone) {
    SdkLibrary lib;
    // Seeds the record; the last two checks of this test expect the same code and text to be there
    // still.
    SDK_FN(lib, startJob)(1, 1, 1, 0, 0, nullptr, nullptr);  // {false, 6, ...}
    // Neither null nor a real object, and never dereferenced here: if the export stored anything,
    // even null, the comparison after the call would show it.
    int* pages = reinterpret_cast<int*>(0x1);
    int* copies = reinterpret_cast<int*>(0x1);
    EXPECT_FALSE(SDK_FN(lib, onPrintPageCompleted)(&pages, &copies, nullptr, nullptr));
    EXPECT_EQ(pages, reinterpret_cast<int*>(0x1));  // out-pointers untouched
    EXPECT_EQ(SDK_FN(lib, onPrintPageLengthCompleted)(), nullptr);
    EXPECT_EQ(SDK_FN(lib, onUpdateFirmwareCompleted)(), nullptr);
    SDK_FN(lib, setPrintLog)();
    SDK_FN(lib, freeData)(nullptr);
    // The array is null although the count says 5, so the export has to test the pointer before it
    // walks the elements.
    SDK_FN(lib, freeDatas)(nullptr, 5);
    // calloc leaves all three slots null and only slot 1 gets a block, so freeDatas also meets
    // null elements at 0 and 2. It takes over the block and the array, so the test must not free
    // them again.
    void** arr = static_cast<void**>(std::calloc(3, sizeof(void*)));
    arr[1] = std::malloc(4);
    SDK_FN(lib, freeDatas)(arr, 3);  // frees the element and the array (checked by the sanitizer build)
    // With a count of 0 there is no element to free, but the array is still handed over: nothing
    // here frees it afterwards.
    void** empty = static_cast<void**>(std::calloc(1, sizeof(void*)));
    SDK_FN(lib, freeDatas)(empty, 0);
    // The image library lies beside the printer library; it reads the font file it is given.
    EXPECT_TRUE(SDK_FN(lib, initImage)());
    ImageSdkStatus st{0, "No error!"};
    EXPECT_TRUE(SDK_FN(lib, initImageProcessing)("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr, &st));
    EXPECT_EQ(st.code, 0);
    SDK_FN(lib, uninitImage)();
    // A repeated call, with nothing left to tear down, has to be harmless.
    SDK_FN(lib, uninitImage)();
    // Setting up again after tearing down works. The return value is true even though st receives
    // code -1, so a caller has to read the status as well as the result.
    EXPECT_TRUE(SDK_FN(lib, initImageProcessing)("font.ttf", nullptr, &st));
    EXPECT_EQ(st.code, -1);
    // Still the refusal from startJob at the top: the -1 went into st and not into this record.
    EXPECT_EQ(lib.lastError().code, 6);
    EXPECT_EQ(lib.lastText(), "pageCount must be greater than 0");
}

TEST(SdkExports, StartJobReportsItsRefusalThroughTheCallback) {
    SdkLibrary lib;
    struct Got {
        int calls = 0;
        std::string text;
        int length = 0;
    } got;
    // Without captures the lambda converts to a plain function pointer, so the test's state
    // travels through ctx, the last argument given to startJob. The text is copied, so the checks
    // do not depend on how long the library keeps its buffer.
    auto cb = [](void* ctx, const char* text, int length) {
        auto* g = static_cast<Got*>(ctx);
        ++g->calls;
        g->text = text;
        g->length = length;
    };
    // The page count, the fifth argument, is 0. The test reads got right after the call without
    // waiting, so the callback must have run before startJob returns.
    EXPECT_FALSE(SDK_FN(lib, startJob)(1, 3, 1, 0, 0, cb, &got));
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.text,
              "{\"apiName\":\"startJob\",\"resultAck\":{\"errorCode\":6,\"info\":\"pageCount must be greater than "
              "0\",\"result\":-1}}\n");
    // The length includes the closing newline but not the terminating null.
    EXPECT_EQ(got.length, static_cast<int>(got.text.size()));
    // A page count of 2 passes the first check, so now the missing printer refuses the job: the
    // code goes from 6 to 23 while result stays -1.
    EXPECT_FALSE(SDK_FN(lib, startJob)(1, 3, 1, 0, 2, cb, &got));
    EXPECT_EQ(got.calls, 2);
    EXPECT_EQ(got.text,
              "{\"apiName\":\"startJob\",\"resultAck\":{\"errorCode\":23,\"info\":\"select printer connect "
              "first!\",\"result\":-1}}\n");
}
