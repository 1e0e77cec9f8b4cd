// The K40 (type code 0x0301): its rows for the first-generation command layer and pipeline,
// its settings and its firmware update.
#include "src/printer/k40Printer/Ck40Printer.h"

#include "unit/log/Log.h"

namespace {

using gen1::Sink;

gen1::JobFlags g_k40Flags;

// name, command, tries, pending test, wait after time-out, wait after refusal, logs, busy,
// last-try record and line, port time-out, start line.
const gen1::Params kK40Params = {
    &g_k40Flags,
    {"qvSetPrintAllTime", 0x01, 5, true, 0, 0, "print start timeout", "print start reject", "print start accept", true,
     "printer command timeout!", Sink::Stdout, "error:qvSetPrintAllTime timeout!", 50, "print start"},
    {"qvSetPagePrint", 0x03, 35, true, 100, 100, "page start timeout", "page start reject", "page start accept", false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!", 50, "page start"},
    {"qvSetPageHigh", 0x13, 5, true, 100, 100, nullptr, nullptr, nullptr, false,
     "printer command timeout or refuse!", Sink::Stdout, "error:qvSetPageHigh printer error!", 50},
    {"qvSetPageTerminal", 0xE3, 35, true, 100, 100, nullptr, nullptr, nullptr, false,
     "qvSetPageTerminal timeout!", Sink::Stdout, "error:qvSetPageTerminal printer error!", 15},
    {"qvSetPrintTerminal", 0xF3, 15, true, 500, 500, "总结束超时", "总结束拒绝", "总结束允许", false,
     "qvSetPrintTerminal timeout!", Sink::Log, "qvSetPrintTerminal printer timeout!", 15, "总结束"},
    "send page height:", nullptr,
    15,                                          // pause question
    50, 2, 0, 50,                                // 200-row word after a blank run, after a bitmap row
    10, 15, "qvSetPrinterHighLevelInfo timeout!",  // status query
    2, 5, "Error hardware version format!",      // update start
    3, 1,                                        // row pause: thirds, at least 1 ms
    240, 6,                                      // stop looks
    Sink::Log, gen1::PageDoneLine::CopyInfo, true,
    true,                                        // long version texts: the first two bytes
};

// Setting rows: start line; range, range lines and record; command, time-out, answer prefix,
// answer command; disconnect line and record; time-out, no-support and refusal lines; refusal
// record; last-try record and line.
const gen1::RetrySetting kDensity = {
    "设置打印浓度", -2, 5, "error concentration scope!!", {-3, "error setPrintDensity scope(1~5)!!"}, nullptr,
    0x21, 50, "收到:", -1,
    {"qvSetPrintConcentration printer printer disconnect!", true}, {-1, "qvSetPrintConcentration disconnect!"},
    {"设置浓度超时", false}, {"设置浓度不支持", false}, {"设置浓度拒绝，返回忙碌", false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!"};

const gen1::RetrySetting kLabelType = {
    "设置纸张类型", 1, 5, "error paper type scope!!", {-3, "error setPrintLabelType scope(1~5)!!"}, nullptr,
    0x23, 2, "接收:", 0x33,
    {nullptr, true}, {-1, "printer disconnect!"},
    {nullptr, false}, {nullptr, false}, {"设置纸张类型拒绝", false}, {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!"};

const gen1::RetrySetting kPaper = {
    "paper position", 0, 5, "error setPrintPaper scope!!", {-3, "error setPrintPaper scope(1~5)!!"}, nullptr,
    0x8E, 50, "收到:", 0x8F,
    {"setPrintPaper printer disconnect!", true}, {-1, "setPrintPaper printer disconnect!"},
    {"paper position timeout", false}, {"paper position not support", false}, {"paper position reject", false},
    {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "setPrintPaper printer timeout!"};

// The density getter: the answer code is checked; a failed query keeps its own record.
const gen1::BasicGetter kDensityGetter = {"获取浓度", gen1::Gate::None, nullptr, 1, 0x41, nullptr,
                                          "error:get Density!"};

const gen1::BasicGetter kMac = {nullptr, gen1::Gate::None, nullptr, 13, 0x4D, nullptr, "error:get MacAddress!"};

}  // namespace

const gen1::Params& Ck40Printer::k40Params() { return kK40Params; }

Ck40Printer::Ck40Printer() : Ck40Printer(kK40Params) {}

Ck40Printer::Ck40Printer(const gen1::Params& params)
    : CqvPrinter(params),
      m_densityGetter(&kDensityGetter),
      m_labelTypeSetting(&kLabelType),
      m_paperSetting(&kPaper),
      m_densitySetting(&kDensity) {}

bool Ck40Printer::setPrinterLanguageType(int language) { return cPrinter::setPrinterLanguageType(language); }
bool Ck40Printer::setPrintSpeed(int speed) { return cPrinter::setPrintSpeed(speed); }
bool Ck40Printer::getPrintSpeed(int* speed) { return cPrinter::getPrintSpeed(speed); }
bool Ck40Printer::getPrinterLanguageType(int* language) { return cPrinter::getPrinterLanguageType(language); }
bool Ck40Printer::getMacAddress(std::string* mac) { return cPrinter::getMacAddress(mac); }

float Ck40Printer::getPrinterDpi() { return m_dpi300 ? dpi300() : cPrinter::getPrinterDpi(); }

bool Ck40Printer::cachedMacAddress(std::string* text) {
    return BasicInfoReader::text(m_macAddress, BasicInfoReader::Cache::Keep, text, askFor(kMac),
                                 BasicInfoReader::macAddress);
}

bool Ck40Printer::cancelFamilyUpdate() { return cancelRunningUpdate("no updateFirmware error!"); }

bool Ck40Printer::getPower(int* level) { return readPower(level); }

bool Ck40Printer::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    if (m_pictureData) QV_LOG_ERROR << "startPage first!";
    return CqvPrinter::drawImage(raster, rows, width);
}

bool Ck40Printer::setPrintLabelType(int labelType) { return runRetrySetting(*m_labelTypeSetting, labelType); }
bool Ck40Printer::setPrintDensity(int density) { return runRetrySetting(*m_densitySetting, density); }
bool Ck40Printer::setPrintPaper(int paper) { return runRetrySetting(*m_paperSetting, paper); }

bool Ck40Printer::getPrintDensity(int* density) {
    if (m_densityGetter->log) QV_LOG_INFO << m_densityGetter->log;
    return BasicInfoReader::byte(density, askFor(*m_densityGetter));
}

bool Ck40Printer::updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                                 std::string strHwVersion, int nPrinterType) {
    beginFirmwareUpdate();
    m_softwareVersion.clear();
    m_hardwareVersion.clear();
    if (!checkFirmwareVersion(strSwVersion, strHwVersion, nPrinterType)) {
        setPrintLastError(false, 2, "firmware version error or printer type error!");
        return false;
    }
    return updateFirmwareWithCrc(fileName, strCrc, [&] { return qvSetUpdateFirmware(strSwVersion); });
}
