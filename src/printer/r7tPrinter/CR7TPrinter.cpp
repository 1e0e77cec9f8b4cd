// The R7T: its rows for the first-generation command layer, its settings and queries.
#include "src/printer/r7tPrinter/CR7TPrinter.h"

#include <climits>
#include <string>

#include "src/control/LastError.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/r7Printer/R7Commands.h"
#include "src/printer/r7tPrinter/CopyReports.h"
#include "unit/log/Log.h"

namespace {

// One flag set for the whole process: kR7TParams keeps its address, so all printers built on those
// params share the same job and stop state.
gen1::JobFlags g_r7tFlags;

// The K40M5Q's rows with the R7T's own flags and differences.
const gen1::Params kR7TParams = [] {
    // Taken as a copy, so the assignments below change the R7T's rows and leave the K40M5Q's as
    // they are.
    gen1::Params p = Ck40M5QPrinter::m5qParams();
    p.flags = &g_r7tFlags;
    p.pagePrint.refuseWaitMs = 100;
    // The 200-row word is waited for longer, after a blank run and a bitmap row alike.
    p.blankWindowReads = 10;
    // At 10 reads with pauses of 500 ms, either wait can come to about 5 s before it is given up.
    p.blankWindowReadPauseMs = 500;
    p.dataWindowReads = 10;
    p.dataWindowReadPauseMs = 500;
    // A divisor this large brings any real row count down to 0, which leaves the 1 ms minimum as
    // the pause.
    p.pauseDivisor = INT_MAX;  // row pause: 1 ms after every record
    p.pauseMinMs = 1;
    p.pageDone = gen1::PageDoneLine::None;  // (the stop is the printer's own)
    return p;
}();


// setPrintLabelType() compares the type with min before it runs this row, so another label type
// needs a change there too: a larger max alone would not let it through. The records keep the
// outcomes apart for the host: -1 for a lost link or used-up tries, -2 for busy, -3 for an
// unsupported type.
const gen1::RetrySetting kLabelType = {
    .startLog = "设置纸张类型",
    .min = 6,
    .max = 6,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "no support by printer!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x23,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {nullptr, true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {"设置纸张类型，打印机返回不支持", false},
    .refuseLog = {"设置纸张类型拒绝，返回忙碌", false},
    .refuse = {-2, "printer command busy!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPaperType printer timeout!",
    .rangeLog = nullptr,
    .logBytes = true,
    .refuseCommand = 0x33,
    .pendingTest = true,
    .noSupport = {-3, "no support by printer!"},
};

// The range is 1 alone although the text names 1 and 2, because setPrintMode() answers mode 2
// itself and never runs this row for it.
const gen1::RetrySetting kMode = {
    .startLog = "设置打印模式",
    .min = 1,
    .max = 1,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "error nMode scope(1~2)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x2C,
    .timeoutMs = 50,
    .answerPrefix = "收到:",
    .disconnectLog = {"qvSetPrintMode printer disconnect!", true},
    .disconnect = {-1, "qvSetPrintMode disconnect!"},
    .timeoutLog = {"设置打印模式超时", false},
    .noSupportLog = {"设置打印模式不支持", false},
    .refuseLog = {"设置打印模式拒绝", false},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintMode printer timeout!",
};

// This row holds an error record for a value out of range (-3), a lost link and a timeout (both
// -1). For an unsupported or refused language it holds log text only.
const gen1::SingleSetting kLanguage = {
    .startLog = "设置打印机语言",
    .ranged = true,
    .min = 1,
    .max = 2,
    .rangeStdout = "error language type scope(1.chinese,2.english)!!",
    .rangeRecord = {-3, "error setPrinterLanguageType scope(1~2)!!"},
    .command = 0x26,
    .timeoutMs = 50,
    .disconnectLog = {"qvSetAutoLanguage error!", true},
    .disconnect = {-1, "printer connect error!"},
    .timeout = {-1, "qvSetPrintLanguage timeout!"},
    .timeoutLog = "设置打印机语言超时!",
    .noSupportLog = "设置打印机语言不支持!",
    .refuseLog = "设置打印机语言拒绝!",
};

const gen1::BasicGetter kLanguageGetter = {.log = "获取语言类型", .gate = gen1::Gate::None, .gateText = nullptr,
                                           .infoType = 6, .answerCode = -1, .queryFailText = nullptr,
                                           .wrongAnswerText = nullptr};

}  // namespace

const gen1::Params& CR7TPrinter::r7tParams() { return kR7TParams; }

// The base is built on the R7T's params first, then the body replaces the members that differ. The
// setting members hold addresses and not copies, so the rows they point to must live as long as
// the printer.
CR7TPrinter::CR7TPrinter() : Ck40Printer(kR7TParams) {
    m_statusBytes = kR7StatusBytes;
    m_longSnFrom = 2.0;
    m_rfidMultiplier = 10;
    m_labelTypeSetting = &kLabelType;
    m_paperSetting = &Ck40M5QPrinter::paperSetting();
    m_densitySetting = &SettingExchange::Rows::densityAnyByte();
    // The copy reports come unasked: an exchange that meets one keeps it for the listener.
    setUnaskedReportCommand(CopyReports::kReport);
}

CR7TPrinter::~CR7TPrinter() = default;

// Its own commands' answers are judged by their status byte, their code open (a setting's + 1 and
// + 0x10 its own). Its status answer is the R7's. The printer reports each printed copy unasked
// (0xE0).
const AnswerBook& CR7TPrinter::answerBook() const {
    // Built once, on the first call, even when several threads call together, and then shared by
    // all R7T objects. The K40's rows are taken over at that moment, so they must not depend on
    // which object asks first.
    static const AnswerBook book({Ck40Printer::answerBook().rows(), AnswerRows::status(kR7StatusBytes.dataBytes()),
                                  {
                                      {.command = 0x05, .accepts = Accepts::open(Usual::Next)},  // copy totals
                                      AnswerRows::setting(0x15, Accepts::open(Usual::Next)),  // print count
                                      {.command = 0x1E, .accepts = Accepts::open(Usual::Next)},  // blank-top count
                                      AnswerRows::setting(0x26, Accepts::open(Usual::Next, Usual::Tenth)),  // language
                                      AnswerRows::setting(0x2C, Accepts::open(Usual::Next, Usual::Tenth)),  // print mode
                                  }},
                                 {0x90, 0x9A, 0x9D, CopyReports::kReport});
    return book;
}

// Names cPrinter's version directly, which passes over whatever Ck40Printer does for this query.
bool CR7TPrinter::isSupportRfid() { return cPrinter::isSupportRfid(); }
bool CR7TPrinter::setPrinterLanguageType(int language) { return runSingleSetting(kLanguage, language); }
bool CR7TPrinter::setPrintDensity(int density) { return runRetrySetting(SettingExchange::Rows::densityAnyByte(), density); }

bool CR7TPrinter::setPrintLabelType(int labelType) {
    if (labelType != kLabelType.min) {
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        setPrintLastError(false, -3, "no support by printer!");
        return false;
    }
    return runRetrySetting(kLabelType, labelType);
}

// Mode 2 succeeds at once without a frame, mode 1 is the one value that reaches the printer, and
// anything else, such as 0 or 3, ends here with -3.
bool CR7TPrinter::setPrintMode(int mode) {
    if (mode == 2) {
        QV_LOG_INFO << "设置打印模式";
        return true;
    }
    if (mode != 1) {
        QV_LOG_INFO << "设置打印模式";
        QV_LOG_ERROR << "error nMode scope!!";
        setPrintLastError(false, -3, "error nMode scope(1~2)!!");
        return false;
    }
    return runRetrySetting(kMode, mode);
}

bool CR7TPrinter::getPrintMode(int* mode) { return r7::reportPrintMode(mode); }

bool CR7TPrinter::getMacAddress(std::string* text) { return cachedMacAddress(text); }

// The language is the first data byte of the answer, after two head bytes, command and length. The
// buffer starts uninitialised, so it may be read only after runBasicGetter() succeeds; on failure
// *language keeps its old value. With a null pointer the query still runs and its value is
// dropped.
bool CR7TPrinter::getPrinterLanguageType(int* language) {
    QV_LOG_INFO << kLanguageGetter.log;
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kLanguageGetter, answer)) return false;
    if (language) *language = answer[4];
    return true;
}

bool CR7TPrinter::cancleUpdateFirmware() {
    return cancelRunningUpdate(r7::kUpdateNotStoppedText, r7::kNoUpdateText);
}
