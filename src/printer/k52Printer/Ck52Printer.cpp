// The K52 family (device type 8): its rows for the first-generation command layer, its settings
// and its queries.
#include "src/printer/k52Printer/Ck52Printer.h"

#include <climits>

#include "src/printer/DeviceModelTable.h"
#include "unit/log/Log.h"

namespace {

using gen1::Sink;

// Mutable, unlike the table that points at it. The constructor hands the same kK52Params to each
// Ck52Printer, so K52 objects living at the same time share this one flags object; a flag set on
// behalf of one printer is seen by the others.
gen1::JobFlags g_k52Flags;

// The acknowledged commands of the page job, then the numbers of the rows and the status query.
const gen1::Params kK52Params = {
    .flags = &g_k52Flags,
    .printAllTime = {.name = "qvSetPrintAllTime",
                     .command = 0x01,
                     .tries = 5,
                     .pendingTest = true,
                     .timeoutWaitMs = 0,
                     .refuseWaitMs = 0,
                     .timeoutLog = nullptr,
                     .refuseLog = nullptr,
                     .allowLog = nullptr,
                     .refusalIsBusy = true,
                     .finalText = "printer command timeout!",
                     .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPrintAllTime timeout!",
                     .timeoutMs = 50},
    .pagePrint = {.name = "qvSetPagePrint",
                  .command = 0x03,
                  .tries = 35,
                  .pendingTest = true,
                  .timeoutWaitMs = 100,
                  .refuseWaitMs = 100,
                  .timeoutLog = nullptr,
                  .refuseLog = nullptr,
                  .allowLog = nullptr,
                  .refusalIsBusy = false,
                  .finalText = "printer command timeout or refuse!",
                  .finalSink = Sink::Log,
                  .finalLine = "error:qvSetPagePrint printer error!",
                  .timeoutMs = 50},
    .pageSize = {.name = "qvSetPageHighWidth",
                 .command = 0x13,
                 .tries = 5,
                 .pendingTest = true,
                 .timeoutWaitMs = 100,
                 .refuseWaitMs = 100,
                 .timeoutLog = nullptr,
                 .refuseLog = nullptr,
                 .allowLog = nullptr,
                 .refusalIsBusy = false,
                 .finalText = "printer command timeout or refuse!",
                 .finalSink = Sink::Log,
                 .finalLine = "error:qvSetPageHigh printer error!",
                 .timeoutMs = 50,
                 .startLog = nullptr,
                 .tagWithoutEpcStatus = true},
    .pageTerminal = {.name = "qvSetPageTerminal",
                     .command = 0xE3,
                     .tries = 35,
                     .pendingTest = true,
                     .timeoutWaitMs = 100,
                     .refuseWaitMs = 100,
                     .timeoutLog = "页结束超时",
                     .refuseLog = "页结束拒绝",
                     .allowLog = "页结束允许",
                     .refusalIsBusy = false,
                     .finalText = "qvSetPageTerminal timeout!",
                     .finalSink = Sink::Log,
                     .finalLine = "qvSetPageTerminal printer timeout!",
                     .timeoutMs = 15,
                     .startLog = "页结束"},
    .printTerminal = {.name = "qvSetPrintTerminal",
                      .command = 0xF3,
                      .tries = 15,
                      .pendingTest = true,
                      .timeoutWaitMs = 500,
                      .refuseWaitMs = 500,
                      .timeoutLog = "总结束超时",
                      .refuseLog = "总结束拒绝",
                      .allowLog = "总结束允许",
                      .refusalIsBusy = false,
                      .finalText = "qvSetPrintTerminal timeout!",
                      .finalSink = Sink::Log,
                      .finalLine = "qvSetPrintTerminal printer timeout!",
                      .timeoutMs = 15,
                      .startLog = "总结束"},
    .pageSizeLog = "page height:",
    .pageWidthLog = " page width:",  // the page size carries height and width
    .pauseTimeoutMs = 15,
    .blankWindowTimeoutMs = 50,
    .blankWindowReads = 2,
    .blankWindowReadPauseMs = 0,
    .dataWindowTimeoutMs = 50,
    .statusTries = 10,
    .statusTimeoutMs = 15,
    .statusExhaustedText = "qvSetPrinterHighLevelInfo timeout!",
    .updateStartTimeoutMs = 2,  // update start: the model family's
    .updateRefuseCode = 5,
    .versionFormatText = "Error hardware version format!",
    .pauseDivisor = 3,  // row pause: thirds, at least 1 ms
    .pauseMinMs = 1,
    .stopRowsPerStep = 240,
    .stopBaseLooks = 6,
    .jobFailSink = Sink::Log,
    .pageDone = gen1::PageDoneLine::None,
    .endJobClearsFirst = true,
    .longVersionTakesFirstBytes = true,  // long version texts: the first two bytes
};

// The retried settings.
const gen1::RetrySetting kDensity = {.startLog = "设置浓度",
                                     .min = INT_MIN,
                                     .max = INT_MAX,
                                     .rangeStdoutBefore = nullptr,
                                     .rangeRecord = {0, nullptr},
                                     .rangeStdoutAfter = nullptr,
                                     .command = 0x21,
                                     .timeoutMs = 50,
                                     .answerPrefix = "收到:",
                                     .disconnectLog = {.text = nullptr, .errorLevel = false},
                                     .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
                                     .timeoutLog = {.text = nullptr, .errorLevel = false},
                                     .noSupportLog = {.text = nullptr, .errorLevel = false},
                                     .refuseLog = {.text = nullptr, .errorLevel = false},
                                     .refuse = {-2, "printer command busy!"},
                                     .exhausted = {-1, "printer command timeout!"},
                                     .exhaustedLog = "qvSetPrintConcentration printer timeout!",
                                     .rangeLog = nullptr,
                                     .logBytes = true,
                                     .refuseCommand = -1,
                                     .pendingTest = false,
                                     .noSupport = {-3, "no support by printer!"}};

// The 1..5 range is wider than what the family takes: 3 and 4 lie inside it, so setPrintLabelType
// filters with knownLabelType before this row is used. That method also reads startLog and
// rangeRecord from here, so a change to either text or code shows up in both refusal paths. In the
// records, -3 stands for an unsupported value, -2 for a busy printer, and -1 for both a disconnect
// and a timeout, which only the text tells apart.
const gen1::RetrySetting kLabelType = {.startLog = "设置纸张类型",
                                       .min = 1,
                                       .max = 5,
                                       .rangeStdoutBefore = nullptr,
                                       .rangeRecord = {-3, "no support by printer!"},
                                       .rangeStdoutAfter = nullptr,
                                       .command = 0x23,
                                       .timeoutMs = 2,
                                       .answerPrefix = "接收:",
                                       .disconnectLog = {.text = nullptr, .errorLevel = false},
                                       .disconnect = {-1, "printer disconnect!"},
                                       .timeoutLog = {.text = nullptr, .errorLevel = false},
                                       .noSupportLog = {.text = "设置纸张类型，打印机返回不支持", .errorLevel = false},
                                       .refuseLog = {.text = "设置纸张类型拒绝，返回忙碌", .errorLevel = false},
                                       .refuse = {-2, "printer command busy!"},
                                       .exhausted = {-1, "printer command timeout!"},
                                       .exhaustedLog = "qvSetPaperType printer timeout!",
                                       .rangeLog = nullptr,
                                       .logBytes = true,
                                       .refuseCommand = -1,
                                       .pendingTest = false,
                                       .noSupport = {-3, "no support by printer!"}};

// Material codes travel in one byte: a value that does not fit is refused, not cut.
const gen1::RetrySetting kMaterial = {.startLog = "设置材质类型",
                                      .min = 0,
                                      .max = 255,
                                      .rangeStdoutBefore = nullptr,
                                      .rangeRecord = {-3, "error setPrintMaterial scope(0~255)!!"},
                                      .rangeStdoutAfter = nullptr,
                                      .command = 0x2D,
                                      .timeoutMs = 2,
                                      .answerPrefix = "接收:",
                                      .disconnectLog = {.text = nullptr, .errorLevel = false},
                                      .disconnect = {-1, "printer disconnect!"},
                                      .timeoutLog = {.text = nullptr, .errorLevel = false},
                                      .noSupportLog = {.text = "设置材质类型，打印机返回不支持", .errorLevel = false},
                                      .refuseLog = {.text = "设置材质类型，返回忙碌", .errorLevel = false},
                                      .refuse = {-2, "printer command busy!"},
                                      .exhausted = {-1, "printer command timeout!"},
                                      .exhaustedLog = "qvSetPrintMaterial printer timeout!",
                                      .rangeLog = nullptr,
                                      .logBytes = true,
                                      .refuseCommand = -1,
                                      .pendingTest = false,
                                      .noSupport = {-3, "no support by printer!"}};

// A refusal is recorded as -1 here and in kPaper, while density, label type and material use -2.
// With -1 also covering disconnect and timeout, a caller that has to tell these three apart needs
// the text of the last-error record, not its code. A mode outside 1..2 is reported twice, once on
// stdout and once in the record with -3.
const gen1::RetrySetting kMode = {.startLog = "设置打印模式",
                                  .min = 1,
                                  .max = 2,
                                  .rangeStdoutBefore = "error nMode scope!!",
                                  .rangeRecord = {-3, "error nMode scope(1~2)!!"},
                                  .rangeStdoutAfter = nullptr,
                                  .command = 0x2C,
                                  .timeoutMs = 50,
                                  .answerPrefix = "收到:",
                                  .disconnectLog = {.text = "setPrintMode printer disconnect!", .errorLevel = true},
                                  .disconnect = {-1, "printer disconnect!"},
                                  .timeoutLog = {.text = "设置打印模式超时", .errorLevel = false},
                                  .noSupportLog = {.text = "设置打印模式不支持", .errorLevel = false},
                                  .refuseLog = {.text = "设置打印模式拒绝", .errorLevel = false},
                                  .refuse = {-1, "printer command refuse!"},
                                  .exhausted = {-1, "printer command timeout!"},
                                  .exhaustedLog = "setPrintMode printer timeout!",
                                  .rangeLog = nullptr,
                                  .logBytes = true,
                                  .refuseCommand = -1,
                                  .pendingTest = false,
                                  .noSupport = {-3, "no support!"}};

// Paper 0 is sent: the printer decides whether it knows it.
const gen1::RetrySetting kPaper = {.startLog = "纸张标定",
                                   .min = 0,
                                   .max = 5,
                                   .rangeStdoutBefore = "error setPrintPaper scope!!",
                                   .rangeRecord = {-3, "error setPrintPaper scope(1~5)!!"},
                                   .rangeStdoutAfter = nullptr,
                                   .command = 0x8E,
                                   .timeoutMs = 50,
                                   .answerPrefix = "收到:",
                                   .disconnectLog = {.text = "setPrintPaper printer disconnect!", .errorLevel = true},
                                   .disconnect = {-1, "printer disconnect!"},
                                   .timeoutLog = {.text = "纸张标定超时", .errorLevel = false},
                                   .noSupportLog = {.text = "纸张标定不支持", .errorLevel = false},
                                   .refuseLog = {.text = "纸张标定拒绝", .errorLevel = false},
                                   .refuse = {-1, "printer command refuse!"},
                                   .exhausted = {-1, "printer command timeout!"},
                                   .exhaustedLog = "setPrintPaper printer timeout!"};

// The type asked for and the answer code belong together: type 14 is 0x0E, and 0x40 + 0x0E gives
// the 0x4E expected back. Change one and the other has to follow, or a good answer counts as a
// wrong one. There is no text for a failed query, only for an answer with another code.
const gen1::BasicGetter kModeGetter = {.log = "获取打印模式",
                                       .gate = gen1::Gate::None,
                                       .gateText = nullptr,
                                       .infoType = 14,
                                       .answerCode = 0x4E,
                                       .queryFailText = nullptr,
                                       .wrongAnswerText = "error:get PrintMode!"};

// A set rather than a range, because the accepted types have a gap: 2 and 5 pass, 3 and 4 do not.
// A minimum and maximum, which is what a RetrySetting row can hold, cannot express that.
bool knownLabelType(int labelType) { return labelType == 1 || labelType == 2 || labelType == 5; }

}  // namespace

// The table sits in this file's unnamed namespace, so this is the way for other files to reach it.
// The reference is to a constant of static lifetime and needs no printer object.
const gen1::Params& Ck52Printer::k52Params() { return kK52Params; }

// The K40 base receives the K52 table, so the inherited command bodies run with this family's
// rows. The fields set below belong to base classes and cannot go into the initializer list; they
// are assigned once the K40 constructor has finished, so these values replace whatever it put
// there.
Ck52Printer::Ck52Printer() : Ck40Printer(kK52Params) {
    // answerBook() builds its status row from the same constant. Both have to describe one layout:
    // if they differed, the length expected of a status answer would no longer match the positions
    // its fields are read from.
    m_statusBytes = kK52StatusBytes;
    m_longSnFrom = 0.0;                    // five serial bytes at every firmware
    // Consumable counts are scaled by this factor: a count of 25 from the printer is reported as
    // 250.
    m_rfidMultiplier = 10;
    // 300 dots per inch divided by 25.4 mm gives the family's 11.81 dots per mm.
    m_dpi300 = true;
    // Copy reports can arrive in the middle of another exchange. Naming their command here lets
    // that exchange put them in the inbox, from which dropOldReports, countReportsMet and
    // waitPrintProgress work. Without it, a copy reported while a query is reading would be
    // missing from the count.
    setUnaskedReportCommand(kCopyReport);
}

// The place matters: this body runs before m_job and m_reportBuffer are destroyed, whereas a base
// class destructor runs after they are gone. Leaving the release of the port to a base would let
// an operation still using it reach a print mutex that no longer exists.
Ck52Printer::~Ck52Printer() { dropSerial(); }

// The answers are judged by their status byte, their code open, except the label type's (0x33),
// the material's (0x3D) and the paper's (0x8F); the settings' + 1 and + 0x10 are their own. The
// printer asks the RFID flag of the connection information (0xDE), reports each printed copy
// (0xE0) and a reset of its own (0xC6) unasked.
const AnswerBook& Ck52Printer::answerBook() const {
    // Built on the first call and shared by all K52 objects from then on; C++ makes that first
    // construction happen once even when two threads arrive together. The K40 rows must be fetched
    // with the qualified name, since a plain answerBook() would be dispatched back to this
    // function while the book is still being built. As an example of the rows, language 0x26
    // usually answers 0x27 (next) or 0x36 (plus 0x10), while material 0x2D is accepted with 0x3D
    // alone. The copy and reset reports stand in the second list because they answer no command.
    static const AnswerBook book({Ck40Printer::answerBook().rows(), AnswerRows::epc(),
                                  AnswerRows::status(kK52StatusBytes.dataBytes()),
                                  {
                                      AnswerRows::setting(0x15, Accepts::open(Usual::Next)),  // copy count
                                      AnswerRows::setting(0x26, Accepts::open(Usual::Next, Usual::Tenth)),  // language
                                      AnswerRows::setting(0x2C, Accepts::open(Usual::Next, Usual::Tenth)),  // print mode
                                      AnswerRows::setting(0x2D, Accepts::named(0x3D)),  // material: 0x3D only
                                  }},
                                 {0x90, 0x9A, 0x9D, kCopyReport, kResetReport});
    return book;
}

// The row spans the whole int range, so no density is turned away on this side. Because one byte
// travels, 260 (0x104) reaches the printer as 4 and -1 as 255; a caller that wants a limit has to
// apply it before calling.
bool Ck52Printer::setPrintDensity(int density) { return runRetrySetting(kDensity, density); }

// Two steps: the set 1, 2, 5 is checked here, then the retry layer sends the value and judges the
// answer. Since 0, 6 and the gap values 3 and 4 all stop at the first step, the row's own range
// never has to refuse a value coming from this method.
bool Ck52Printer::setPrintLabelType(int labelType) {
    if (!knownLabelType(labelType)) {
        // runRetrySetting is not reached on this path, so the start line is written here to keep
        // the refused attempt visible in the log.
        QV_LOG_INFO << kLabelType.startLog;
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        // Code and text come from the row, so the caller sees -3 with the same wording that the
        // row gives for a printer without support.
        setPrintLastError(false, kLabelType.rangeRecord.code, kLabelType.rangeRecord.text);
        return false;
    }
    // Past the check only 1, 2 or 5 arrives, and false from here means a disconnect, a refusal, no
    // support or exhausted tries; the last-error record says which.
    return runRetrySetting(kLabelType, labelType);
}

// False can mean a mode outside 1..2, refused before anything is sent, or a printer that did not
// take it. Code -3 covers the first case and also the printer's own no-support answer, with
// different texts.
bool Ck52Printer::setPrintMode(int mode) { return runRetrySetting(kMode, mode); }
// The unnamed flag has no effect: false with material 7 still sends 7. The upper limit matters
// because 300 cut to one byte would silently select material 44.
bool Ck52Printer::setPrintMaterial(bool, int material) { return runRetrySetting(kMaterial, material); }
bool Ck52Printer::setPrintPaper(int paper) { return runRetrySetting(kPaper, paper); }
// The qualified call goes straight to CqvPrinter and is not dispatched virtually, so a version in
// Ck40Printer would be passed over. Removing this override would hand the call to whatever the K40
// class provides.
bool Ck52Printer::setPrinterLanguageType(int language) { return CqvPrinter::setPrinterLanguageType(language); }

// Runs the query described by kModeGetter and hands out one byte of the answer. The pointer may be
// null: the printer is still asked, and the result then only tells whether it answered properly.
bool Ck52Printer::getPrintMode(int* mode) {
    QV_LOG_INFO << kModeGetter.log;
    // Left uninitialised on purpose of use: its bytes may be read only after runBasicGetter has
    // returned true.
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kModeGetter, answer)) return false;
    // Bytes 0 and 1 of a frame are the head, byte 2 the command and byte 3 the data length, so
    // byte 4 is the first data byte, here the mode.
    if (mode) *mode = answer[4];
    return true;
}

// Takes the CqvPrinter body for the same reason as the setter, so that setting and reading the
// language stay with one class.
bool Ck52Printer::getPrinterLanguageType(int* language) { return CqvPrinter::getPrinterLanguageType(language); }

// The name is looked up from the device type and the type code alone, so it is available without a
// connection; it is only as right as the m_typeCode set before the call.
std::string Ck52Printer::getConnectPrinter() {
    return DeviceModelTable::familyModelName(kDeviceType, m_typeCode);
}

// Goes past CqvPrinter and Ck40Printer to the cPrinter body. The answer comes from the printer, so
// unlike getConnectPrinter this needs an open connection and takes part in the exchanges on the
// port.
bool Ck52Printer::isSupportRfid() { return cPrinter::isSupportRfid(); }
bool Ck52Printer::getMacAddress(std::string* mac) { return cachedMacAddress(mac); }
// The spelling has to stay: the header marks this as an override, so correcting the name here
// alone would no longer match the virtual function of the base.
bool Ck52Printer::cancleUpdateFirmware() { return cancelFamilyUpdate(); }
