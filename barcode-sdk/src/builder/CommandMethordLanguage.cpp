/*
 * Gives the commands and queries a plain answer of 2 that sends nothing; the exceptions are the
 * language number and the triangle, which is made of three lines. Behind them stand the helpers
 * that do the real work. Text and bytes leave through the write services of the base, and replies
 * come back as allocated buffers that are turned into strings here. A file listing passes from the
 * query through its own split function and a filter by extension into name slots of fixed width.
 */
#include "valdric/CommandMethordLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/SdkLog.h"
#include "core/MallocBuffer.h"

namespace {
}  // namespace

// The language is only stored; nothing is sent, and the printer is handed on to the base.
CommandMethordLanguage::CommandMethordLanguage(Printer* printer, PrinterLanguage language)
    : CommandMethord(printer), m_language(language) {}

// Here and in the other methods that answer 2, the arguments are ignored and output parameters
// stay unwritten, so a caller must look at the code before it reads a buffer or count.
int CommandMethordLanguage::cmdGetPrinterStatus(tagPrinterStatus*) { return 2; }
int CommandMethordLanguage::cmdGetPrinterStatusEX(tagPrinterStatus*) { return 2; }
// Answers from the value given at construction, without asking the printer.
int CommandMethordLanguage::cmdGetPrinterLanguage() { return m_language; }
int CommandMethordLanguage::cmdGetFormatFileName(char*, unsigned int, unsigned int*, unsigned int*) { return 2; }
int CommandMethordLanguage::cmdGetFormatFileContent(const char*, char*, unsigned int, unsigned int*, unsigned int*) { return 2; }
int CommandMethordLanguage::cmdGetImageFileName(char*, unsigned int, unsigned int*, unsigned int*) { return 2; }
int CommandMethordLanguage::cmdGetFontFileName(char*, unsigned int, unsigned int*, unsigned int*) { return 2; }
int CommandMethordLanguage::cmdGetRemainingMemory(unsigned int*, unsigned int*) { return 2; }
int CommandMethordLanguage::cmdGetPrinterName(char*, unsigned int) { return 2; }
int CommandMethordLanguage::cmdGetPrintSpeed() { return 2; }
int CommandMethordLanguage::cmdGetPrintDensity() { return 2; }
int CommandMethordLanguage::cmdGetPaperMode() { return 2; }
int CommandMethordLanguage::cmdGetResolution() { return 2; }
int CommandMethordLanguage::cmdGetSensorMode() { return 2; }
int CommandMethordLanguage::cmdGetLabellength() { return 2; }
int CommandMethordLanguage::cmdGetFirmwareVersion(char*, unsigned int) { return 2; }
int CommandMethordLanguage::cmdGetSerialNumber(char*, unsigned int) { return 2; }
int CommandMethordLanguage::cmdGetSDKVersion(char*, unsigned int) { return 2; }
int CommandMethordLanguage::cmdGetTearOffset() { return 2; }
int CommandMethordLanguage::cmdGetPrintMode() { return 2; }
int CommandMethordLanguage::cmdGetPrintMethod() { return 2; }
int CommandMethordLanguage::cmdGetPrintVerticalOffset() { return 2; }
int CommandMethordLanguage::cmdGetPrintHorizontalOffset() { return 2; }
int CommandMethordLanguage::cmdGetPrintDirection() { return 2; }
int CommandMethordLanguage::cmdGetPrintPcsNum(int) { return 2; }
int CommandMethordLanguage::cmdReadCount(int*, int*, char*) { return 2; }
int CommandMethordLanguage::cmdPrintLabels(int, int) { return 2; }
int CommandMethordLanguage::cmdFeedLabel() { return 2; }
int CommandMethordLanguage::cmdCutPaper() { return 2; }
int CommandMethordLanguage::cmdCalibrateMedia() { return 2; }
int CommandMethordLanguage::cmdRebootPrinter() { return 2; }
int CommandMethordLanguage::cmdPrintSelfTest() { return 2; }
int CommandMethordLanguage::cmdPrintConfiguration() { return 2; }
int CommandMethordLanguage::cmdReservedControl() { return 2; }
int CommandMethordLanguage::cmdResumePrinting() { return 2; }
int CommandMethordLanguage::cmdPausePrinting() { return 2; }
int CommandMethordLanguage::cmdCancelAllJobs() { return 2; }
int CommandMethordLanguage::cmdRestoreDefaults() { return 2; }
int CommandMethordLanguage::cmdDeleteFile(const char*) { return 2; }
int CommandMethordLanguage::cmdFormatFlash() { return 2; }
int CommandMethordLanguage::cmdSetClock(int, int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdSetPrintSpeed(int) { return 2; }
int CommandMethordLanguage::cmdSetDensity(int) { return 2; }
int CommandMethordLanguage::cmdSetPaperMode(int) { return 2; }
int CommandMethordLanguage::cmdSetSensorMode(int) { return 2; }
int CommandMethordLanguage::cmdSetTearOffset(int) { return 2; }
int CommandMethordLanguage::cmdSetPrintPara(int, int) { return 2; }
int CommandMethordLanguage::cmdSetLabelOffset(int, int) { return 2; }
int CommandMethordLanguage::cmdSetPrintDirection(int) { return 2; }
int CommandMethordLanguage::cmdBindPrinter(unsigned int) { return 2; }
int CommandMethordLanguage::cmdSetReferencePoint(int, int) { return 2; }
int CommandMethordLanguage::cmdStartingCounter(int) { return 2; }
int CommandMethordLanguage::cmdStopCounting() { return 2; }
int CommandMethordLanguage::cmdDownloadFormat(const unsigned char*, unsigned int, const char*) { return 2; }
int CommandMethordLanguage::cmdPrintStoredFormat(const char*, const tagKeyValue*, unsigned int) { return 2; }
int CommandMethordLanguage::cmdDownloadTTF(const unsigned char*, unsigned int, const char*) { return 2; }
int CommandMethordLanguage::cmdDownloadImage(int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdDownloadBMP(const unsigned char*, unsigned int, const char*, int, int) { return 2; }
int CommandMethordLanguage::cmdDownloadPCX(const unsigned char*, unsigned int, const char*) { return 2; }
int CommandMethordLanguage::cmdSetLabelSize(int, int) { return 2; }
int CommandMethordLanguage::cmdPrintText(int, int, const char*, const char*, int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintTextUseTTF(int, int, int, int, int, int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdReserved1(int, int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintBarcode1D(int, int, int, int, const char*, int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintStoredImage(int, int, const char*) { return 2; }
int CommandMethordLanguage::cmdPrintImage(int, int, int, int, const unsigned char*) { return 2; }
int CommandMethordLanguage::cmdPrintStoredGraphic(int, int, int, int, const unsigned char*) { return 2; }
int CommandMethordLanguage::cmdPrintRectangle(int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintEllipse(int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintLine(int, int, int, int, int) { return 2; }
// Draws the sides 1-2, 1-3 and 2-3. Only the code of the last side is returned; those of the first
// two are not looked at. Where cmdPrintLine answers 2, so does the triangle.
int CommandMethordLanguage::cmdPrintTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) {
    cmdPrintLine(x1, y1, x2, y2, thickness);
    cmdPrintLine(x1, y1, x3, y3, thickness);
    return cmdPrintLine(x2, y2, x3, y3, thickness);
}
int CommandMethordLanguage::cmdEndFormat() { return 2; }
int CommandMethordLanguage::cmdReserved2(int) { return 2; }
int CommandMethordLanguage::cmdReserved3(int) { return 2; }
int CommandMethordLanguage::cmdClearPrintBuffer() { return 2; }
int CommandMethordLanguage::cmdStartFormat(int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintBarcodePDF417(int, int, int, const char*, int, int, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintBarcodeQR(int, int, int, const char*, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintBarcodeMAXICODE(int, int, const char*, int, int) { return 2; }
int CommandMethordLanguage::cmdPrintBarcodeDMATRIX(int, int, int, const char*, int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdSelectPrinterCodepage(int) { return 2; }
int CommandMethordLanguage::cmdSetPrintParaValue(int) { return 2; }
int CommandMethordLanguage::cmdSetEnglishFontName(const char*, int) { return 2; }
int CommandMethordLanguage::cmdRfidLogData() { return 2; }
int CommandMethordLanguage::cmdRfidCalibrateTransponderPosition(const char*, const char*, const char*, const char*, int) { return 2; }
int CommandMethordLanguage::cmdRfidWriteFormat(int, int, int, int, const char*, int) { return 2; }
int CommandMethordLanguage::cmdRfidReadFormat(int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdRfidRetriesNum(int) { return 2; }
int CommandMethordLanguage::cmdRfidReadAndWritePowerLevel(int, int) { return 2; }
int CommandMethordLanguage::cmdRfidVerifyEncoding(int) { return 2; }
int CommandMethordLanguage::cmdRfidLockOrUnlockTagMemory(int, int, int, int) { return 2; }
int CommandMethordLanguage::cmdRfidLockMemorySectionPermanently(int, int) { return 2; }
int CommandMethordLanguage::cmdRfidSetUpParameters(int, const char*, int, int, int, int, int) { return 2; }

// Writes each name into a slot of kNameSlot bytes. count and bytes cover all names, including
// those that found no room, so a call with a null destination tells how much space is needed. With
// room for 2 slots and 3 names, two are copied, count is 3 and bytes is 3 x kNameSlot.
void CommandMethordLanguage::copyNames(const std::vector<std::string>& names, char* destination,
                                        unsigned int capacity, unsigned int* count, unsigned int* bytes) {
    unsigned int n = 0;
    for (const auto& name : names) {
        // A slot is written only if it fits whole, so a capacity that is no multiple of kNameSlot
        // leaves its last bytes untouched.
        if (destination && (n + 1) * kNameSlot <= capacity) {
            char* slot = destination + n * kNameSlot;
            // The slot is cleared first and at most kNameSlot - 1 bytes are copied, so even a name
            // cut short ends with a zero and no old bytes stay behind it.
            std::memset(slot, 0, kNameSlot);
            std::memcpy(slot, name.data(), std::min<size_t>(name.size(), kNameSlot - 1));
        }
        ++n;
    }
    if (count) *count = n;
    if (bytes) *bytes = kNameSlot * n;
}

// Splits a path and then holds it to the stricter rules for stored files: drive R or E, in
// capitals, and a name of 1 to 8 characters. E:\LOGO gives "E" and "LOGO"; E:\LOGO12345 is refused
// with 3 because its name has 9. After a refusal by the later checks, drive and name still hold
// the split parts.
int CommandMethordLanguage::storedName(const char* path, std::string& drive, std::string& name) {
    if (int r = splitDriveAndName(path, drive, name)) return r;
    if (drive != "R" && drive != "E") return 3;
    if (!isValidFileName(name.c_str())) return 3;
    return 0;
}

// The length decides, not a closing zero, so the data may contain zero bytes. Null data or a
// length of 0 or less gives an empty string, which send then skips.
std::string CommandMethordLanguage::fieldData(const char* data, int length) {
    return data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

int CommandMethordLanguage::send(const std::string& text) {
    // An empty field's data is no write: every port refuses 0 bytes, which would leave the
    // field's header without its terminator.
    if (text.empty()) return 0;
    unsigned int written = 0;
    writeCommandText(text.data(), static_cast<unsigned int>(text.size()), &written);
    // The code is 0 whenever the write call returns; the count in written is not passed on.
    return 0;
}

// Unlike send, this hands a length of 0 on to the port, so a caller whose data may be empty has to
// test for that first.
int CommandMethordLanguage::sendBytes(const unsigned char* bytes, unsigned int length) {
    unsigned int written = 0;
    writeCommandBytes(bytes, length, &written);
    return 0;
}

// With an end the query goes on waiting, within its time limit, for the rest of an answer that
// comes in pieces; without one it takes what a single gather brings.
std::string CommandMethordLanguage::replyText(const char* query, AnswerEnd end) {
    unsigned int length = 0;
    bsdk::MallocBuffer reply(end ? queryWhole(query, &length, end) : queryText(query, &length));
    // The text stops at the first zero byte, or at length if there is none. It is copied into the
    // string before the buffer goes away.
    return std::string(reinterpret_cast<const char*>(reply.get()), strnlen(reinterpret_cast<const char*>(reply.get()), length));
}

// Copies as much of the reply as fits and always closes it with a zero: a size of 8 takes 7
// characters of a longer reply. A shortened or empty text still answers 0, so the caller cannot
// tell from the code. Without a buffer nothing is asked.
int CommandMethordLanguage::textQuery(const char* query, char* buffer, unsigned int size) {
    if (!buffer || size == 0) return 3;
    const std::string text = replyText(query);
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}


// Asks for a listing, reads it up to its marker and keeps the names that contain one of the
// extensions. extensions has to end with a null pointer, which is what stops the inner loop. count
// and bytes refer to the names kept, not to the whole listing.
int CommandMethordLanguage::listNamesContaining(const Listing& listing, const char* const* extensions,
                                                char* destination, unsigned int capacity, unsigned int* count,
                                                unsigned int* bytes) {
    unsigned int length = 0;
    bool cut = false;
    bsdk::MallocBuffer reply(queryUntilMarker(listing.query, &length, listing.marker, &cut));
    // A cut is only logged. The part that did arrive is still split and filtered, and the method
    // answers 0.
    noteCut(listing.cls, listing.op, cut);
    std::vector<std::string> kept;
    for (const auto& name : listing.split(reply.get(), length)) {
        for (const char* const* e = extensions; *e; ++e) {
            // The extension may stand anywhere in the name, not just at its end, and upper and
            // lower case differ.
            if (name.find(*e) != std::string::npos) {
                kept.push_back(name);
                // Stops at the first match, so a name that contains two of the extensions is
                // listed once.
                break;
            }
        }
    }
    copyNames(kept, destination, capacity, count, bytes);
    return 0;
}

// The size in the message is written out as text, so it has to be changed by hand if the reply
// buffer ever changes.
void CommandMethordLanguage::noteCut(const char* cls, const char* op, bool cut) {
    if (cut) bsdk::logNote(cls, op, "the listing is longer than its 10240-byte reply buffer: cut there.");
}

// Silent when nothing was dropped. The limit of 100 is only named here, not applied: the caller
// counts what it left out.
void CommandMethordLanguage::noteDropped(const char* cls, const char* op, unsigned int dropped) {
    if (dropped == 0) return;
    bsdk::logNote(cls, op,
                  ("the listing names more than 100 files: " + std::to_string(dropped) + " dropped.").c_str());
}
