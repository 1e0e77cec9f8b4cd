/*
 * Turns each overridden printer command into one recorded text and a canned answer. The commands
 * run through note(), directly or by way of reply(), read(), list() and download(), so the record
 * and the scripted exception work alike for queries, settings and downloads. Scripted puts such a
 * builder behind a printer by way of the builder-maker seam, and LogLines collects log lines
 * through the line observer into a global list under a mutex.
 */
#include "ScriptedBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "TestSeams.h"

namespace bsdktest {

// The call is recorded before the throw, so a test can still see the operation that failed. The
// exception is thrown as a pointer from new, and whoever catches it has to delete it.
int ScriptedBuilder::note(const std::string& call) {
    calls.push_back(call);
    if (throwCode) throw new ExceptionSDK(static_cast<ExceptionSDK::tagExceptionCommunicationValue>(throwCode));
    return result;
}

// The scripted result is ignored here; only throwCode can make a text query fail. size counts the
// terminator: with size 3, "TEXT" arrives as "TE".
int ScriptedBuilder::reply(const char* call, char* buffer, unsigned int size) {
    note(call);
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}

int ScriptedBuilder::read(const char* call) {
    note(call);
    return value;
}

// Each name takes a slot of 260 bytes, zero-filled and cut at 259 characters so that it stays
// terminated. Names that no longer fit are still counted: three names with cap 600 fill two slots,
// yet count is 3 and bytes 780. A null d asks for the sizes only and is recorded as "size".
int ScriptedBuilder::list(const char* call, char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) {
    note(std::string(call) + (d ? " into " + std::to_string(cap) : " size"));
    unsigned int i = 0;
    for (const auto& n : names) {
        if (d && (i + 1) * 260 <= cap) {
            std::memset(d + i * 260, 0, 260);
            std::memcpy(d + i * 260, n.data(), std::min<size_t>(n.size(), 259));
        }
        ++i;
    }
    if (count) *count = i;
    if (bytes) *bytes = 260 * i;
    return 0;
}

int ScriptedBuilder::cmdGetPrinterStatus(tagPrinterStatus* s) {
    // The recorded size is the one the caller put into the struct, so a test can check that it was
    // filled in before the call.
    note("status " + std::to_string(s->size));
    s->paused = 1;
    return 0;
}

int ScriptedBuilder::cmdGetFormatFileName(char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) {
    return list("formats", d, cap, count, bytes);
}
int ScriptedBuilder::cmdGetImageFileName(char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) {
    return list("images", d, cap, count, bytes);
}
int ScriptedBuilder::cmdGetFontFileName(char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) {
    return list("fonts", d, cap, count, bytes);
}

int ScriptedBuilder::cmdGetFormatFileContent(const char* name, char* d, unsigned int cap, unsigned int* length,
                                             unsigned int* bytes) {
    note(std::string("content ") + name);
    // Copies at most cap bytes and adds no terminator, while both lengths report the whole text
    // even when the copy was cut.
    if (d) std::memcpy(d, text.data(), std::min<size_t>(text.size(), cap));
    if (length) *length = static_cast<unsigned int>(text.size());
    *bytes = static_cast<unsigned int>(text.size());
    return 0;
}

int ScriptedBuilder::cmdSetClock(int mo, int d, int y, int h, int mi, int s) {
    char t[96];
    std::snprintf(t, sizeof t, "clock %d %d %d %d %d %d", mo, d, y, h, mi, s);
    return note(t);
}

int ScriptedBuilder::cmdSetPrintPara(int mode, int method) {
    return note("para " + std::to_string(mode) + " " + std::to_string(method));
}

int ScriptedBuilder::cmdSetLabelOffset(int shift, int top) {
    return note("offset " + std::to_string(shift) + " " + std::to_string(top));
}

int ScriptedBuilder::cmdPrintStoredFormat(const char* name, const tagKeyValue* f, unsigned int count) {
    // Kept before note(), so the fields can be examined even when the script makes the call throw.
    fields.assign(f, f + count);
    return note(std::string("format ") + name + " " + std::to_string(count));
}

// Keeps the last payload only, and does so before note() can throw. The byte count ends the
// recorded text: 500 bytes sent as "ttf A" read "ttf A 500".
int ScriptedBuilder::download(const std::string& call, const unsigned char* b, unsigned int n) {
    bytes.assign(b, b + n);
    return note(call + " " + std::to_string(n));
}

int ScriptedBuilder::cmdDownloadTTF(const unsigned char* b, unsigned int n, const char* name) {
    return download(std::string("ttf ") + name, b, n);
}
int ScriptedBuilder::cmdDownloadBMP(const unsigned char* b, unsigned int n, const char* name, int mode, int threshold) {
    return download("bmp " + std::string(name) + " " + std::to_string(mode) + " " + std::to_string(threshold), b, n);
}
int ScriptedBuilder::cmdDownloadPCX(const unsigned char* b, unsigned int n, const char* name) {
    return download(std::string("pcx ") + name, b, n);
}

namespace {
CommandMethord* makeScripted(Printer* p) { return new ScriptedBuilder(p); }

std::mutex g_linesLock;
std::vector<std::string> g_lines;
// Runs on whichever thread writes the log line, hence the lock around the shared list.
void keepLine(bool error, const char* line) {
    std::lock_guard<std::mutex> g(g_linesLock);
    g_lines.push_back(std::string(error ? "E " : "") + line);
}
}  // namespace

Scripted::Scripted(PrinterLanguage language) {
    // The maker is set only while the rig is constructed, so builders made later for other
    // printers are the languages' own. The cast below yields null if the rig's builder is of
    // another type.
    valdric_test::setBuilderMaker(&makeScripted);
    rig = std::make_unique<GvrZRig>(language);
    valdric_test::setBuilderMaker(nullptr);
    builder = dynamic_cast<ScriptedBuilder*>(rig->builder());
}

LogLines::LogLines() {
    {
        // Lines of an earlier LogLines are dropped before the observer is set. The list is global,
        // so two objects alive at once would share it.
        std::lock_guard<std::mutex> g(g_linesLock);
        g_lines.clear();
    }
    valdric_test::setLineObserver(&keepLine);
}

LogLines::~LogLines() { valdric_test::setLineObserver(nullptr); }

std::vector<std::string> LogLines::lines() const {
    // Returns a copy made under the lock, so callers can walk it while other threads go on
    // logging.
    std::lock_guard<std::mutex> g(g_linesLock);
    return g_lines;
}

std::vector<std::string> LogLines::with(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& l : lines())
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

int openDescriptors() {
    int n = 0;
    // The iterator's own descriptor on the folder is counted too, so compare two results rather
    // than rely on one number.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace bsdktest
