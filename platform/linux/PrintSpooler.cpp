/*
 * Talks to the CUPS scheduler over IPP to list printers, print pages or raw bytes, and look at or
 * change jobs and printer values. Calls that take a printer name turn it into a queue name, refuse
 * one that no queue could have, and open a connection of their own. Answers are cut into records
 * by groupsOf(), and failures become a Result from the last error of libcups. Pages go through a
 * PageJob in the order start(), addPage(), finish(); a job dropped before finish() is cancelled.
 * Raw data goes through printRaw(), with CreatedJob to cancel on failure.
 */
#include "platform/PrintSpooler.h"

#include <cups/cups.h>
#include <cups/raster.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {

namespace {

using Result = PrintSpooler::Result;

// unique_ptr does not call its deleter for a null pointer, so a failed connect or an empty
// response needs no check here or below.
struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

constexpr int kConnectTimeoutMs = 30000;

// No password prompt on a terminal: a request that needs more rights than ours is refused.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// CUPS_SERVER is read at every call (libcups keeps its own copy per thread from the first use).
Http connectToScheduler() {
    // libcups keeps the password callback per thread, so it is set at every connect and not once
    // at startup.
    cupsSetPasswordCB2(noPassword, nullptr);
    const char* server = std::getenv("CUPS_SERVER");
    // An unset or empty CUPS_SERVER leaves the choice to libcups. A failed connect gives an empty
    // Http, which the calls that print or query report as NoServer.
    return Http(httpConnect2(server && *server ? server : cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kConnectTimeoutMs, nullptr));
}

// A queue name that could change the request's path or URI is never sent: no such queue exists.
bool plausibleQueueName(const std::string& queue) {
    if (queue.empty() || queue.size() > 127) return false;
    return std::none_of(queue.begin(), queue.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The comparison is unsigned so that the bytes of a UTF-8 name, 0x80 and above, pass.
        // Spaces are refused here, but queueNameOf() has already made them underscores.
        return u < 0x21 || u == 0x7F || c == '/' || c == '#' || c == '?' || c == '\\' || c == '%';
    });
}

std::string printerUri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    // The host is only part of the printer's name: the request itself travels over the open
    // connection, which may lead to another server. The coding flag escapes whatever the queue
    // name holds that a URI may not.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.c_str());
    return uri;
}

Result resultOfLastError() {
    // The last error belongs to the calling thread and is replaced by its next request, so this
    // must be read before anything else is asked of libcups. It can say Ok after a call that
    // failed, which is why the callers turn Ok into Failed.
    switch (cupsLastError()) {
    case IPP_STATUS_OK:
    case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
    case IPP_STATUS_OK_CONFLICTING:
        return Result::Ok;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return Result::NoPrinter;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return Result::NoServer;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
        return Result::Refused;
    default:
        return Result::Failed;
    }
}

// Keep in step with takeAttribute(): the scheduler is asked for these names only, so one read
// there but not listed here would not be asked for.
const char* const kPrinterAttributes[] = {
    "printer-name",  "printer-resolution-default", "tolvprint-kind-default", "media-default", "media-supported",
    "media-ready",   "printer-state",              "printer-is-accepting-jobs", "device-uri",
};

// The same pairing as above, with takeJobAttribute() as the reader.
const char* const kJobAttributes[] = {
    "job-id",          "job-name",       "job-originating-user-name", "job-state", "job-printer-uri",
    "job-impressions-completed",
};

void addRequestedAttributes(ipp_t* request) {
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
}

int dotsPerInch(int value, ipp_res_t units) {
    // 118 dots per cm is 299.72 per inch; adding 0.5 before the cut gives 300.
    return units == IPP_RES_PER_CM ? static_cast<int>(value * 2.54 + 0.5) : value;
}

// A printer's group as read: its record, and the media names its size is chosen from.
struct PrinterGroup {
    PrintSpooler::PrinterInfo info;
    std::string mediaDefault;
    std::vector<std::string> mediaSupported;
    std::vector<std::string> mediaReady;
};

std::vector<std::string> stringsOf(ipp_attribute_t* attr) {
    std::vector<std::string> values;
    for (int i = 0; i < ippGetCount(attr); ++i) {
        if (const char* value = ippGetString(attr, i, nullptr)) values.emplace_back(value);
    }
    return values;
}

// Reads one attribute of a printer's group; other names are passed over.
void takeAttribute(ipp_attribute_t* attr, PrinterGroup& group) {
    PrintSpooler::PrinterInfo& info = group.info;
    const char* name = ippGetName(attr);
    if (!strcmp(name, "printer-name")) {
        info.queue = ippGetString(attr, 0, nullptr);
        info.name = PrintSpooler::shownNameOf(info.queue);
    } else if (!strcmp(name, "printer-resolution-default") && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(attr, 0, &y, &units);
        // A resolution without both values is ignored, so dpiX and dpiY are set together or not at
        // all.
        if (x > 0 && y > 0) {
            info.dpiX = dotsPerInch(x, units);
            info.dpiY = dotsPerInch(y, units);
        }
    } else if (!strcmp(name, "tolvprint-kind-default")) {
        // The default may come back as a number or as text, depending on how it was stored, so
        // both are read.
        if (ippGetValueTag(attr) == IPP_TAG_INTEGER || ippGetValueTag(attr) == IPP_TAG_ENUM) {
            info.kind = ippGetInteger(attr, 0);
            info.hasKind = true;
        } else if (const char* text = ippGetString(attr, 0, nullptr)) {
            char* end = nullptr;
            const long kind = std::strtol(text, &end, 10);
            // The whole text must be a number: 12 is taken, 12a and an empty text are not, and
            // neither is 256. hasKind then stays as it was, which tells a missing kind from kind
            // 0.
            if (end != text && *end == '\0' && kind >= 0 && kind <= 255) {
                info.kind = static_cast<int>(kind);
                info.hasKind = true;
            }
        }
    } else if (!strcmp(name, "media-default")) {
        if (const char* media = ippGetString(attr, 0, nullptr)) group.mediaDefault = media;
    } else if (!strcmp(name, "media-supported")) {
        group.mediaSupported = stringsOf(attr);
    } else if (!strcmp(name, "media-ready")) {
        group.mediaReady = stringsOf(attr);
    } else if (!strcmp(name, "printer-state")) {
        // Only the stopped state is kept; idle and processing both count as not stopped.
        info.stopped = ippGetInteger(attr, 0) == IPP_PSTATE_STOPPED;
    } else if (!strcmp(name, "printer-is-accepting-jobs")) {
        info.accepting = ippGetBoolean(attr, 0) != 0;
    } else if (!strcmp(name, "device-uri")) {
        if (const char* uri = ippGetString(attr, 0, nullptr)) info.deviceUri = uri;
    }
}

// The queue name at the end of a printer URI (".../printers/K68_Label_Printer").
std::string queueOfUri(const char* uri) {
    if (!uri) return {};
    const char* at = std::strstr(uri, "/printers/");
    // 10 is the length of "/printers/", so what follows it is the queue name. A URI without that
    // part gives an empty name.
    return at ? std::string(at + 10) : std::string();
}

void takeJobAttribute(ipp_attribute_t* attr, PrintSpooler::JobInfo& job) {
    const char* name = ippGetName(attr);
    const char* text = nullptr;
    if (!strcmp(name, "job-id")) {
        job.id = ippGetInteger(attr, 0);
    } else if (!strcmp(name, "job-name")) {
        // A value without text leaves the field as it was.
        if ((text = ippGetString(attr, 0, nullptr))) job.name = text;
    } else if (!strcmp(name, "job-originating-user-name")) {
        if ((text = ippGetString(attr, 0, nullptr))) job.user = text;
    } else if (!strcmp(name, "job-state")) {
        job.state = ippGetInteger(attr, 0);
    } else if (!strcmp(name, "job-printer-uri")) {
        job.queue = queueOfUri(ippGetString(attr, 0, nullptr));
    } else if (!strcmp(name, "job-impressions-completed")) {
        job.pagesPrinted = ippGetInteger(attr, 0);
    }
}

// The records of a response, one per group of the tag (printers, jobs).
template <class Record, class Take>
std::vector<Record> groupsOf(ipp_t* response, ipp_tag_t group, Take take, bool (*complete)(const Record&)) {
    // Walks the flat attribute list and fills one record until the group ends. libcups marks the
    // border between two groups with an attribute that has no name, so two printers in a row do
    // not run together. The complete test then drops records that lack what identifies them.
    std::vector<Record> records;
    Record current;
    bool inGroup = false;
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
        if (ippGetGroupTag(attr) != group || !ippGetName(attr)) {
            if (inGroup && complete(current)) records.push_back(current);
            // Cleared at each border, or a printer without a resolution would inherit the one
            // before it.
            current = {};
            inGroup = false;
            continue;
        }
        inGroup = true;
        take(attr, current);
    }
    // No border follows the last group, so its record is added here.
    if (inGroup && complete(current)) records.push_back(current);
    return records;
}

std::vector<PrintSpooler::PrinterInfo> printersOf(ipp_t* response) {
    std::vector<PrintSpooler::PrinterInfo> printers;
    for (PrinterGroup& group : groupsOf<PrinterGroup>(response, IPP_TAG_PRINTER, takeAttribute,
                                                      [](const PrinterGroup& g) { return !g.info.queue.empty(); })) {
        // The size is chosen only once the group is complete, because it depends on three
        // attributes that may arrive in any order.
        PrintSpooler::mediaOf(group.mediaDefault, group.mediaSupported, group.mediaReady, group.info.mediaWidth,
                              group.info.mediaLength);
        printers.push_back(std::move(group.info));
    }
    return printers;
}

std::vector<PrintSpooler::JobInfo> jobsOf(ipp_t* response) {
    return groupsOf<PrintSpooler::JobInfo>(response, IPP_TAG_JOB, takeJobAttribute,
                                           [](const PrintSpooler::JobInfo& j) { return j.id > 0; });
}

// Sends the request (consumed) to the resource; Ok when the scheduler answered with success.
Result sendRequest(http_t* http, ipp_t* request, const char* resource, Ipp& response) {
    // cupsDoRequest() frees the request whether or not it succeeds, so callers must not touch it
    // afterwards.
    response.reset(cupsDoRequest(http, request, resource));
    // IPP success codes used here run from 0 to 2, the last being ok-conflicting; a response above
    // that is an error even though it arrived.
    if (response && ippGetStatusCode(response.get()) <= IPP_STATUS_OK_CONFLICTING) return Result::Ok;
    const Result result = resultOfLastError();
    return result == Result::Ok ? Result::Failed : result;
}

// A new request about the queue, carrying our user name.
ipp_t* queueRequest(ipp_op_t op, const std::string& queue) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).c_str());
    // The scheduler uses this name to decide whether the caller may act on the job or printer.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// Value names become attribute names: nothing that could name another attribute or be cut.
bool plausibleValueName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// A whole number of a default option, as an integer or as its text.
std::optional<int> numberOf(ipp_attribute_t* attr) {
    // A list of several values is no single number, and a count of 0 is refused as well.
    if (ippGetCount(attr) != 1) return std::nullopt;
    const ipp_tag_t tag = ippGetValueTag(attr);
    if (tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM) return ippGetInteger(attr, 0);
    const char* text = ippGetString(attr, 0, nullptr);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    // strtol() reports overflow only through errno and does not clear it, so a value left from
    // earlier would make a good number look bad.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The range check matters where long is 64 bits: 3000000000 parses without error but does not
    // fit the int result.
    if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// A job created on an open connection; cancelled unless released.
class CreatedJob {
public:
    // Borrows the connection, which must stay open until this object is gone; declare it after the
    // Http so that it is destroyed first.
    CreatedJob(http_t* http, std::string queue, int id) : m_http(http), m_queue(std::move(queue)), m_id(id) {}
    ~CreatedJob() {
        if (m_id > 0) cupsCancelJob2(m_http, m_queue.c_str(), m_id, 1);
    }
    // Setting the id to 0 is what turns the destructor's cancel off. Call this once the job is
    // complete.
    int release() { return std::exchange(m_id, 0); }

private:
    http_t* m_http;
    std::string m_queue;
    int m_id;
};

Result createJob(http_t* http, const std::string& queue, const std::string& title, int numOptions,
                 cups_option_t* options, int& jobId) {
    // cupsCreateJob() gives 0 when it fails, so jobId is above 0 only for a job that exists and
    // has to be finished or cancelled.
    jobId = cupsCreateJob(http, queue.c_str(), title.empty() ? PrintSpooler::kDefaultJobTitle : title.c_str(),
                          numOptions, options);
    if (jobId > 0) return Result::Ok;
    // Saved before findPrinter(), whose own requests replace the last error.
    const Result result = resultOfLastError();
    // libcups reports a missing queue as an internal error: ask the scheduler which it was.
    PrintSpooler::PrinterInfo info;
    if (PrintSpooler::findPrinter(queue, info) == Result::NoPrinter) return Result::NoPrinter;
    return result == Result::Ok ? Result::Failed : result;
}

Result finishDocument(http_t* http, const std::string& queue) {
    // The scheduler's answer to the whole document arrives here, so a job can still be refused
    // after every write went well.
    if (cupsFinishDocument(http, queue.c_str()) != IPP_STATUS_OK) {
        const Result result = resultOfLastError();
        return result == Result::Ok ? Result::Failed : result;
    }
    return Result::Ok;
}

ssize_t writeToRequest(void* ctx, unsigned char* bytes, size_t size) {
    auto* http = static_cast<http_t*>(ctx);
    // The raster writer takes the byte count as success and -1 as failure. HTTP_STATUS_CONTINUE
    // means the scheduler still wants data; any other status ends the page.
    return cupsWriteRequestData(http, reinterpret_cast<const char*>(bytes), size) == HTTP_STATUS_CONTINUE
               ? static_cast<ssize_t>(size)
               : -1;
}

bool writeRasterPage(cups_raster_t* raster, const PrintSpooler::GreyPage& page, pwg_media_t* media,
                     const PrintSpooler::PageMedia& geometry) {
    cups_page_header2_t header;
    // Fills the header from the sheet and the resolution: 8-bit grey, one side. The fields set
    // below replace what it worked out for the dots.
    if (!cupsRasterInitPWGHeader(&header, media, "sgray_8", geometry.dpiX, geometry.dpiY, "one-sided", nullptr))
        return false;
    // The page's own dots, exactly: the media rounding must not add or cut a row or column.
    header.cupsWidth = static_cast<unsigned>(page.width);
    header.cupsHeight = static_cast<unsigned>(page.height);
    // One byte per dot, so a line has as many bytes as the page has columns.
    header.cupsBytesPerLine = static_cast<unsigned>(page.width);
    if (!cupsRasterWriteHeader2(raster, &header)) return false;
    for (int row = 0; row < page.height; ++row) {
        // The row is widened before multiplying, so the offset into a large page cannot overflow
        // int. The cast is there because the library's parameter is not const.
        auto* line = const_cast<unsigned char*>(page.grey.data() + static_cast<size_t>(row) * page.width);
        // A short count means the connection failed; going on would shift every later row.
        if (cupsRasterWritePixels(raster, line, header.cupsBytesPerLine) != header.cupsBytesPerLine) return false;
    }
    return true;
}

}  // namespace

bool PrintSpooler::mediaOf(const std::string& mediaDefault, const std::vector<std::string>& supported,
                           const std::vector<std::string>& ready, int& width, int& length) {
    // The limits of a range of sizes, custom or roll, name no size a page could take.
    static constexpr const char* kRangeLimits[] = {"custom_min_", "custom_max_", "roll_min_", "roll_max_"};
    // Gives null for a name that is no fixed size. The limits are tested as prefixes, since the
    // dimensions follow them in the name.
    auto size = [](const std::string& name) -> pwg_media_t* {
        for (const char* limit : kRangeLimits) {
            if (name.rfind(limit, 0) == 0) return nullptr;
        }
        pwg_media_t* media = pwgMediaForPWG(name.c_str());
        return media && media->width > 0 && media->length > 0 ? media : nullptr;
    };
    // The default wins, then the first usable supported size, then the first one ready in the
    // printer. The search stops at the first hit, which also matters for the pointer: a custom
    // size lives in a buffer that another lookup would overwrite.
    pwg_media_t* found = size(mediaDefault);
    for (const std::vector<std::string>* list : {&supported, &ready}) {
        for (auto name = list->begin(); !found && name != list->end(); ++name) found = size(*name);
    }
    if (!found) return false;
    // In hundredths of a millimetre, so A4 is 21000 by 29700. Without a usable name, both values
    // keep what the caller had in them.
    width = found->width;
    length = found->length;
    return true;
}

std::string PrintSpooler::queueNameOf(const std::string& shownName) {
    std::string queue = shownName;
    // CUPS queue names hold no spaces, so "Label Printer" stands for the queue Label_Printer. A
    // name that already has underscores passes unchanged, so callers may give either form.
    std::replace(queue.begin(), queue.end(), ' ', '_');
    return queue;
}

std::string PrintSpooler::shownNameOf(const std::string& queueName) {
    std::string shown = queueName;
    // For display only. queueNameOf() leads back to the same queue, because each underscore became
    // a space and each space becomes an underscore again.
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return shown;
}

PrintSpooler::Result PrintSpooler::listPrinters(std::vector<PrinterInfo>& printers) {
    // Cleared before connecting, so a failed call leaves no printers from an earlier one.
    printers.clear();
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    addRequestedAttributes(request);
    Ipp response(cupsDoRequest(http.get(), request, "/"));
    if (!response) {
        const Result result = resultOfLastError();
        // A scheduler without queues answers not-found.
        return result == Result::NoPrinter ? Result::Ok : (result == Result::Ok ? Result::Failed : result);
    }
    printers = printersOf(response.get());
    return Result::Ok;
}

PrintSpooler::Result PrintSpooler::findPrinter(const std::string& name, PrinterInfo& printer) {
    const std::string queue = queueNameOf(name);
    if (!plausibleQueueName(queue)) return Result::NoPrinter;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).c_str());
    addRequestedAttributes(request);
    Ipp response(cupsDoRequest(http.get(), request, "/"));
    // An error status can come with a response, so both are checked before the attributes are
    // read.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
        const Result result = resultOfLastError();
        return result == Result::Ok ? Result::Failed : result;
    }
    std::vector<PrinterInfo> found = printersOf(response.get());
    if (found.empty()) return Result::NoPrinter;
    // Written on success only; every other result leaves the caller's record alone.
    printer = found.front();
    return Result::Ok;
}

namespace {

bool pageMatches(const PrintSpooler::GreyPage& page) {
    // One byte per dot and no padding. writeRasterPage() relies on this when it steps through the
    // rows. Each side is widened before the product, so large pages do not overflow int.
    return page.width > 0 && page.height > 0 &&
           page.grey.size() == static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
}

}  // namespace

// What a running job needs between calls: the connection its document is being sent on, and the
// raster writer on top of it. The raster is a plain pointer, so closeRaster() has to run before a
// State that opened one is destroyed.
struct PrintSpooler::PageJob::State {
    Http http;
    std::string queue;
    int id = 0;
    // The media by value: libcups keeps custom sizes in a per-thread buffer that later calls reuse.
    std::string pwgName;
    int mediaWidth = 0;
    int mediaLength = 0;
    PageMedia geometry;
    cups_raster_t* raster = nullptr;
    // Set by the first page that fails and not cleared again, because the stream is then broken in
    // the middle of a page.
    bool failed = false;

    // The result points into pwgName, so use it only while this State exists and the name is
    // unchanged.
    pwg_media_t media() const {
        pwg_media_t m{};
        m.pwg = pwgName.c_str();
        m.width = mediaWidth;
        m.length = mediaLength;
        return m;
    }
    void closeRaster() {
        if (raster) cupsRasterClose(raster);
        raster = nullptr;
    }
    // The document request may be half sent on the job's connection: the cancel goes on a new one.
    void cancelAtScheduler() {
        // The raster goes first, because its write callback holds the bare connection pointer that
        // is freed next.
        closeRaster();
        http.reset();
        if (id <= 0) return;
        // If no connection can be made, the cancel is dropped and the id is cleared all the same,
        // so a second call does nothing.
        if (Http other = connectToScheduler()) cupsCancelJob2(other.get(), queue.c_str(), id, 1);
        id = 0;
    }
};

PrintSpooler::PageJob::PageJob() = default;

// After finish() there is no state left, so this cancels only a job that was given up on the way.
PrintSpooler::PageJob::~PageJob() { cancel(); }

bool PrintSpooler::PageJob::running() const { return m_state != nullptr; }

void PrintSpooler::PageJob::cancel() {
    if (!m_state) return;
    m_state->cancelAtScheduler();
    m_state.reset();
}

PrintSpooler::Result PrintSpooler::PageJob::start(const std::string& printer, const std::string& title,
                                                  const PageMedia& media, int pageWidth, int pageHeight) {
    // One job at a time: a running one must be finished or cancelled before the next start().
    if (m_state || pageWidth <= 0 || pageHeight <= 0 || media.dpiX <= 0 || media.dpiY <= 0)
        return Result::BadArgument;
    auto state = std::make_unique<State>();
    state->queue = queueNameOf(printer);
    if (!plausibleQueueName(state->queue)) return Result::NoPrinter;
    // Without a given size, the sheet is worked out from the dots, in hundredths of a millimetre:
    // 812 dots at 203 dpi are 4 inches, or 10160.
    const int width = media.width > 0 ? media.width : static_cast<int>(pageWidth * 2540.0 / media.dpiX + 0.5);
    const int length = media.length > 0 ? media.length : static_cast<int>(pageHeight * 2540.0 / media.dpiY + 0.5);
    pwg_media_t* size = pwgMediaForSize(width, length);
    if (!size || !size->pwg) return Result::Failed;
    // Copied at once, before the calls below can reuse the buffer that size may point into.
    state->pwgName = size->pwg;
    state->mediaWidth = size->width;
    state->mediaLength = size->length;
    // The pages take their resolution from here; the sheet size they use is the one looked up
    // above.
    state->geometry = media;

    state->http = connectToScheduler();
    if (!state->http) return Result::NoServer;
    cups_option_t* options = nullptr;
    const int numOptions = cupsAddOption("media", state->pwgName.c_str(), 0, &options);
    const Result created = createJob(state->http.get(), state->queue, title, numOptions, options, state->id);
    // Freed before the result is looked at, so the early return leaks nothing.
    cupsFreeOptions(numOptions, options);
    if (created != Result::Ok) return created;
    const std::string& shownTitle = title.empty() ? std::string(kDefaultJobTitle) : title;
    // The document is opened first and the raster writer set on it second, since the writer sends
    // its data into that open request. The job already exists at this point, so a failure of
    // either has to cancel it.
    if (cupsStartDocument(state->http.get(), state->queue.c_str(), state->id, shownTitle.c_str(), "image/pwg-raster",
                          1) != HTTP_STATUS_CONTINUE ||
        !(state->raster = cupsRasterOpenIO(writeToRequest, state->http.get(), CUPS_RASTER_WRITE_PWG))) {
        state->cancelAtScheduler();
        return Result::Failed;
    }
    m_id = state->id;
    // Handed over last, so running() becomes true only for a job that can take pages.
    m_state = std::move(state);
    return Result::Ok;
}

PrintSpooler::Result PrintSpooler::PageJob::addPage(const GreyPage& page) {
    // A page of the wrong size is refused before anything is sent, so the job stays usable.
    if (!m_state || !pageMatches(page)) return Result::BadArgument;
    if (m_state->failed) return Result::Failed;
    pwg_media_t media = m_state->media();
    if (!writeRasterPage(m_state->raster, page, &media, m_state->geometry)) {
        // Later pages are refused from here on, and finish() cancels the job instead of printing
        // part of it.
        m_state->failed = true;
        return Result::Failed;
    }
    return Result::Ok;
}

PrintSpooler::Result PrintSpooler::PageJob::finish() {
    if (!m_state) return Result::BadArgument;
    // Moved out first, so the PageJob is free again whatever the outcome. m_id stays, which lets
    // printPages() read the id afterwards.
    std::unique_ptr<State> state = std::move(m_state);
    state->closeRaster();
    // The raster is closed by now, since it writes into the request that this ends.
    const Result finished = state->failed ? Result::Failed : finishDocument(state->http.get(), state->queue);
    if (finished != Result::Ok) {
        state->cancelAtScheduler();
        return finished;
    }
    return Result::Ok;
}

PrintSpooler::Result PrintSpooler::printPages(const std::string& printer, const std::string& title,
                                              const std::vector<GreyPage>& pages, const PageMedia& media,
                                              int& jobId) {
    jobId = 0;
    // All pages are checked before the job is made, so a bad last page does not leave a half-sent
    // job behind.
    if (pages.empty() || !std::all_of(pages.begin(), pages.end(), pageMatches)) return Result::BadArgument;
    PageJob job;
    // The first page stands for the whole job: where media gives no size, its dots decide the
    // sheet for every page.
    Result result = job.start(printer, title, media, pages.front().width, pages.front().height);
    // Stops at the first failure. The destructor of job then cancels what was sent, because
    // finish() was not reached.
    for (auto page = pages.begin(); result == Result::Ok && page != pages.end(); ++page) result = job.addPage(*page);
    if (result == Result::Ok) result = job.finish();
    if (result == Result::Ok) jobId = job.id();
    return result;
}

PrintSpooler::Result PrintSpooler::printRaw(const std::string& printer, const std::string& title,
                                            const uint8_t* data, size_t size, int copies, int& jobId) {
    jobId = 0;
    // Null is accepted together with size 0, which sends an empty document.
    if (!data && size > 0) return Result::BadArgument;
    const std::string queue = queueNameOf(printer);
    if (!plausibleQueueName(queue)) return Result::NoPrinter;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    int id = 0;
    const Result created = createJob(http.get(), queue, title, 0, nullptr, id);
    if (created != Result::Ok) return created;
    // From here on, every early return cancels the job. It is declared after http, so the cancel
    // runs while the connection is still open.
    CreatedJob job(http.get(), queue, id);

    if (cupsStartDocument(http.get(), queue.c_str(), id, title.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        return Result::Failed;
    bool written = true;
    // The copies are sent one after the other inside a single document, and a count below 1 prints
    // one.
    for (int copy = 0; copy < std::max(copies, 1) && written; ++copy) {
        // Large buffers go in pieces: one write call per 64 KiB keeps the request streaming.
        for (size_t at = 0; at < size && written; at += 65536) {
            // 150000 bytes go as 65536, 65536 and 18928.
            const size_t piece = std::min<size_t>(65536, size - at);
            written = cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(data + at), piece) ==
                      HTTP_STATUS_CONTINUE;
        }
    }
    // Ended even after a failed write, because CreatedJob then cancels over this same connection.
    // The write error is reported ahead of whatever this returns.
    const Result finished = finishDocument(http.get(), queue);
    if (!written) return Result::Failed;
    if (finished != Result::Ok) return finished;
    // Only a job the scheduler has accepted in full escapes the cancel and has its id passed to
    // the caller.
    jobId = job.release();
    return Result::Ok;
}

std::string PrintSpooler::currentUser() { return cupsUser(); }

PrintSpooler::Result PrintSpooler::listJobs(const std::string& printer, std::vector<JobInfo>& jobs) {
    jobs.clear();
    const std::string queue = queueNameOf(printer);
    if (!plausibleQueueName(queue)) return Result::NoPrinter;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    ipp_t* request = queueRequest(IPP_OP_GET_JOBS, queue);
    // Leaves finished jobs out of the answer; active() below filters once more on the state of
    // each job.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
    Ipp response;
    if (const Result result = sendRequest(http.get(), request, "/", response); result != Result::Ok) {
        // A queue without jobs answers not-found too: ask which it was.
        PrinterInfo info;
        if (result == Result::NoPrinter && findPrinter(queue, info) == Result::Ok) return Result::Ok;
        return result;
    }
    for (JobInfo& job : jobsOf(response.get())) {
        if (job.active()) jobs.push_back(std::move(job));
    }
    // In order of id, so older jobs come first whatever order the scheduler used.
    std::sort(jobs.begin(), jobs.end(), [](const JobInfo& a, const JobInfo& b) { return a.id < b.id; });
    return Result::Ok;
}

PrintSpooler::Result PrintSpooler::findJob(const std::string& printer, int jobId, JobInfo& job) {
    const std::string queue = queueNameOf(printer);
    if (!plausibleQueueName(queue)) return Result::NoPrinter;
    // Checked here because no job has such an id; the queue name is tested first, so a bad name
    // gives NoPrinter.
    if (jobId <= 0) return Result::NoJob;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    ipp_t* request = queueRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
    Ipp response;
    if (const Result result = sendRequest(http.get(), request, "/", response); result != Result::Ok) {
        PrinterInfo info;
        // Not-found may mean the job or the queue. If the queue answers, it was the job.
        if (result == Result::NoPrinter && findPrinter(queue, info) == Result::Ok) return Result::NoJob;
        return result;
    }
    std::vector<JobInfo> found = jobsOf(response.get());
    // Job ids are the scheduler's own: one of another queue is no job of this one.
    if (found.empty() || strcasecmp(found.front().queue.c_str(), queue.c_str()) != 0) {
        PrinterInfo info;
        // The same question as above for an answer without a matching job. Errors other than a
        // missing queue also come out as NoJob here.
        return findPrinter(queue, info) == Result::NoPrinter ? Result::NoPrinter : Result::NoJob;
    }
    job = found.front();
    return Result::Ok;
}

namespace {

// The common path of holdJob() and cancelJob(), which differ only in the operation they send.
Result jobOperation(ipp_op_t op, const std::string& printer, int jobId) {
    const std::string queue = PrintSpooler::queueNameOf(printer);
    if (!plausibleQueueName(queue)) return Result::NoPrinter;
    if (jobId <= 0) return Result::NoJob;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    ipp_t* request = queueRequest(op, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    Ipp response;
    const Result result = sendRequest(http.get(), request, "/jobs/", response);
    // Not-found is read as a missing job, without the second request that findJob() makes to tell
    // a missing queue apart.
    return result == Result::NoPrinter ? Result::NoJob : result;
}

}  // namespace

PrintSpooler::Result PrintSpooler::holdJob(const std::string& printer, int jobId) {
    return jobOperation(IPP_OP_HOLD_JOB, printer, jobId);
}

PrintSpooler::Result PrintSpooler::cancelJob(const std::string& printer, int jobId) {
    return jobOperation(IPP_OP_CANCEL_JOB, printer, jobId);
}

PrintSpooler::Result PrintSpooler::readPrinterValue(const std::string& printer, const std::string& valueName,
                                                    std::optional<int>& value) {
    // Emptied before any check, so value holds a number only when one was read by this call.
    value.reset();
    if (!plausibleValueName(valueName)) return Result::BadArgument;
    const std::string queue = queueNameOf(printer);
    if (!plausibleQueueName(queue)) return Result::NoPrinter;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    // CUPS keeps the default of an option under its name with "-default" added, so the value
    // "speed" is read from speed-default. writePrinterValue() uses the same ending.
    const std::string attribute = valueName + "-default";
    ipp_t* request = queueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, attribute.c_str());
    Ipp response;
    if (const Result result = sendRequest(http.get(), request, "/", response); result != Result::Ok) return result;
    // A value that is not set, or is no whole number, still gives Ok: the caller sees the
    // difference in the empty value.
    if (ipp_attribute_t* attr = ippFindAttribute(response.get(), attribute.c_str(), IPP_TAG_ZERO))
        value = numberOf(attr);
    return Result::Ok;
}

PrintSpooler::Result PrintSpooler::writePrinterValue(const std::string& printer, const std::string& valueName,
                                                     int value) {
    if (!plausibleValueName(valueName)) return Result::BadArgument;
    // Add-Modify-Printer would make a new queue of a name that has none.
    PrinterInfo info;
    if (const Result found = findPrinter(printer, info); found != Result::Ok) return found;
    Http http = connectToScheduler();
    if (!http) return Result::NoServer;
    // Uses the queue name from the scheduler's answer, not the caller's text, so the change goes
    // to the queue that was found.
    ipp_t* request = queueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, info.queue);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_INTEGER, (valueName + "-default").c_str(), value);
    Ipp response;
    // Changes to a printer go to the admin resource, for which the scheduler may ask more rights.
    // With no password to offer, such a request comes back as Refused.
    return sendRequest(http.get(), request, "/admin/", response);
}

// No window is opened here whatever the arguments, so callers must be ready to go on without one.
PrintSpooler::Result PrintSpooler::showPropertiesWindow(const std::string&, bool) { return Result::Failed; }

}  // namespace platform
