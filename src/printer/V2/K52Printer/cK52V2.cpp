// The K52 family on the second generation: its connection, settings and queries.
#include "src/printer/V2/K52Printer/cK52V2.h"

#include <cstring>

#include "src/printer/DeviceModelTable.h"
#include "src/printer/SettingExchange.h"
#include "unit/log/Log.h"

namespace {

using RetrySetting = SettingExchange::RetrySetting;

// Passed with m_typeCode to the model table, which gives the printer's name.
constexpr int kDeviceType = 8;
// Query types for qvGetPrinterBasicInfo. The getters expect the answer's command to be 0x40 plus
// the type: 0x41 for density and 0x4E for the mode (14).
constexpr int kDensityType = 1;
constexpr int kModeType = 14;

// The family's settings: no pending-error test of their own (the exchange refuses and the row's
// disconnect record replaces the pending one), no byte dumps, and the printer's no-support
// answer recorded as "no support by printer!" unless the row says otherwise.
RetrySetting familyRow(RetrySetting r, SettingExchange::Record noSupport = {-3, "no support by printer!"}) {
    // r is a copy, and these assignments overrule whatever the row itself gives for the three
    // fields. A row that wants another no-support record has to pass it as the second argument, as
    // kMode does; one set inside the row's braces would be lost.
    r.logBytes = false;
    r.pendingTest = false;
    r.noSupport = noSupport;
    return r;
}

// The range runs to 15, against 5 in the first generation's row, with the same command 0x21. The
// four outcome log lines are null, so a refusal or a lost port shows in the last-error record and
// not on the log; the start and the fifth failed try are still written there. answerPrefix can be
// null because familyRow turns the byte dumps off, and runRetry then never reads it.
const RetrySetting kDensity = familyRow({.startLog = "设置浓度",
                                         .min = 1,
                                         .max = 15,
                                         .rangeStdoutBefore = "error concentration scope!!",
                                         .rangeRecord = {-3, "error setPrintDensity scope(1~15)!!"},
                                         .rangeStdoutAfter = nullptr,
                                         .command = 0x21,
                                         .timeoutMs = 50,
                                         .answerPrefix = nullptr,
                                         .disconnectLog = {.text = nullptr, .errorLevel = false},
                                         .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
                                         .timeoutLog = {.text = nullptr, .errorLevel = false},
                                         .noSupportLog = {.text = nullptr, .errorLevel = false},
                                         .refuseLog = {.text = nullptr, .errorLevel = false},
                                         .refuse = {-2, "printer command busy!"},
                                         .exhausted = {-1, "printer command timeout!"},
                                         .exhaustedLog = "qvSetPrintConcentration printer timeout!"});

// Label types are tested before the row runs (1, 2 and 5 only).
const RetrySetting kLabelType = familyRow({.startLog = "设置纸张类型",
                                           .min = 1,
                                           .max = 5,
                                           .rangeStdoutBefore = nullptr,
                                           .rangeRecord = {-3, "no support by printer!"},
                                           .rangeStdoutAfter = nullptr,
                                           .command = 0x23,
                                           .timeoutMs = 2,
                                           .answerPrefix = nullptr,
                                           .disconnectLog = {.text = nullptr, .errorLevel = false},
                                           .disconnect = {-1, "printer disconnect!"},
                                           .timeoutLog = {.text = nullptr, .errorLevel = false},
                                           .noSupportLog = {.text = "设置纸张类型，打印机返回不支持", .errorLevel = false},
                                           .refuseLog = {.text = "设置纸张类型拒绝，返回忙碌", .errorLevel = false},
                                           .refuse = {-2, "printer command busy!"},
                                           .exhausted = {-1, "printer command timeout!"},
                                           .exhaustedLog = "qvSetPaperType printer timeout!"});

// The material travels in one byte: a code that does not fit is refused, not cut.
const RetrySetting kMaterial = familyRow({.startLog = "设置材质类型",
                                          .min = 0,
                                          .max = 255,
                                          .rangeStdoutBefore = nullptr,
                                          .rangeRecord = {-3, "error setPrintMaterial scope(0~255)!!"},
                                          .rangeStdoutAfter = nullptr,
                                          .command = 0x2D,
                                          .timeoutMs = 2,
                                          .answerPrefix = nullptr,
                                          .disconnectLog = {.text = nullptr, .errorLevel = false},
                                          .disconnect = {-1, "printer disconnect!"},
                                          .timeoutLog = {.text = nullptr, .errorLevel = false},
                                          .noSupportLog = {.text = "设置材质类型，打印机返回不支持", .errorLevel = false},
                                          .refuseLog = {.text = "设置材质类型，返回忙碌", .errorLevel = false},
                                          .refuse = {-2, "printer command busy!"},
                                          .exhausted = {-1, "printer command timeout!"},
                                          .exhaustedLog = "qvSetPrintMaterial printer timeout!"});

// A refusal is -1 here but -2 in the family's other three rows, and the second argument replaces
// the family's no-support text. A missing answer is logged on each try, so five of them give five
// time-out lines before the exhausted record.
const RetrySetting kMode = familyRow({.startLog = "设置打印模式",
                                      .min = 1,
                                      .max = 2,
                                      .rangeStdoutBefore = "error nMode scope!!",
                                      .rangeRecord = {-3, "error nMode scope(1~2)!!"},
                                      .rangeStdoutAfter = nullptr,
                                      .command = 0x2C,
                                      .timeoutMs = 50,
                                      .answerPrefix = nullptr,
                                      .disconnectLog = {.text = "qvSetPrintConcentration printer printer disconnect!", .errorLevel = true},
                                      .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
                                      .timeoutLog = {.text = "设置打印模式超时", .errorLevel = false},
                                      .noSupportLog = {.text = "设置打印模式不支持", .errorLevel = false},
                                      .refuseLog = {.text = "设置打印模式拒绝", .errorLevel = false},
                                      .refuse = {-1, "printer command refuse!"},
                                      .exhausted = {-1, "printer command timeout!"},
                                      .exhaustedLog = "qvSetPrintConcentration printer timeout!"},
                                     {-3, "no support!"});

// 3 and 4 lie inside the row's range of 1 to 5 but are not accepted, so the row's own test could
// not keep them out.
bool knownLabelType(int labelType) { return labelType == 1 || labelType == 2 || labelType == 5; }

}  // namespace

cK52V2::cK52V2() = default;

// The family's own commands beside the generation's: the print mode, judged by its status byte
// alone, the material, which the printer answers 0x3D, and the EPC. After an update's
// announcement the printer speaks unasked (0x90, 0x9A, 0x9D), as every printer of the generation.
const AnswerBook& cK52V2::answerBook() const {
    // Built on the first call and shared by all objects of the class. The status row takes its
    // length from the same kStatusBytes that getPrinterHighLevelInfo reads by, so moving a byte
    // there changes the length asked for here too. 0x2C and 0x2D are the command bytes of kMode
    // and kMaterial: a command changed in one of those rows needs its entry here changed with it.
    static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::consumables(),
                                  AnswerRows::printRoad(), generationRows(), AnswerRows::epc(),
                                  AnswerRows::status(kStatusBytes.dataBytes()),
                                  {AnswerRows::setting(0x2C, Accepts::open(Usual::Tenth)),  // print mode
                                   AnswerRows::setting(0x2D, Accepts::named(0x3D))}},       // material
                                 {0x90, 0x9A, 0x9D});
    return book;
}

cK52V2::~cK52V2() { dropSerial(); }

// Only the port is passed on; the name is ignored.
bool cK52V2::connectPrinter(std::string, int comPort) { return connectReadingInfo(comPort); }

// A density of 16 fails the row's range test before a frame is built: one line on standard output,
// -3 recorded.
bool cK52V2::setPrintDensity(int density) { return SettingExchange::runRetry(*this, kDensity, density); }

bool cK52V2::setPrintLabelType(int labelType) {
    if (!knownLabelType(labelType)) {
        // runRetry is not reached on this path, so the start line is written here and the log
        // opens as it does for an accepted type.
        QV_LOG_INFO << kLabelType.startLog;
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        setPrintLastError(false, kLabelType.rangeRecord.code, kLabelType.rangeRecord.text);
        return false;
    }
    // Only 1, 2 or 5 arrive here, so the row's range test passes each time.
    return SettingExchange::runRetry(*this, kLabelType, labelType);
}

bool cK52V2::setPrintMode(int mode) { return SettingExchange::runRetry(*this, kMode, mode); }

// The flag is ignored. 256 is refused by the row's range; cut to one byte it would go out as 00,
// itself an allowed code.
bool cK52V2::setPrintMaterial(bool, int material) { return SettingExchange::runRetry(*this, kMaterial, material); }

bool cK52V2::getPrintDensity(int* density) {
    QV_LOG_INFO << "获取浓度";
    unsigned char answer[kReplyBufferSize] = {};
    // The command byte is checked as well as the result, because byte 4 of an answer to another
    // query would be taken for the density. On false *density is left as it was, and this method
    // adds no record of its own.
    if (!qvGetPrinterBasicInfo(kDensityType, answer) || answer[2] != 0x40 + kDensityType) return false;
    // Null is allowed: the call then only tells whether the printer answered.
    if (density) *density = answer[4];
    return true;
}

bool cK52V2::getPrintMode(int* mode) {
    QV_LOG_INFO << "获取打印模式";
    unsigned char answer[kReplyBufferSize] = {};
    // Type 14 has to come back as 0x4E; on a mismatch *mode keeps its old value.
    if (!qvGetPrinterBasicInfo(kModeType, answer) || answer[2] != 0x40 + kModeType) return false;
    if (mode) *mode = answer[4];
    return true;
}

bool cK52V2::getPrinterSn(std::string* serialNumber) { return readSerialNumber(serialNumber, 5, true); }

bool cK52V2::getPrinterHighLevelInfo(std::string* text) {
    // The report is ready once answer byte 14 is set: a 0 there is asked once more.
    return statusReport(kStatusBytes, text);
}

std::string cK52V2::getConnectPrinter() { return DeviceModelTable::familyModelName(kDeviceType, m_typeCode); }

float cK52V2::getPrinterDpi() { return dpi300(); }
