// The R7: its rows for the first-generation command layer and pipeline, its settings, queries
// and the front-panel update.
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7Printer/R7Commands.h"

#include <string>

#include "platform/Console.h"
#include "unit/log/Log.h"

namespace {

using gen1::Sink;
using platform::Console;

// One set of flags for the whole process: kR7Params carries its address, so all R7 objects built
// on these rows share the same stop, printing and job-started state. A stop raised through one
// object therefore reaches a job that another one runs.
gen1::JobFlags g_r7Flags;

// The constructor hands this table to the K40 base class, so the R7 differs from its relatives in
// data and not in copied command code. The designated initialisers must stay in the order in which
// the fields are declared, and a field left out, such as startLog in pageSize, takes its default.
const gen1::Params kR7Params = {
    .flags = &g_r7Flags,
    .printAllTime = {.name = "qvSetPrintAllTime", .command = 0x01, .tries = 5, .pendingTest = true,
                     .timeoutWaitMs = 0, .refuseWaitMs = 0,
                     .timeoutLog = "总开始打印超时", .refuseLog = "总开始拒绝", .allowLog = "总开始允许",
                     .refusalIsBusy = true,
                     .finalText = "printer command timeout!", .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPrintAllTime timeout!", .timeoutMs = 50, .startLog = "总开始打印"},
    .pagePrint = {.name = "qvSetPagePrint", .command = 0x03, .tries = 15, .pendingTest = true,
                  .timeoutWaitMs = 500, .refuseWaitMs = 500,
                  .timeoutLog = "页开始打印超时", .refuseLog = "页开始打印拒绝", .allowLog = "页开始打印允许",
                  .refusalIsBusy = false,
                  .finalText = "printer command timeout or refuse!", .finalSink = Sink::Log,
                  .finalLine = "error:qvSetPagePrint printer error!", .timeoutMs = 50, .startLog = "页开始打印"},
    .pageSize = {.name = "qvSetPageHigh", .command = 0x13, .tries = 5, .pendingTest = true,
                 .timeoutWaitMs = 100, .refuseWaitMs = 100,
                 .timeoutLog = nullptr, .refuseLog = nullptr, .allowLog = nullptr, .refusalIsBusy = false,
                 .finalText = "printer command timeout or refuse!", .finalSink = Sink::Stdout,
                 .finalLine = "error:qvSetPageHigh printer error!", .timeoutMs = 15},
    .pageTerminal = {.name = "qvSetPageTerminal", .command = 0xE3, .tries = 25, .pendingTest = true,
                     .timeoutWaitMs = 500, .refuseWaitMs = 500,
                     .timeoutLog = "页结束超时", .refuseLog = "页结束拒绝", .allowLog = "页结束允许",
                     .refusalIsBusy = false,
                     .finalText = "qvSetPageTerminal timeout!", .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPageTerminal printer error!", .timeoutMs = 15, .startLog = "页结束"},
    .printTerminal = {.name = "qvSetPrintTerminal", .command = 0xF3, .tries = 15, .pendingTest = true,
                      .timeoutWaitMs = 500, .refuseWaitMs = 500,
                      .timeoutLog = "主机打印结束超时", .refuseLog = "主机打印结束拒绝",
                      .allowLog = "主机打印结束允许", .refusalIsBusy = false,
                      .finalText = "qvSetPrintTerminal timeout!", .finalSink = Sink::Log,
                      .finalLine = "qvSetPrintTerminal printer timeout!", .timeoutMs = 15, .startLog = "总结束"},
    .pageSizeLog = "发送页高:",
    .pageWidthLog = nullptr,
    .pauseTimeoutMs = 50,
    .blankWindowTimeoutMs = 50,
    .blankWindowReads = 10,
    .blankWindowReadPauseMs = 500,
    .dataWindowTimeoutMs = 50,
    .statusTries = 10,
    .statusTimeoutMs = 50,
    .statusExhaustedText = "qvSetPrinterHighLevelInfo timeout!",
    .updateStartTimeoutMs = 15,
    .updateRefuseCode = 2,
    .versionFormatText = "Error software version format!",
    .pauseDivisor = 2,  // row pause: halves, at least 1 ms
    .pauseMinMs = 1,
    .stopRowsPerStep = 180,
    .stopBaseLooks = 20,
    .jobFailSink = Sink::Stdout,
    .pageDone = gen1::PageDoneLine::None,
    .endJobClearsFirst = true,
    .longVersionTakesFirstBytes = true,
};

// The range of these settings is checked (with the R7's own lines) before the rows run.
const gen1::RetrySetting kDensity = {
    .startLog = nullptr,
    .min = 1,
    .max = 5,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "error setPrintDensity scope(1~5)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x21,
    .timeoutMs = 50,
    .answerPrefix = "收到:",
    .disconnectLog = {"qvSetPrintConcentration printer printer disconnect!", true},
    .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
    .timeoutLog = {"设置浓度超时", false},
    .noSupportLog = {"设置浓度不支持", false},
    .refuseLog = {"设置浓度拒绝，返回忙碌", false},
    .refuse = {-2, "printer command busy!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintConcentration printer timeout!",
};

// With min and max both 6 there is a single valid value, and setPrintLabelType compares with min
// alone. Widening the range here therefore has no effect until that check also looks at max.
const gen1::RetrySetting kLabelType = {
    .startLog = nullptr,
    .min = 6,
    .max = 6,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "error setPrintLabelType scope(6)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x23,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {nullptr, true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {nullptr, false},
    .refuseLog = {"设置纸张类型拒绝，返回忙碌", false},
    .refuse = {-2, "printer command busy!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPaperType printer timeout!",
};

// One try; a no-support answer is not taken for an acceptance.
const gen1::SingleSetting kLanguage = {
    .startLog = "设置语言类型",
    .ranged = true,
    .min = 1,
    .max = 2,
    .rangeStdout = "error language type scope(1.chinese,2.english)!!",
    .rangeRecord = {-3, "error setPrinterLanguageType scope(1~2)!!"},
    .command = 0x26,
    .timeoutMs = 2,
    .disconnectLog = {"error:qvSetAutoLanguageDelivery->qvPrintSendCommand error!", true},
    .disconnect = {-1, "qvSetPrintLanguage disconnect!"},
    .timeout = {-1, "qvSetPrintLanguage timeout!"},
    .timeoutLog = nullptr,
    .noSupportLog = nullptr,
    .refuseLog = nullptr,
    .refuse = {-1, "qvSetPrintLanguage refuse!"},
};

// Getters without an answer-code check or an info line.
const gen1::BasicGetter kDensityGetter = {.log = nullptr, .gate = gen1::Gate::None, .gateText = nullptr,
                                          .infoType = 1, .answerCode = -1, .queryFailText = nullptr,
                                          .wrongAnswerText = nullptr};
// Passed directly by getPrinterLanguageType. The density row above goes through the
// m_densityGetter pointer instead, which the constructor sets.
const gen1::BasicGetter kLanguageGetter = {.log = nullptr, .gate = gen1::Gate::None, .gateText = nullptr,
                                           .infoType = 6, .answerCode = -1, .queryFailText = nullptr,
                                           .wrongAnswerText = nullptr};

}  // namespace

// Hands out the one table by reference. It has static storage, so the reference stays valid for as
// long as the program runs.
const gen1::Params& Cr7Printer::r7Params() { return kR7Params; }

// The base constructor runs first with the R7's rows, and the body then replaces whatever the base
// left in these members. The pointers refer to constants of this file that outlive the objects, so
// nobody has to free them.
Cr7Printer::Cr7Printer() : Ck40Printer(kR7Params) {
    // This class declares no density query of its own, so the row takes effect only through
    // inherited code that reads this pointer.
    m_densityGetter = &kDensityGetter;
    m_labelTypeSetting = &kLabelType;
    m_densitySetting = &kDensity;
    // The same layout sizes the status row in answerBook, so the answer length expected there and
    // the bytes picked out of the answer stay in step. Change both together.
    m_statusBytes = kR7StatusBytes;
    m_longSnFrom = 3.0;
    m_rfidMultiplier = 10;
}

// As the K40's, the answers are judged by their status byte, their code open (a setting's + 1
// and + 0x10 its own), except the label type's (0x33) and the printer's word at a 200-row mark,
// also after a dot-position row (0xD3).
const AnswerBook& Cr7Printer::answerBook() const {
    // Built on the first call and then shared by all R7 objects; the language makes that first
    // initialisation thread-safe. Nothing in it may depend on the state of one object. As an
    // example of the codes, density 0x21 has 0x22 (+ 1) and 0x31 (+ 0x10) as its usual answers,
    // while label type 0x23 names 0x33 alone, so 0x24 is not among its codes.
    static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::printRoad(),
                                  AnswerRows::consumables(), AnswerRows::status(kR7StatusBytes.dataBytes()),
                                  {
                                      // The word as at a 200-row mark: a row number and the decision.
                                      {.command = 0x83, .accepts = Accepts::named(0xD3), .reads = 3},
                                      {.command = 0x05, .accepts = Accepts::open(Usual::Next)},  // label total
                                      {.command = 0x1E, .accepts = Accepts::open(Usual::Next)},  // blank-top count
                                      AnswerRows::setting(0x21, Accepts::open(Usual::Next, Usual::Tenth)),  // density
                                      AnswerRows::setting(0x23, Accepts::named(0x33)),  // label type: 0x33 only
                                      AnswerRows::setting(0x26, Accepts::open(Usual::Next, Usual::Tenth)),  // language
                                      AnswerRows::setting(0x28, Accepts::open(Usual::Next, Usual::Tenth)),  // factory reset
                                      {.command = 0xF7, .accepts = Accepts::open(Usual::Next)},  // front-panel update
                                  }},
                                 {0x90, 0x9A, 0x9D});
    return book;
}

// The slots the K40 fills and the R7 leaves at cPrinter's default.
bool Cr7Printer::setPrinterAutoShutDownTime(int time) { return cPrinter::setPrinterAutoShutDownTime(time); }
bool Cr7Printer::setPrintPaper(int paper) { return cPrinter::setPrintPaper(paper); }
bool Cr7Printer::getPrinterAutoShutDownTime(int* time) { return cPrinter::getPrinterAutoShutDownTime(time); }
bool Cr7Printer::getPower(int* level) { return cPrinter::getPower(level); }
bool Cr7Printer::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    // The qualified name makes this a direct call that passes over the K40's version. An
    // unqualified drawImage would be dispatched back to this override and recurse without end.
    return CqvPrinter::drawImage(raster, rows, width);
}
bool Cr7Printer::isSupportRfid() { return cPrinter::isSupportRfid(); }

// There is no range check here because kLanguage is marked as ranged: the limits 1 and 2 and the
// -3 record travel to the shared runner with the row. Density and label type check their value in
// the setter instead.
bool Cr7Printer::setPrinterLanguageType(int language) { return runSingleSetting(kLanguage, language); }

// Values 1 to 5 go on to the printer; 0 or 6, for example, leaves the -3 record and returns before
// any command is built.
bool Cr7Printer::setPrintDensity(int density) {
    QV_LOG_INFO << "设置打印浓度";
    if (density < kDensity.min || density > kDensity.max) {
        Console::line("density level expected 1-5 but actually is " + std::to_string(density) +
                      ", return no support by SDK");
        QV_LOG_ERROR << "error concentration scope!!";
        setPrintLastError(false, kDensity.rangeRecord.code, kDensity.rangeRecord.text);
        return false;
    }
    // The row is taken through the member pointer, but the check above reads kDensity itself. If
    // the pointer is ever set to a row with other limits, the check has to follow it.
    return runRetrySetting(*m_densitySetting, density);
}

// Only 6 gets past the check. Any other value leaves the -3 record and one console line, and the
// port is not touched.
bool Cr7Printer::setPrintLabelType(int labelType) {
    QV_LOG_INFO << "设置纸张类型";
    if (labelType != kLabelType.min) {
        setPrintLastError(false, kLabelType.rangeRecord.code, kLabelType.rangeRecord.text);
        Console::line("paper type expected 6 but actually is " + std::to_string(labelType) +
                      ", return no support by SDK");
        return false;
    }
    return runRetrySetting(*m_labelTypeSetting, labelType);
}

// A check only: the mode is neither stored nor sent. Mode 2 succeeds because it is the one the R7
// reports in getPrintMode; a value such as 1 leaves the -3 record.
bool Cr7Printer::setPrintMode(int mode) {
    QV_LOG_INFO << "设置打印模式";
    if (mode == 2) return true;
    setPrintLastError(false, -3, "error nMode scope(2)!!");
    return false;
}

bool Cr7Printer::getPrintMode(int* mode) { return r7::reportPrintMode(mode); }

bool Cr7Printer::getPrinterLanguageType(int* language) {
    // Not cleared beforehand, so it may be read only after runBasicGetter has returned true. On a
    // failed query the caller's value stays as it was.
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kLanguageGetter, answer)) return false;
    // A null pointer is accepted: the query still goes out, its result is dropped and the call
    // returns true. Index 4 is also where the R7's count commands find the printer's decision.
    if (language) *language = answer[4];
    return true;
}

// Only the start command differs from a firmware update: the callback sends 0xF7 with the version,
// and the shared routine does the rest. Because that path is shared, cancelFrontpanelUpdate can
// simply forward to the firmware cancel. Note the order of the arguments: the version comes before
// the CRC here, but only the CRC is passed on directly.
bool Cr7Printer::updateFrontpanel(std::string fileName, std::string version, std::string crc) {
    beginFirmwareUpdate();
    // The callback captures version by reference, which holds only while this call is running. It
    // must not be kept for use after updateFirmwareWithCrc has returned.
    return updateFirmwareWithCrc(fileName, crc, [&] { return sendUpdateStart(0xF7, version); });
}
