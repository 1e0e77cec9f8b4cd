// The K40M5Q: its rows for the first-generation command layer and pipeline, the speed, and the
// MAC address.
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"

#include "unit/log/Log.h"

namespace {

using gen1::Sink;

// One set for the whole program, not one per object: each printer built over kM5QParams works on
// these flags. A copy of those rows copies the pointer as well, so a class that makes its rows
// from them shares this set until it puts in its own.
gen1::JobFlags g_m5qFlags;

// Constant-initialised: the R7T's rows are made from these while the program starts.
constinit const gen1::Params kM5QParams = {
    .flags = &g_m5qFlags,
    .printAllTime = {.name = "qvSetPrintAllTime", .command = 0x01, .tries = 5, .pendingTest = true,
                     .timeoutWaitMs = 0, .refuseWaitMs = 0,
                     .timeoutLog = "总开始超时", .refuseLog = "总开始拒绝", .allowLog = "总开始允许",
                     .refusalIsBusy = true,
                     .finalText = "printer command timeout!", .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPrintAllTime timeout!", .timeoutMs = 50, .startLog = "总开始"},
    .pagePrint = {.name = "qvSetPagePrint", .command = 0x03, .tries = 35, .pendingTest = true,
                  .timeoutWaitMs = 100, .refuseWaitMs = 700,
                  .timeoutLog = "接收页开始超时", .refuseLog = "接收页开始拒绝", .allowLog = "接收页开始允许",
                  .refusalIsBusy = false,
                  .finalText = "printer command timeout or refuse!", .finalSink = Sink::Log,
                  .finalLine = "error:qvSetPagePrint printer error!", .timeoutMs = 50, .startLog = "发送页开始"},
    .pageSize = {.name = "qvSetPageHighWidth", .command = 0x13, .tries = 5, .pendingTest = true,
                 .timeoutWaitMs = 100, .refuseWaitMs = 100,
                 .timeoutLog = nullptr, .refuseLog = nullptr, .allowLog = nullptr, .refusalIsBusy = false,
                 .finalText = "printer command timeout or refuse!", .finalSink = Sink::Stdout,
                 .finalLine = "error:qvSetPageHigh printer error!", .timeoutMs = 50},
    .pageTerminal = {.name = "qvSetPageTerminal", .command = 0xE3, .tries = 35, .pendingTest = true,
                     .timeoutWaitMs = 100, .refuseWaitMs = 100,
                     .timeoutLog = "页结束超时", .refuseLog = "页结束拒绝", .allowLog = "页结束允许",
                     .refusalIsBusy = false,
                     .finalText = "qvSetPageTerminal timeout!", .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPageTerminal printer error!", .timeoutMs = 15, .startLog = "页结束"},
    .printTerminal = {.name = "qvSetPrintTerminal", .command = 0xF3, .tries = 15, .pendingTest = true,
                      .timeoutWaitMs = 500, .refuseWaitMs = 500,
                      .timeoutLog = "总结束超时", .refuseLog = "总结束拒绝", .allowLog = "总结束允许",
                      .refusalIsBusy = false,
                      .finalText = "qvSetPrintTerminal timeout!", .finalSink = Sink::Log,
                      .finalLine = "qvSetPrintTerminal printer timeout!", .timeoutMs = 15, .startLog = "总结束"},
    .pageSizeLog = "发送页高:",
    .pageWidthLog = " 页宽:",
    .pauseTimeoutMs = 15,
    .blankWindowTimeoutMs = 50,
    .blankWindowReads = 2,
    .blankWindowReadPauseMs = 0,
    .dataWindowTimeoutMs = 50,
    .statusTries = 10,
    .statusTimeoutMs = 15,
    .statusExhaustedText = "qvSetPrinterHighLevelInfo timeout!",
    .updateStartTimeoutMs = 2,
    .updateRefuseCode = 5,
    .versionFormatText = "Error hardware version format!",
    .pauseDivisor = 3,  // row pause: thirds, at least 3 ms
    .pauseMinMs = 3,
    .stopRowsPerStep = 240,
    .stopBaseLooks = 6,
    .jobFailSink = Sink::Log,
    .pageDone = gen1::PageDoneLine::M5QError,
    .endJobClearsFirst = true,
    .longVersionTakesFirstBytes = true,
};

// Values outside 1 to 5 end with -3 and the range log line; both console texts are null. The
// refusal code 0x32 is the command 0x22 + 0x10. Refusal, disconnect and exhausted tries are all
// -1, so only the text separates them.
const gen1::RetrySetting kSpeed = {
    .startLog = nullptr,
    .min = 1,
    .max = 5,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "error setPrintSpeed scope(0~5)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x22,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {"qvSetPrintSpeed printer disconnect!", true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {nullptr, false},
    .refuseLog = {"qvSetPrintSpeed printer refuse!", true},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintSpeed printer timeout!",
    .rangeLog = "error speed scope!!",
    .logBytes = false,
    .refuseCommand = 0x32,
};

// Differs from the K40's label type row in one value: a refusal is -2 here and -1 there. A caller
// on this model can therefore tell a refusal from a time-out by the number alone.
const gen1::RetrySetting kLabelType = {
    .startLog = "设置纸张类型",
    .min = 1,
    .max = 5,
    .rangeStdoutBefore = "error paper type scope!!",
    .rangeRecord = {-3, "error setPrintLabelType scope(1~5)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x23,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {nullptr, true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {nullptr, false},
    .refuseLog = {"设置纸张类型拒绝", false},
    .refuse = {-2, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPaperType printer timeout!",
};

// Same range, command, time-out and codes as the K40's paper row; only the log texts for start,
// time-out, no support and refusal differ. 0 is a valid paper, so six values pass.
const gen1::RetrySetting kPaper = {
    .startLog = "纸张标定",
    .min = 0,
    .max = 5,
    .rangeStdoutBefore = "error setPrintPaper scope!!",
    .rangeRecord = {-3, "error setPrintPaper scope(1~5)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x8E,
    .timeoutMs = 50,
    .answerPrefix = "收到:",
    .disconnectLog = {"setPrintPaper printer disconnect!", true},
    .disconnect = {-1, "setPrintPaper printer disconnect!"},
    .timeoutLog = {"纸张标定超时", false},
    .noSupportLog = {"纸张标定不支持", false},
    .refuseLog = {"纸张标定拒绝", false},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "setPrintPaper printer timeout!",
};

// No gate, so the speed is asked for whatever the firmware. With no text for a failed query, the
// record the query itself left stays; the text here is for an answer in a code other than 0x42.
const gen1::BasicGetter kSpeedGetter = {.log = nullptr, .gate = gen1::Gate::None, .gateText = nullptr,
                                        .infoType = 2, .answerCode = 0x42, .queryFailText = nullptr,
                                        .wrongAnswerText = "error:get Speed!"};

}  // namespace

// Other classes build their own rows from this while the program starts, before main. That works
// only as long as kM5QParams stays constant-initialised, since the order of dynamic initialisation
// across source files is not fixed.
const gen1::Params& Ck40M5QPrinter::m5qParams() { return kM5QParams; }
// Public, and separate from m_paperSetting, so that a class not derived from this one can send the
// same calibration with these texts.
const gen1::RetrySetting& Ck40M5QPrinter::paperSetting() { return kPaper; }

// The base constructor has already pointed all rows at the K40's; the body then replaces two of
// them. The density setting and its getter stay the K40's, so densities from -2 to 5 pass here
// too. With the limit at 2.0, firmware 3.1 gives a five-byte serial number, where a K40 at the
// same version still gives four bytes.
Ck40M5QPrinter::Ck40M5QPrinter() : Ck40Printer(kM5QParams) {
    m_longSnFrom = 2.0;
    m_labelTypeSetting = &kLabelType;
    m_paperSetting = &kPaper;
}

// The speed's answer is taken in any code (+ 1 and + 0x10 first, as the other settings'); only
// one in 0x32 with status 0 is a refusal.
const AnswerBook& Ck40M5QPrinter::answerBook() const {
    // The qualified call is needed: a plain answerBook() would dispatch back to this function
    // while its static is still being built. rows() brings over the rows alone, so the unasked
    // codes are listed again. A change to those in the K40's book must be repeated here. The book
    // is built once, at the first call, and shared by all objects.
    static const AnswerBook book({Ck40Printer::answerBook().rows(),
                                  {AnswerRows::setting(0x22, Accepts::open(Usual::Next, Usual::Tenth))}},  // speed
                                 {0x90, 0x9A, 0x9D});
    return book;
}

bool Ck40M5QPrinter::getPrintLabelType(int* labelType) { return readLabelType(labelType); }
// Puts back a slot that Ck40Printer sets to cPrinter's default. It needs the 0x22 row that
// answerBook() adds, as the K40's own book has none.
bool Ck40M5QPrinter::setPrintSpeed(int speed) { return runRetrySetting(kSpeed, speed); }

// A frame is 55 55, code, length, data, XOR of code to data, AA AA, so index 4 is the first data
// byte. Speed 3 in a one-byte answer reads 55 55 42 01 03 40 AA AA, with 42 ^ 01 ^ 03 = 40. On
// failure *speed is left as it was; a null pointer still runs the query and returns its outcome.
bool Ck40M5QPrinter::getPrintSpeed(int* speed) {
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kSpeedGetter, answer)) return false;
    if (speed) *speed = answer[4];
    return true;
}

// The K40 leaves this slot at "no support!" although the helper lives in its class; this override
// is what opens it for the M5Q.
bool Ck40M5QPrinter::getMacAddress(std::string* text) { return cachedMacAddress(text); }

// Keep the spelling: it has to match the base's virtual function, or override no longer compiles.
bool Ck40M5QPrinter::cancleUpdateFirmware() { return cancelFamilyUpdate(); }
