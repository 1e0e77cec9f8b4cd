// The third-generation printer: construction, the bodies it shares with the other serial
// printer classes, and the job's start, end, pause, stop and resume.
#include "src/printer/cPrinterV3.h"

#include <atomic>
#include <cstring>

#include "src/control/LastError.h"
#include "unit/log/Log.h"

namespace {
constexpr int kResumeTimeoutMs = 50;
}  // namespace

cPrinterV3::cPrinterV3() {
    setPrintLastError(true, 0, "");
    m_drainBeforeCommand = true;
}

cPrinterV3::~cPrinterV3() = default;

void cPrinterV3::resetFamilyFlags() {
    s_stopRequested.exchange(false);
    s_jobStarted.exchange(false);
}

bool cPrinterV3::setPrintMode(int mode) { return takeModeOne(mode); }
bool cPrinterV3::getPrintMode(int* mode) { return reportModeOne(mode); }
unsigned char* cPrinterV3::receiveData() { return receiveRawData(); }
bool cPrinterV3::sendData(const unsigned char* data, int length) { return sendRawData(data, length); }
bool cPrinterV3::getSpeedScope(std::string* json) { return fixedSpeedScope(json); }
bool cPrinterV3::getDensityScope(std::string* json) { return fixedDensityScope(json); }
bool cPrinterV3::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    return keepPageRaster(raster, rows, width);
}

bool cPrinterV3::startPage() {
    releasePageRaster();
    return true;
}

void cPrinterV3::clearJobLists() {
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epc;
    takeCompletedPages(pages, copies, lengths, epc);
}

bool cPrinterV3::startJob(int32_t, int32_t pagesLeft) {
    m_lastPageStatus.fill(0);
    s_jobStarted.exchange(true);
    m_jobStarted = true;
    m_jobPageCount = pagesLeft;
    clearJobLists();
    return true;
}

bool cPrinterV3::endJob() {
    setPrintLastError(true, 0, "no error!");
    s_jobStarted.exchange(false);
    m_jobState.exchange(0);
    clearJobLists();
    if (!qvSetPrintTerminal()) {
        QV_LOG_ERROR << "terminal print error!";
        return false;
    }
    return true;
}

// Pause and stop end the print at once (the print end goes out between two of the sender's
// exchanges); a running commitJob sees the state at its next wait or pass.
bool cPrinterV3::endPrint(const char* begin, int state) {
    QV_LOG_INFO << begin;
    bool expected = false;
    if (!s_jobStarted.load() || !s_stopRequested.compare_exchange_strong(expected, true)) return false;
    s_jobStarted.exchange(false);
    s_stopRequested.exchange(false);
    setPrintLastError(true, 0, "no error!");
    const bool ended = endJob();
    m_jobState.exchange(state);
    return ended;
}

bool cPrinterV3::pausePrint() { return endPrint("pausePrint begin", kPaused); }
bool cPrinterV3::stopPrint() { return endPrint("stopPrint begin", kStopped); }

bool cPrinterV3::resumePrint() {
    const uint16_t word = 0xA6;
    const uint8_t data = 0x02;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &data, 1);
    unsigned char reply[kReplyBufferSize] = {};
    // Sent once and not judged: the resume stands whatever the printer answers, or if it answers
    // nothing. The answer is still read, so that it cannot stay behind for another command.
    qvPrintSendCommand(frame, reply, kRecvBufferSize, kResumeTimeoutMs, answerFor(frame));
    m_jobState.exchange(0);
    return true;
}
