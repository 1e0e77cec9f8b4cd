// The K40 (type code 0x0301): its rows for the first-generation command layer and pipeline,
// its settings and its firmware update.
#include "src/printer/k40Printer/Ck40Printer.h"

#include "unit/log/Log.h"

namespace {

using gen1::Sink;

// Shared by all printers built over kK40Params, so two K40 objects in one program work on the same
// flags. Siblings must bring their own set, or a stop on one model would reach the other's jobs.
gen1::JobFlags g_k40Flags;

// The numbers depend on each other: 35 tries of a page start with 100 ms after each refusal give a
// busy printer about 3.5 s of waiting before the page fails, and the 15 tries at the job's end
// with 500 ms give about 7.5 s. Changing a count or a wait moves that limit. A refused job start
// is taken as busy (refusalIsBusy), unlike the other four commands, and has no wait between tries.
const gen1::Params kK40Params = {
    .flags = &g_k40Flags,
    .printAllTime = {.name = "qvSetPrintAllTime", .command = 0x01, .tries = 5, .pendingTest = true,
                     .timeoutWaitMs = 0, .refuseWaitMs = 0,
                     .timeoutLog = "print start timeout", .refuseLog = "print start reject",
                     .allowLog = "print start accept", .refusalIsBusy = true,
                     .finalText = "printer command timeout!", .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPrintAllTime timeout!", .timeoutMs = 50, .startLog = "print start"},
    .pagePrint = {.name = "qvSetPagePrint", .command = 0x03, .tries = 35, .pendingTest = true,
                  .timeoutWaitMs = 100, .refuseWaitMs = 100,
                  .timeoutLog = "page start timeout", .refuseLog = "page start reject",
                  .allowLog = "page start accept", .refusalIsBusy = false,
                  .finalText = "printer command timeout or refuse!", .finalSink = Sink::Log,
                  .finalLine = "error:qvSetPagePrint printer error!", .timeoutMs = 50, .startLog = "page start"},
    .pageSize = {.name = "qvSetPageHigh", .command = 0x13, .tries = 5, .pendingTest = true,
                 .timeoutWaitMs = 100, .refuseWaitMs = 100,
                 .timeoutLog = nullptr, .refuseLog = nullptr, .allowLog = nullptr, .refusalIsBusy = false,
                 .finalText = "printer command timeout or refuse!", .finalSink = Sink::Stdout,
                 .finalLine = "error:qvSetPageHigh printer error!", .timeoutMs = 50},
    .pageTerminal = {.name = "qvSetPageTerminal", .command = 0xE3, .tries = 35, .pendingTest = true,
                     .timeoutWaitMs = 100, .refuseWaitMs = 100,
                     .timeoutLog = nullptr, .refuseLog = nullptr, .allowLog = nullptr, .refusalIsBusy = false,
                     .finalText = "qvSetPageTerminal timeout!", .finalSink = Sink::Stdout,
                     .finalLine = "error:qvSetPageTerminal printer error!", .timeoutMs = 15},
    .printTerminal = {.name = "qvSetPrintTerminal", .command = 0xF3, .tries = 15, .pendingTest = true,
                      .timeoutWaitMs = 500, .refuseWaitMs = 500,
                      .timeoutLog = "总结束超时", .refuseLog = "总结束拒绝", .allowLog = "总结束允许",
                      .refusalIsBusy = false,
                      .finalText = "qvSetPrintTerminal timeout!", .finalSink = Sink::Log,
                      .finalLine = "qvSetPrintTerminal printer timeout!", .timeoutMs = 15, .startLog = "总结束"},
    .pageSizeLog = "send page height:",
    .pageWidthLog = nullptr,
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
    .pauseDivisor = 3,  // row pause: thirds, at least 1 ms
    .pauseMinMs = 1,
    .stopRowsPerStep = 240,
    .stopBaseLooks = 6,
    .jobFailSink = Sink::Log,
    .pageDone = gen1::PageDoneLine::CopyInfo,
    .endJobClearsFirst = true,
    .longVersionTakesFirstBytes = true,
};

// The check goes by min and max: -2, -1 and 0 pass along with 1 to 5, while -3 and 6 end with the
// -3 record and nothing reaches the printer. A refusal is reported as busy with -2; a disconnect
// and exhausted tries are both -1.
const gen1::RetrySetting kDensity = {
    .startLog = "设置打印浓度",
    .min = -2,
    .max = 5,
    .rangeStdoutBefore = "error concentration scope!!",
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

// A refusal shares -1 with disconnect and time-out here, so a caller can tell them apart only by
// the text. The M5Q has its own row for the sake of that one number.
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
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPaperType printer timeout!",
};

// 0 is a paper too, so the range starts one lower than the label type's. The M5Q's row is the same
// but for the log texts.
const gen1::RetrySetting kPaper = {
    .startLog = "paper position",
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
    .timeoutLog = {"paper position timeout", false},
    .noSupportLog = {"paper position not support", false},
    .refuseLog = {"paper position reject", false},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "setPrintPaper printer timeout!",
};

// The density getter: the answer code is checked; a failed query keeps its own record.
const gen1::BasicGetter kDensityGetter = {.log = "获取浓度", .gate = gen1::Gate::None, .gateText = nullptr,
                                          .infoType = 1, .answerCode = 0x41, .queryFailText = nullptr,
                                          .wrongAnswerText = "error:get Density!"};

// The answer code is 0x40 plus the type: 0x40 + 13 = 0x4D. With no text for a failed query, the
// query's own record stays.
const gen1::BasicGetter kMac = {.log = nullptr, .gate = gen1::Gate::None, .gateText = nullptr, .infoType = 13,
                                .answerCode = 0x4D, .queryFailText = nullptr,
                                .wrongAnswerText = "error:get MacAddress!"};

}  // namespace

const gen1::Params& Ck40Printer::k40Params() { return kK40Params; }

// Delegates to the protected constructor, so the K40 and its siblings start from the same row
// pointers and differ by the params and by what a sibling's constructor sets afterwards.
Ck40Printer::Ck40Printer() : Ck40Printer(kK40Params) {}

// The pointers refer to constants of this source file; the object does not own them and must not
// free them. A sibling may redirect them in its constructor body, which runs after this, but never
// to null: the setters and the density getter dereference them without a test.
Ck40Printer::Ck40Printer(const gen1::Params& params)
    : CqvPrinter(params),
      m_densityGetter(&kDensityGetter),
      m_labelTypeSetting(&kLabelType),
      m_paperSetting(&kPaper),
      m_densitySetting(&kDensity) {}

// The slots the family leaves at cPrinter's default.
bool Ck40Printer::setPrinterLanguageType(int language) { return cPrinter::setPrinterLanguageType(language); }
// Naming cPrinter skips the version CqvPrinter has for the generic printer; without this override
// the family would inherit that one. Ck40M5QPrinter overrides the slot again with a real command.
bool Ck40Printer::setPrintSpeed(int speed) { return cPrinter::setPrintSpeed(speed); }
bool Ck40Printer::getPrintSpeed(int* speed) { return cPrinter::getPrintSpeed(speed); }
bool Ck40Printer::getPrinterLanguageType(int* language) { return cPrinter::getPrinterLanguageType(language); }
// Stays unsupported for the K40 itself. A sibling that has the address overrides the slot and
// calls cachedMacAddress.
bool Ck40Printer::getMacAddress(std::string* mac) { return cPrinter::getMacAddress(mac); }

// The result is dots per millimetre, not per inch: 300 / 25.4 = 11.81, so a label 50 mm wide takes
// about 590 dots on a 300-dpi model.
float Ck40Printer::getPrinterDpi() { return m_dpi300 ? dpi300() : cPrinter::getPrinterDpi(); }

// The address is kept in m_macAddress, in the text form made by BasicInfoReader::macAddress.
// updateFirmware clears the version texts but leaves this one, as an address does not change with
// the firmware.
bool Ck40Printer::cachedMacAddress(std::string* text) {
    return BasicInfoReader::text(m_macAddress, BasicInfoReader::Cache::Keep, text, askFor(kMac),
                                 BasicInfoReader::macAddress);
}

// Every answer is judged by its status byte, its code not looked at (open), except the label
// type's and the paper's, which count only in their own codes. The settings are answered + 1 or
// + 0x10, both their own (as the generic printer's). After an update's announcement the printer
// speaks unasked (0x90, 0x9A, 0x9D).
const AnswerBook& Ck40Printer::answerBook() const {
    // Built once and shared by all objects, so it takes the status layout from the constant and
    // not from m_statusBytes. A class that sets another layout therefore needs its own book. The
    // layout's last index, 16, needs an answer of 13 data bytes, since data starts at index 4 (16
    // - 4 + 1). Of the two named codes, 0x33 is command + 0x10 and 0x8F is command + 1. There is
    // no speed row, because that slot sends nothing on a K40.
    static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::printRoad(),
                                  AnswerRows::consumables(), AnswerRows::status(kK40StatusBytes.dataBytes()),
                                  {
                                      AnswerRows::setting(0x21, Accepts::open(Usual::Next, Usual::Tenth)),  // density
                                      AnswerRows::setting(0x23, Accepts::named(0x33)),  // label type: 0x33 only
                                      AnswerRows::setting(0x8E, Accepts::named(0x8F)),  // paper: 0x8F only
                                      AnswerRows::setting(0x27, Accepts::open(Usual::Next, Usual::Tenth)),  // power-off time
                                      AnswerRows::setting(0x28, Accepts::open(Usual::Next, Usual::Tenth)),  // factory reset
                                  }},
                                 {0x90, 0x9A, 0x9D});
    return book;
}

// Protected on purpose: this class does not open it as a public slot, and a sibling that offers
// the cancel calls it from its own cancleUpdateFirmware, as the M5Q does.
bool Ck40Printer::cancelFamilyUpdate() { return cancelRunningUpdate("no updateFirmware error!"); }

bool Ck40Printer::getPower(int* level) { return readPower(level); }

// A picture still held only adds the error line; the call goes on with the same arguments, and the
// result is whatever CqvPrinter::drawImage returns.
bool Ck40Printer::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    if (m_pictureData) QV_LOG_ERROR << "startPage first!";
    return CqvPrinter::drawImage(raster, rows, width);
}

// The row is picked by the object's constructor, not by an override: the same call records a
// refusal as -1 on a K40 and as -2 on an M5Q.
bool Ck40Printer::setPrintLabelType(int labelType) { return runRetrySetting(*m_labelTypeSetting, labelType); }
bool Ck40Printer::setPrintDensity(int density) { return runRetrySetting(*m_densitySetting, density); }
bool Ck40Printer::setPrintPaper(int paper) { return runRetrySetting(*m_paperSetting, paper); }

// The start line is optional because a sibling may bring a getter row without one, as kMac has
// none. The query still runs then; just the line is left out.
bool Ck40Printer::getPrintDensity(int* density) {
    if (m_densityGetter->log) QV_LOG_INFO << m_densityGetter->log;
    return BasicInfoReader::byte(density, askFor(*m_densityGetter));
}

// The steps run from cheap to costly: version and type are checked first, then the file and its
// CRC, and only then is the printer told to start. A wrong argument thus ends the call before the
// transfer begins.
bool Ck40Printer::updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                                 std::string strHwVersion, int nPrinterType) {
    // Has to come first: a cancel left from an earlier update would otherwise stop this one.
    beginFirmwareUpdate();
    // Both texts are dropped before the check, and they stay dropped if it fails. After a finished
    // transfer the old software version would describe firmware that is no longer in the printer.
    m_softwareVersion.clear();
    m_hardwareVersion.clear();
    if (!checkFirmwareVersion(strSwVersion, strHwVersion, nPrinterType)) {
        // Code 2 is positive, unlike the negative codes of the settings, and one text covers both
        // a wrong version and a wrong printer type.
        setPrintLastError(false, 2, "firmware version error or printer type error!");
        return false;
    }
    // The start command is passed as a callback so that it can wait until the file has passed its
    // CRC. It captures strSwVersion by reference, which lives only until this function returns, so
    // the callback must be run during the call and not stored for later.
    return updateFirmwareWithCrc(fileName, strCrc, [&] { return qvSetUpdateFirmware(strSwVersion); });
}
