/*
 * Answers queries about one printer by asking the builder and handing its replies to the caller,
 * with shared helpers for each kind: status and flag for the state, listNames for stored files,
 * textQuery for texts, settingRead for numbers. Names, contents and texts land in a zeroed work
 * buffer first and are cut to size before they reach the caller's memory. Listings and format
 * contents take a size call and then a data call on the same thread, linked through t_sizesAsked.
 * Failures leave as ExceptionSDK pointers, and the argument checks rely on m_binding.fail not
 * returning.
 */
#include "printer/PrinterQueryLanguage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/StatusRecord.h"
#include "valdric/ExceptionSDK.h"

namespace {
// Callers put the size of their own record in its size field; comparing it with these constants
// detects a caller built with a different layout.
constexpr uint32_t kStatusSize = sizeof(tagPrinterStatus);
constexpr uint32_t kSettingSize = sizeof(tagPrinterSetting);
constexpr const char* kVersion = "V1.0";

// Parts are told apart by a counter, not by address: a later part may be created where a destroyed
// one stood, and would otherwise pick up sizes still kept for the old one. Atomic, because parts
// may be made on several threads.
std::atomic<uint64_t> g_nextPartId{1};

// The sizes that this thread's size calls of the two-call queries reported and that no data call
// of the same query has used yet, by part, operation and stored format. Each thread has its own,
// and they die with it.
using SizeAsked = std::tuple<uint64_t, std::string, std::string>;  // part, operation, format
thread_local std::map<SizeAsked, unsigned int> t_sizesAsked;

// Works in place and only shortens, so the name still fits its slot. DropExtension cuts at the
// last dot: "A.B.ZPL" becomes "A.B", and a name without a dot stays whole. CopyAsListed matches
// neither branch.
void applyForm(char* name, QueryTraits::NameForm form) {
    if (form == QueryTraits::CutCrLf) {
        PrinterQueryLanguage::cutCrLf(name);
    } else if (form == QueryTraits::DropExtension) {
        if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    }
}
}  // namespace

PrinterQueryLanguage::PrinterQueryLanguage(Printer* printer, PrinterLanguage language, const char* className,
                                           const QueryTraits& traits)
    : PrinterQuery(printer, language),
      m_binding(className, printer, language),
      m_traits(traits),
      m_id(g_nextPartId.fetch_add(1)) {}

void PrinterQueryLanguage::cutCrLf(char* text) {
    const size_t n = std::strlen(text);
    // The CR LF pair may stand anywhere, but the cut is made at the last CR, which need not belong
    // to it: "V1" CR LF becomes "V1", while "A" CR LF "B" CR "C" keeps everything up to "B".
    // Finding the pair also guarantees that strrchr below has a CR to find.
    if (n < 2 || !std::strstr(text, "\r\n")) return;
    *std::strrchr(text, '\r') = '\0';
}

// Called ahead of the argument checks, so a refused query reports code 11 even when its pointers
// are NULL. One bit can cover several queries, as Settings does.
void PrinterQueryLanguage::refuseIf(uint32_t operation, const char* op) const {
    if (m_traits.refused & operation) m_binding.refuse(op);
}

// Status.

void PrinterQueryLanguage::status(const char* op, tagPrinterStatus* printer_status, bool extended) {
    m_binding.in(op);
    if (!printer_status) m_binding.fail(op, "printer_status is NULL.", 2);
    // Checked before the flags are cleared, so that a record of another layout is not written to.
    if (printer_status->size != kStatusSize) m_binding.fail(op, "SDK_VERSION_NOT_MATCH.", 15);
    bsdk::clearStatusFlags(printer_status);
    CommandMethord* builder = getCommandMethord();
    extended ? builder->cmdGetPrinterStatusEX(printer_status) : builder->cmdGetPrinterStatus(printer_status);
    m_binding.out(op);
}

void PrinterQueryLanguage::getPrinterStatus(tagPrinterStatus* printer_status) {
    status("getPrinterStatus", printer_status, false);
}

void PrinterQueryLanguage::getPrinterStatusEX(tagPrinterStatus* printer_status) {
    // Without an extended status the record is left as it was and is not even checked, so NULL or
    // a wrong size raises no error here.
    if (!m_traits.extendedStatus) {
        m_binding.in("getPrinterStatusEX");
        return;
    }
    status("getPrinterStatusEX", printer_status, true);
}

PrinterLanguage PrinterQueryLanguage::getPrinterLanguage() {
    m_binding.in("getPrinterLanguage");
    // The answer comes from the builder, not from the language given to the constructor.
    return static_cast<PrinterLanguage>(getCommandMethord()->cmdGetPrinterLanguage());
}

// Fetches a whole status record and returns the one field that the member pointer selects. Reading
// several flags this way makes one builder call for each, so they may describe different moments;
// getPrinterStatus takes them from a single call.
unsigned int PrinterQueryLanguage::flag(const char* op, uint32_t tagPrinterStatus::*field) {
    m_binding.in(op);
    // Zeroed, so a field that the builder does not fill reads as 0.
    tagPrinterStatus record{};
    getCommandMethord()->cmdGetPrinterStatus(&record);
    m_binding.out(op);
    return record.*field;
}

unsigned int PrinterQueryLanguage::isReadyToPrint() { return flag("isReadyToPrint", &tagPrinterStatus::ready); }
unsigned int PrinterQueryLanguage::isPaused() { return flag("isPaused", &tagPrinterStatus::paused); }
unsigned int PrinterQueryLanguage::isPaperOut() { return flag("isPaperOut", &tagPrinterStatus::paperOut); }
unsigned int PrinterQueryLanguage::isPaperNearOut() { return flag("isPaperNearOut", &tagPrinterStatus::paperNearOut); }
unsigned int PrinterQueryLanguage::isHeadTooHot() { return flag("isHeadTooHot", &tagPrinterStatus::headTooHot); }
unsigned int PrinterQueryLanguage::isHeadOpened() { return flag("isHeadOpened", &tagPrinterStatus::headOpened); }
unsigned int PrinterQueryLanguage::isReceiveBufferFull() {
    return flag("isReceiveBufferFull", &tagPrinterStatus::receiveBufferFull);
}
unsigned int PrinterQueryLanguage::isRibbonOut() { return flag("isRibbonOut", &tagPrinterStatus::ribbonOut); }
unsigned int PrinterQueryLanguage::isRibbonNearOut() { return flag("isRibbonNearOut", &tagPrinterStatus::ribbonNearOut); }
unsigned int PrinterQueryLanguage::isCutterError() { return flag("isCutterError", &tagPrinterStatus::cutterError); }
unsigned int PrinterQueryLanguage::isPrinterBusy() { return flag("isPrinterBusy", &tagPrinterStatus::printerBusy); }
unsigned int PrinterQueryLanguage::hasOtherError() { return flag("hasOtherError", &tagPrinterStatus::otherError); }

// Stored files and memory.

void PrinterQueryLanguage::listNames(const char* op, ListFn list, QueryTraits::NameForm form, char* file_names,
                                     unsigned int* file_count, unsigned int* need_bytes) {
    m_binding.in(op);
    if (!need_bytes) m_binding.fail(op, "need_bytes is NULL.", 2);
    // Only both pointers NULL make a size call. With file_count alone the call still fetches the
    // listing, but returns just the count.
    const bool sizeCall = !file_names && !file_count;
    // The printer may list more by the data call than the size call reported.
    const std::optional<unsigned int> room = sizeCall ? std::nullopt : callerRoom(op, "", *need_bytes);
    std::vector<char> work;
    unsigned int count = 0;
    try {
        if (sizeCall) {
            (getCommandMethord()->*list)(nullptr, 0, nullptr, need_bytes);
        } else {
            // 100 slots of 260 bytes, 26000 in total. The builder writes here and not into the
            // caller's buffer, which may have room for fewer names.
            work.assign(kNameSlot * kMaxNames, '\0');
            (getCommandMethord()->*list)(work.data(), static_cast<unsigned int>(work.size()), &count, need_bytes);
            if (file_count) *file_count = count;
        }
    } catch (ExceptionSDK*) {
        m_binding.error(op, (std::string(op) + " failed.").c_str());
        // Rethrows the same pointer, so it must not be deleted here.
        throw;
    }
    // Reached only when the builder did not throw, so a failed size call leaves no size behind for
    // the data call.
    if (sizeCall) sizeReported(op, "", *need_bytes);
    if (file_names) {
        // The work buffer holds the whole listing; a longer one was cut by the builder. A caller
        // that states no room and was told no size has sized its buffer by the query's own.
        const unsigned int listed = std::min(count, kMaxNames);
        // Whole slots only: a room of 600 bytes gives 600 / 260 = 2 names. If 3 are listed, the
        // caller gets 2 names, a file_count of 2 and code 10. With no room known, 10240 / 260 = 39
        // names are allowed.
        const unsigned int names = std::min(listed, room.value_or(kNameWork) / kNameSlot);
        for (unsigned int i = 0; i < names; ++i) {
            char name[kNameSlot];
            const char* slot = work.data() + i * kNameSlot;
            // The search stops at 259 characters, so a slot without a terminator does not run into
            // the next one and name keeps a byte for its own.
            const size_t n = strnlen(slot, kNameSlot - 1);
            std::memcpy(name, slot, n);
            name[n] = '\0';
            applyForm(name, form);
            // Names keep a fixed stride of 260 bytes in the caller's buffer too: name 2 starts at
            // byte 520. The rest of each slot is not written.
            std::memcpy(file_names + i * kNameSlot, name, std::strlen(name) + 1);
        }
        if (names < listed) {
            // need_bytes tells the size needed; the count, the names that are in the buffer.
            if (file_count) *file_count = names;
            m_binding.fail(op, "INSUFFICIENT_BUFFER.", 10);
        }
    }
    m_binding.out(op);
}

void PrinterQueryLanguage::getFormatFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) {
    // Of the three listings only this one can be refused; images and fonts are listed in each
    // language.
    refuseIf(QueryTraits::FormatNames, "getFormatFileName");
    listNames("getFormatFileName", &CommandMethord::cmdGetFormatFileName, m_traits.formatNames, file_names, file_count,
              need_bytes);
}

void PrinterQueryLanguage::getImageFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) {
    listNames("getImageFileName", &CommandMethord::cmdGetImageFileName, m_traits.imageNames, file_names, file_count,
              need_bytes);
}

void PrinterQueryLanguage::getFontFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) {
    listNames("getFontFileName", &CommandMethord::cmdGetFontFileName, m_traits.fontNames, file_names, file_count,
              need_bytes);
}

void PrinterQueryLanguage::getFormatFileContent(const char* file_name, char* content, unsigned int* content_bytes,
                                                unsigned int* need_bytes) {
    const char* op = "getFormatFileContent";
    refuseIf(QueryTraits::FormatContent, op);
    m_binding.in(op);
    if (!file_name) m_binding.fail(op, "file_name is NULL.", 2);
    if (!*file_name) m_binding.fail(op, "file_name is invalid.", 2);
    if (!need_bytes) m_binding.fail(op, "need_bytes is NULL.", 2);
    // With formatExtension, "LABEL" is asked for as "LABEL.ZPL". This full name is also the key of
    // the remembered size, so the size call and the data call must name the same file.
    const std::string stored = std::string(file_name) + (m_traits.formatExtension ? ".ZPL" : "");
    const bool sizeCall = !content && !content_bytes;
    // need_bytes works both ways: it brings the caller's room in and takes the needed size out.
    // The room must therefore be read before the builder call overwrites it.
    const std::optional<unsigned int> room = sizeCall ? std::nullopt : callerRoom(op, stored, *need_bytes);
    std::vector<char> work;
    try {
        if (sizeCall) {
            getCommandMethord()->cmdGetFormatFileContent(stored.c_str(), nullptr, 0, nullptr, need_bytes);
        } else {
            work.assign(kContentBuffer, '\0');
            getCommandMethord()->cmdGetFormatFileContent(stored.c_str(), work.data(), kContentBuffer, content_bytes,
                                                         need_bytes);
        }
    } catch (ExceptionSDK*) {
        m_binding.error(op, "getFormatFileContent failed.");
        throw;
    }
    if (sizeCall) sizeReported(op, stored, *need_bytes);
    if (content && !work.empty()) {
        // need_bytes now holds the builder's figure, which can exceed what the work buffer took,
        // hence the limit.
        const unsigned int received = std::min(*need_bytes, kContentBuffer);
        // With 3000 bytes received and a room of 2000, the caller gets 2000 bytes, content_bytes
        // 2000, need_bytes 3000 and code 10. No terminator is added, so the length has to come
        // from content_bytes.
        const unsigned int copied = room ? std::min(received, *room) : received;
        std::memcpy(content, work.data(), copied);
        if (copied < received) {
            // need_bytes tells the size needed; content_bytes, the bytes that are in the buffer.
            if (content_bytes) *content_bytes = copied;
            m_binding.fail(op, "INSUFFICIENT_BUFFER.", 10);
        }
    }
    m_binding.out(op);
}

std::optional<unsigned int> PrinterQueryLanguage::callerRoom(const char* op, const std::string& about,
                                                             unsigned int handed) const {
    std::optional<unsigned int> told;
    // The remembered size is taken out before handed is looked at, so it cannot serve a later
    // call. After a size call that told 520, a data call with need_bytes 0 has room for 2 names; a
    // second one with 0 finds nothing and falls back to the default room.
    if (auto it = t_sizesAsked.find({m_id, op, about}); it != t_sizesAsked.end()) {
        told = it->second;
        t_sizesAsked.erase(it);
    }
    if (handed != 0) return handed;
    return told;
}

void PrinterQueryLanguage::sizeReported(const char* op, const std::string& about, unsigned int bytes) const {
    // A repeated size call replaces the earlier figure. The map belongs to the thread and not to
    // the part, which is why a const method can change it.
    t_sizesAsked[{m_id, op, about}] = bytes;
}

void PrinterQueryLanguage::getRemainingMemory(unsigned int* flash_bytes, unsigned int* ram_bytes) {
    const char* op = "getRemainingMemory";
    m_binding.in(op);
    // Both results are required; one NULL is enough to fail, before the builder is asked.
    if (!flash_bytes || !ram_bytes) m_binding.fail(op, m_traits.memoryNullReason, 2);
    getCommandMethord()->cmdGetRemainingMemory(flash_bytes, ram_bytes);
    m_binding.out(op);
}

// Texts.

char* PrinterQueryLanguage::textQuery(const char* op, const char* nullReason, TextFn query, unsigned int size,
                                      char* buf) {
    m_binding.in(op);
    if (!buf) m_binding.fail(op, nullReason, 2);
    std::vector<char> work(size, '\0');
    (getCommandMethord()->*query)(work.data(), size);
    // Ends a reply that filled the buffer, at the cost of its last byte. This must come before
    // cutCrLf, which reads up to a terminator.
    work[size - 1] = '\0';
    cutCrLf(work.data());
    // Nothing here knows the size of buf. The caller must provide for the longest text, size bytes
    // with its terminator: 260 for the printer name, 128 for firmware version and serial number.
    std::memcpy(buf, work.data(), std::strlen(work.data()) + 1);
    m_binding.out(op);
    return buf;
}

char* PrinterQueryLanguage::getPrinterName(char* printer_name) {
    return textQuery("getPrinterName", "printer_name is NULL.", &CommandMethord::cmdGetPrinterName, kNameBuffer,
                     printer_name);
}

char* PrinterQueryLanguage::getFirmwareVersion(char* buf) {
    return textQuery("getFirmwareVersion", "buf is NULL.", &CommandMethord::cmdGetFirmwareVersion, kTextBuffer, buf);
}

char* PrinterQueryLanguage::getSerialNumber(char* buf) {
    // The serial number is refused together with the settings, while printer name and firmware
    // version carry no such check.
    refuseIf(QueryTraits::Settings, "getSerialNumber");
    return textQuery("getSerialNumber", "buf is NULL.", &CommandMethord::cmdGetSerialNumber, kTextBuffer, buf);
}

char* PrinterQueryLanguage::getSDKVersion(char* buf) {
    const char* op = "getSDKVersion";
    m_binding.in(op);
    if (!buf) m_binding.fail(op, "buf is NULL.", 2);
    // Needs no builder call; "V1.0" takes 5 bytes with its terminator.
    std::memcpy(buf, kVersion, std::strlen(kVersion) + 1);
    m_binding.out(op);
    return buf;
}

// Settings.

int PrinterQueryLanguage::settingRead(const char* op, ValueFn read) {
    // Takes the builder operation as a member pointer, so a new setting needs only a name and an
    // operation. The value is returned as the builder gave it, and no out line is written.
    refuseIf(QueryTraits::Settings, op);
    m_binding.in(op);
    return (getCommandMethord()->*read)();
}

unsigned int PrinterQueryLanguage::getPrintSpeed() {
    // The builder's figure is ten times the returned one, and the division drops the remainder: 45
    // gives 4.
    return static_cast<unsigned int>(settingRead("getPrintSpeed", &CommandMethord::cmdGetPrintSpeed)) / 10u;
}
int PrinterQueryLanguage::getPrintDensity() { return settingRead("getPrintDensity", &CommandMethord::cmdGetPrintDensity); }
int PrinterQueryLanguage::getPaperMode() { return settingRead("getPaperMode", &CommandMethord::cmdGetPaperMode); }
int PrinterQueryLanguage::getResolution() { return settingRead("getResolution", &CommandMethord::cmdGetResolution); }
int PrinterQueryLanguage::getSensorMode() { return settingRead("getSensorMode", &CommandMethord::cmdGetSensorMode); }
int PrinterQueryLanguage::getLabellength() { return settingRead("getLabellength", &CommandMethord::cmdGetLabellength); }
int PrinterQueryLanguage::getTearOffset() { return settingRead("getTearOffset", &CommandMethord::cmdGetTearOffset); }
int PrinterQueryLanguage::getPrintMode() { return settingRead("getPrintMode", &CommandMethord::cmdGetPrintMode); }
int PrinterQueryLanguage::getPrintMethod() { return settingRead("getPrintMethod", &CommandMethord::cmdGetPrintMethod); }
int PrinterQueryLanguage::getPrintVerticalOffset() {
    return settingRead("getPrintVerticalOffset", &CommandMethord::cmdGetPrintVerticalOffset);
}
int PrinterQueryLanguage::getPrintHorizontalOffset() {
    return settingRead("getPrintHorizontalOffset", &CommandMethord::cmdGetPrintHorizontalOffset);
}
int PrinterQueryLanguage::getPrintDirection() {
    // The logged name comes from the traits, since it differs between languages.
    return settingRead(m_traits.directionName, &CommandMethord::cmdGetPrintDirection);
}

void PrinterQueryLanguage::getPrinterSetting(tagPrinterSetting* printer_setting) {
    const char* op = "getPrinterSetting";
    // The getters called below test the same Settings bit, so a refusal happens here, under this
    // query's name, before the record is touched.
    refuseIf(QueryTraits::Settings, op);
    m_binding.in(op);
    if (!printer_setting) m_binding.fail(op, "printer_setting is NULL.", 2);
    if (printer_setting->size != kSettingSize) m_binding.fail(op, "SDK_VERSION_NOT_MATCH.", 15);
    tagPrinterSetting& s = *printer_setting;
    // Each field is read through its public getter, so each makes its own builder call and log
    // lines, and printSpeed arrives already divided by ten. An exception midway leaves the earlier
    // fields filled in.
    s.printDensity = getPrintDensity();
    s.printSpeed = getPrintSpeed();
    s.paperMode = getPaperMode();
    s.printMethod = getPrintMethod();
    s.printMode = getPrintMode();
    s.resolution = getResolution();
    s.sensorMode = getSensorMode();
    s.printDirection = getPrintDirection();
    s.labelLength = getLabellength();
    s.horizontalOffset = getPrintHorizontalOffset();
    s.verticalOffset = getPrintVerticalOffset();
    s.tearOffset = getTearOffset();
    // These getters write straight into the record's arrays, which must have the room that
    // textQuery asks of a caller: 128 bytes for firmwareVersion and serialNumber, 260 for
    // printerName. An exception from them is logged under this query's name as well and then
    // passed on.
    try {
        getFirmwareVersion(s.firmwareVersion);
        getPrinterName(s.printerName);
        getSerialNumber(s.serialNumber);
        getSDKVersion(s.sdkVersion);
    } catch (ExceptionSDK*) {
        m_binding.error(op, "getPrinterSetting failed.");
        throw;
    }
    s.size = kSettingSize;
    m_binding.out(op);
}

// Counters.

int PrinterQueryLanguage::getPrintPcsNum(bool listen_only) {
    refuseIf(QueryTraits::Counters, "getPrintPcsNum");
    m_binding.in("getPrintPcsNum");
    // The builder takes the flag as a number, 1 or 0.
    return getCommandMethord()->cmdGetPrintPcsNum(listen_only ? 1 : 0);
}

int PrinterQueryLanguage::readCount(int* count, int* second_count, char* status_flags) {
    refuseIf(QueryTraits::Counters, "readCount");
    m_binding.in("readCount");
    // The pointers are not checked here; whether one may be NULL is up to the builder.
    return getCommandMethord()->cmdReadCount(count, second_count, status_flags);
}
