/*
 * Supplies the default behaviour of a printer object: most operations are refused by writing a
 * failure into the last-error record and returning false, null or 0, so a printer class overrides
 * just what its device can do. Around these defaults sits state shared between threads: the name
 * behind its own lock, the job-progress lists behind the job mutex, and the update progress behind
 * another. Printing code appends to the progress lists through the push methods, and a consumer
 * empties them through the take methods. Entries of the job lists belong together by index, which
 * the push methods preserve by padding.
 */
#include "src/printer/cPrinter.h"

#include <cstdlib>
#include <cstring>

#include "src/control/LastError.h"
#include "src/printer/PrinterStatusTable.h"
#include "unit/log/Log.h"

namespace {

const char kNoSupport[] = "no support!";
constexpr int kSettingsGroup = -3;  // settings, queries and data transfer
constexpr int kJobGroup = 22;       // job and printing entries
constexpr int kFirmwareGroup = 2;   // firmware and front-panel operations

// The constant false lets a refused operation be a single return statement; operations with
// another result type drop it and return their own failure value.
bool noSupport(int code) {
    cPrinter::setPrintLastError(false, code, kNoSupport);
    return false;
}

}  // namespace

cPrinter::cPrinter() {
    m_recvBuffer = static_cast<unsigned char*>(std::calloc(kRecvBufferSize, 1));
}

// Raster and firmware image are released with std::free like the calloc'ed receive buffer, so code
// that fills these pointers must allocate with the malloc family. Null pointers are fine here.
cPrinter::~cPrinter() {
    dropSerial();  // a printer deleted while connected would otherwise keep its port open
    std::free(m_recvBuffer);
    dropPicture();
    std::free(m_firmwareData);
}

// Clearing the pointer makes a second call harmless, and zeroing the size keeps it from describing
// a raster that is gone.
void cPrinter::dropPicture() {
    std::free(m_pictureData);
    m_pictureData = nullptr;
    m_pageRows = 0;
    m_pageWidth = 0;
}

void cPrinter::setPrintLastError(bool success, int code, const std::string& text) {
    LastError::set(success, code, text);
}

// A status found in the table is recorded with the table's code and text; any other is recorded as
// -1 with the number in the text.
void cPrinter::setPrinterStatusError(unsigned status) {
    if (auto e = PrinterStatusTable::find(status)) {
        setPrintLastError(false, e->code, e->text);
    } else {
        // An unknown status is still a failure: leaving the earlier success in the record
        // would report the failed command as "no error!".
        QV_LOG_ERROR << "unknow error:" << status;
        setPrintLastError(false, -1, "unknow error:" + std::to_string(status));
    }
    QV_LOG_ERROR << "---->error:" << LastError::code();
}

bool cPrinter::printImg(const char*, int, int, int, int) { return noSupport(kJobGroup); }
bool cPrinter::printImg2(const char*, int, int, int, int) { return noSupport(kJobGroup); }
// Goes through the virtual stopPrint, so a class that overrides only the stop changes its pause as
// well.
bool cPrinter::pausePrint() { return stopPrint(); }
bool cPrinter::resumePrint() { return true; }
bool cPrinter::stopPrint() { return noSupport(kJobGroup); }
bool cPrinter::setPrinterReset() { return noSupport(kSettingsGroup); }
bool cPrinter::setPrinterAutoShutDownTime(int) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrinterLanguageType(int) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrintLabelType(int) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrintSpeed(int) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrintDensity(int) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrintMode(int) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrintMaterial(bool enable, int) { return enable ? true : noSupport(kSettingsGroup); }
// The refused getters leave their output pointer unwritten, so a caller has to check the result
// before reading the value.
bool cPrinter::getPrintMode(int*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrintSpeed(int*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrintLabelType(int*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrintDensity(int*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterLanguageType(int*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterAutoShutDownTime(int*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterSn(std::string*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterHardwareVersion(std::string*) { return noSupport(kSettingsGroup); }
bool cPrinter::getRfidPara(std::string*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterTagID(std::string*) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterTimes(std::string*) { return noSupport(kSettingsGroup); }

bool cPrinter::getPrinterType(int* typeCode) {
    // Starts from the name the printer has, so that a query the printer leaves unanswered (busy
    // with another exchange) keeps it instead of wiping it.
    std::string scratch = name();
    // The query's own result is ignored, and m_typeCode is read only afterwards because the query
    // updates it. The name was copied out beforehand, so the non-recursive m_nameLock is not held
    // while the query stores a new name.
    getDeviceType(&scratch);
    if (typeCode) *typeCode = m_typeCode;
    return true;
}

bool cPrinter::getPower(int*) { return noSupport(kSettingsGroup); }

unsigned char* cPrinter::receiveData() {
    noSupport(kSettingsGroup);
    return nullptr;
}

bool cPrinter::sendData(const unsigned char*, int) { return noSupport(kSettingsGroup); }
bool cPrinter::getPrinterHighLevelInfo(std::string*) { return noSupport(kSettingsGroup); }
std::string cPrinter::getConnectPrinter() { return name(); }

void cPrinter::setPrinterName(const std::string& name) {
    std::lock_guard<std::mutex> lk(m_nameLock);
    m_name = name;
}

// Returns a copy made while the lock is held; a reference would let a reader see the string while
// another thread replaces it.
std::string cPrinter::name() const {
    std::lock_guard<std::mutex> lk(m_nameLock);
    return m_name;
}
bool cPrinter::getSpeedScope(std::string*) { return noSupport(kSettingsGroup); }
bool cPrinter::getDensityScope(std::string*) { return noSupport(kSettingsGroup); }
// Leaves the bitmap pointer as it is, which tells the caller that it still has to free the bitmap.
bool cPrinter::drawImageBitmap(void*, int32_t, int32_t) { return noSupport(kJobGroup); }

// Frees even though the page is refused, so a caller must not touch or free the raster after a
// false result. An override has to keep this rule.
bool cPrinter::drawImage(unsigned char* raster, int32_t, int32_t) {
    std::free(raster);  // the object owns the raster from this call on
    return noSupport(kSettingsGroup);
}

int32_t cPrinter::commitJob(int32_t, int32_t, std::string) {
    noSupport(kSettingsGroup);
    return 0;
}

bool cPrinter::endJob() { return noSupport(kJobGroup); }
bool cPrinter::startJob(int32_t, int32_t) { return noSupport(kJobGroup); }
bool cPrinter::startPage() { return noSupport(kJobGroup); }
bool cPrinter::endPage() { return noSupport(kJobGroup); }

// Refuses without opening the file; a class that can update overrides this and builds on the
// shared update helpers.
bool cPrinter::updateFirmware(std::string, std::string, std::string, std::string, int) {
    return noSupport(kFirmwareGroup);
}

bool cPrinter::cancleUpdateFirmware() { return noSupport(kFirmwareGroup); }
bool cPrinter::updateFrontpanel(std::string, std::string, std::string) { return noSupport(kFirmwareGroup); }
bool cPrinter::cancelFrontpanelUpdate() { return noSupport(kFirmwareGroup); }
bool cPrinter::getMacAddress(std::string*) { return noSupport(kSettingsGroup); }
bool cPrinter::setPrintPaper(int) { return noSupport(kSettingsGroup); }

bool cPrinter::resetPrinterStuts() {
    m_jobMutex.release();
    return m_progressMutex.release();
}

bool cPrinter::updatePrintCount() { return true; }
// Multiply by 25.4 for dots per inch: 8.0 gives 203.2.
float cPrinter::getPrinterDpi() { return 8.0f; }

// Records the page with copy counter 0.
void cPrinter::pushPrintPage(int32_t printPage) { pushPrintedCopy(0, printPage); }

// Both appends happen under one lock, so a taker cannot see a page without its copy. Lengths and
// EPC texts are left behind here and caught up by the next push that carries them.
void cPrinter::pushPrintedCopy(int32_t copyCounter, int32_t printPage) {
    platform::MutexLock lk(m_jobMutex);
    m_printedCopies.push_back(copyCounter);
    m_printPages.push_back(printPage);
}

namespace {
// The progress lists pair up by index: entries appended without a value of this list (a page
// that printed no copy) get an empty one, so the next value lands on its own entry.
template <class T>
void padTo(std::vector<T>& list, size_t size) {
    // Only ever grows the list. With three pages and one length recorded, two 0.0 entries are
    // added, and the next length lands at index 3 beside the fourth page.
    if (list.size() < size) list.resize(size);
}
}  // namespace

void cPrinter::pushPrintedCopy(int32_t copyCounter, int32_t printPage, double lengthMm) {
    platform::MutexLock lk(m_jobMutex);
    // Must come before the page is appended: padding to the new size would fill this page's own
    // slot with 0 and push its length one index too far.
    padTo(m_pageLengths, m_printPages.size());
    m_printedCopies.push_back(copyCounter);
    m_printPages.push_back(printPage);
    m_pageLengths.push_back(lengthMm);
}

void cPrinter::pushPrintedCopy(int32_t copyCounter, int32_t printPage, double lengthMm, const std::string& epc) {
    platform::MutexLock lk(m_jobMutex);
    padTo(m_pageLengths, m_printPages.size());
    padTo(m_epcCodes, m_printPages.size());
    m_printedCopies.push_back(copyCounter);
    m_printPages.push_back(printPage);
    m_pageLengths.push_back(lengthMm);
    m_epcCodes.push_back(epc);
}

namespace {
// Whatever out held before is discarded. The clear is needed because a moved-from vector has no
// guaranteed content, and a leftover entry would be delivered twice.
template <class T>
void takeAll(std::vector<T>& out, std::vector<T>& list) {
    out = std::move(list);
    list.clear();
}
}  // namespace

// Takes the four lists under one lock so that no push falls between them and shifts the pairing.
// Nothing is padded here: lengths and epcCodes may be shorter than pages, even empty, so check
// their sizes before indexing.
void cPrinter::takeCompletedPages(std::vector<int>& pages, std::vector<int>& copies, std::vector<double>& lengths,
                                  std::vector<std::string>& epcCodes) {
    platform::MutexLock lk(m_jobMutex);
    takeAll(pages, m_printPages);
    takeAll(copies, m_printedCopies);
    takeAll(lengths, m_pageLengths);
    takeAll(epcCodes, m_epcCodes);
}

// The page lengths are written under the job mutex, so they are taken under it too.
void cPrinter::takePageLengths(std::vector<double>& lengths) {
    platform::MutexLock lk(m_jobMutex);
    // The pages stay behind, so indexes still count from them: with two pages held, the next
    // length pushed follows two 0 entries, at index 2.
    takeAll(lengths, m_pageLengths);
}

void cPrinter::pushUpdateProgress(int percent) {
    platform::MutexLock lk(m_progressMutex);
    m_updateProgress.push_back(percent);
}

// Hands over the percentages in the order they were pushed and leaves the list empty, so each
// value is delivered once; values comes back empty when nothing is new.
void cPrinter::takeUpdateProgress(std::vector<int>& values) {
    platform::MutexLock lk(m_progressMutex);
    takeAll(values, m_updateProgress);
}
