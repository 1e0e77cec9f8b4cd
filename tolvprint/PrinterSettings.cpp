// Printer settings and queries: the printer data values a queue keeps, its online state, its
// jobs, and the properties window (which this platform does not have).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "CTolvprint.h"
#include "Tolvprint.h"

namespace tolv {

using platform::PrintSpooler;

namespace {

// Lies above the highest value in the table below (14), so it cannot be mistaken for a real
// setting.
constexpr int kNotSet = 255;

struct PrinterValue {
    int id;
    const char* name;
    int highest;  // accepted: 0..highest, or kNotSet
};

constexpr PrinterValue kPrinterValues[] = {
    {.id = 1, .name = "GapType", .highest = 3},
    {.id = 2, .name = "PrintDarkness", .highest = 14},
    {.id = 3, .name = "PrintSpeed", .highest = 4},
};

const PrinterValue* printerValueOf(int id) {
    for (const PrinterValue& v : kPrinterValues) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

// Needs a capacity of at least 1, as capacity - 1 is unsigned. With 261 bytes, up to 260 bytes of
// text are copied and the last place is left for the zero.
void copyText(char* to, size_t capacity, const std::string& text) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// Two names of one queue: blanks and '_' alike, letter case ignored (as the spooler compares).
bool sameQueue(const std::string& a, const std::string& b) {
    return strcasecmp(PrintSpooler::queueNameOf(a).c_str(), PrintSpooler::queueNameOf(b).c_str()) == 0;
}

}  // namespace

// Nothing stays open: the result is a copy of what the spooler reported at this moment, so callers
// look the printer up again on each operation. An empty name and a failed lookup both give no
// value.
std::optional<PrintSpooler::PrinterInfo> CTolvprint::openPrinterHandle(const std::string& name) {
    PrintSpooler::PrinterInfo info;
    if (name.empty() || PrintSpooler::findPrinter(name, info) != PrintSpooler::Result::Ok) return std::nullopt;
    return info;
}

// The output is set to 255 before the printer is looked up, so later failures leave a defined
// value behind. The printer is checked before the id: an unknown id on a printer that cannot be
// found gives 2, not 1.
int CTolvprint::GetParam(int id, int* value) {
    if (!value) return kBadArgument;
    *value = kNotSet;
    if (printerName.empty()) return kNoPrinter;
    const std::optional<PrintSpooler::PrinterInfo> printer = openPrinterHandle(printerName);
    if (!printer) return kSystemFailure;
    const PrinterValue* v = printerValueOf(id);
    if (!v) return kBadArgument;
    std::optional<int> stored;
    // A value that is missing or cannot be read is no error here: the result is still 0 and the
    // output stays 255.
    if (PrintSpooler::readPrinterValue(printer->queue, v->name, stored) == PrintSpooler::Result::Ok && stored)
        *value = *stored;
    return kOk;
}

int CTolvprint::SetParam(int id, int value) {
    if (printerName.empty()) return kNoPrinter;
    const std::optional<PrintSpooler::PrinterInfo> printer = openPrinterHandle(printerName);
    if (!printer) return kSystemFailure;
    const PrinterValue* v = printerValueOf(id);
    if (!v) return kBadArgument;
    // 255 passes for each id and is written like any other value. For id 3, 0 to 4 and 255 are
    // accepted, while 5 gives 2.
    if (value != kNotSet && (value < 0 || value > v->highest)) return kSystemFailure;
    return PrintSpooler::writePrinterValue(printer->queue, v->name, value) == PrintSpooler::Result::Ok ? kOk
                                                                                                  : kSystemFailure;
}

int CTolvprint::IsPrinterOnline() {
    if (printerName.empty()) return kNoPrinter;
    const std::optional<PrintSpooler::PrinterInfo> printer = openPrinterHandle(printerName);
    // A queue that cannot be found and one that is offline give the same code.
    return printer && printer->online() ? kOk : kNoPrinter;
}

int CTolvprint::GetJobInfo(const char* name, int id, void* buffer) {
    constexpr int kNothing = -1;
    constexpr int kFailure = -2;
    std::string printer = printerName;
    if (name && *name) {
        // The remembered job id belongs to the opened printer, so with id 0 another printer's name
        // has nothing to report. With an explicit id the name may be that of a different printer.
        if (id == 0 && !sameQueue(name, printerName)) return kNothing;
        printer = name;
    }
    if (id == 0) {
        // 0 means that no spooler job is remembered, so there is no id to ask for.
        if (jobId == 0) return kNothing;
        id = jobId;
    }
    if (printer.empty() || printer.size() > kMaxPrinterName) return kFailure;
    PrintSpooler::JobInfo job;
    switch (PrintSpooler::findJob(printer, id, job)) {
    case PrintSpooler::Result::Ok:
        break;
    // A job unknown to the spooler is an ordinary answer, unlike the failures below.
    case PrintSpooler::Result::NoJob:
        return 0;
    default:
        return kFailure;
    }
    // A job that has completed or was cancelled has left the queue.
    if (!job.active()) return 0;
    if (buffer) {
        // Zeroed first, so the unused ends of the text arrays hold no leftover memory when the
        // whole record is copied out.
        TvkJobInfo record{};
        record.jobId = job.id;
        copyText(record.printerName, sizeof record.printerName, PrintSpooler::shownNameOf(job.queue));
        copyText(record.document, sizeof record.document, job.name);
        copyText(record.userName, sizeof record.userName, job.user);
        record.state = job.state;
        record.pagesPrinted = job.pagesPrinted;
        // The caller's buffer must hold a whole TvkJobInfo; copying bytes means it need not be
        // aligned for one.
        std::memcpy(buffer, &record, sizeof record);
    }
    // With 4-byte ints this is 796: 4 for the id, 783 for the texts, 1 of padding and 8 for the
    // last two fields. It is returned without a buffer too, so a caller can ask for the size
    // first.
    return static_cast<int>(sizeof(TvkJobInfo));
}

// No command line is built around a name: the spooler layer is asked, and it opens nothing.
int CTolvprint::ShowProperty(const char* name, int preferences) {
    // A name passed in wins over the opened printer, which serves just as the fallback.
    const std::string printer = name && *name ? std::string(name) : printerName;
    if (printer.empty()) return kBadArgument;
    return PrintSpooler::showPropertiesWindow(printer, preferences != 0) == PrintSpooler::Result::Ok ? kOk
                                                                                                    : kSystemFailure;
}

}  // namespace tolv
