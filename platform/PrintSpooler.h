#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The print spooler, on CUPS. Stands in for the Windows spooler calls of the label drawing
// library and its printer family: a printer by name, the printer list, page jobs and raw jobs,
// a queue's jobs (listed, held, cancelled), and the printer data values a queue keeps.
//
// Names: CUPS queue names cannot hold blanks, Windows printer names do ("K68 Label Printer").
// Every printer is shown with each '_' of its queue name read as a blank, and a shown name opens
// the queue with each blank written as '_'; so "K68 Label Printer" and "K68_Label_Printer" name
// the same queue.
//
// Server: libcups finds the scheduler as it always does (CUPS_SERVER, client.conf, the local
// socket); CUPS_SERVER is read afresh at every call, so tests can start their own cupsd and
// point CUPS_SERVER at its socket.
//
// Every call opens its own connection to the scheduler, blocks the calling thread until the
// scheduler has answered (connect time-out 30 s) and closes it again; calls may come from any
// thread and share no state. OS and IPP errors are turned into Result here.
class PrintSpooler {
public:
    enum class Result {
        Ok,
        NoPrinter,    // no queue by that name
        NoServer,     // no scheduler answers
        Refused,      // the scheduler refused the job (stopped queue, not accepting, not allowed)
        BadArgument,  // an empty name, a page whose pixels do not match its size, no pages
        Failed,       // any other failure while talking to the scheduler
        NoJob,        // no job by that id on that queue
    };

    // The title a job gets when its submitter gives none: the label drawing library's jobs.
    static constexpr const char* kDefaultJobTitle = "Tolvprint";

    // Printers report this resolution when their queue has no default resolution.
    static constexpr int kDefaultDpi = 203;

    struct PrinterInfo {
        std::string name;   // shown name (blanks for '_')
        std::string queue;  // CUPS queue name
        int dpiX = kDefaultDpi;
        int dpiY = kDefaultDpi;
        // The queue's default option "tolvprint-kind" (lpadmin -o tolvprint-kind=5): the kind of
        // label printer behind it; 0 and hasKind false when the option is not set or no number.
        int kind = 0;
        bool hasKind = false;
        // The queue's media size in hundredths of a millimetre (mediaOf); 0 when it has none.
        int mediaWidth = 0;
        int mediaLength = 0;
        bool accepting = false;  // the queue takes jobs
        bool stopped = false;    // the queue is paused (printer-state stopped)
        std::string deviceUri;   // where the queue sends its jobs: what Windows calls the port name
        // Online: not stopped and taking jobs (a Windows printer not set to work offline).
        bool online() const { return accepting && !stopped; }
    };

    // One job of a queue.
    struct JobInfo {
        int id = 0;
        std::string queue;     // the queue it was submitted to
        std::string name;      // its title
        std::string user;      // who submitted it
        int state = 0;         // IPP job-state: 3 pending, 4 held, 5 processing, 6 stopped,
                               // 7 cancelled, 8 aborted, 9 completed
        int pagesPrinted = 0;  // pages the printer has taken so far
        // Still in the queue: not completed, cancelled or aborted.
        bool active() const { return state >= 3 && state <= 6; }
    };

    // One printed page: 8-bit grey, 255 white, width x height bytes, rows top to bottom.
    struct GreyPage {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> grey;
    };

    // Page geometry of a page job. Sizes are hundredths of a millimetre, 0 = the queue's media.
    struct PageMedia {
        int dpiX = kDefaultDpi;
        int dpiY = kDefaultDpi;
        int width = 0;
        int length = 0;
    };

    // A queue's media size (hundredths of a millimetre) from the PWG names of its media
    // attributes: "media-default", else the first "media-supported" entry that names one size,
    // else the first such "media-ready" entry. The limits of a range ("custom_min_...",
    // "custom_max_...", "roll_min_...", "roll_max_...") name no size. False, sizes untouched,
    // when none names a size.
    static bool mediaOf(const std::string& mediaDefault, const std::vector<std::string>& supported,
                        const std::vector<std::string>& ready, int& width, int& length);

    static std::string queueNameOf(const std::string& shownName);
    static std::string shownNameOf(const std::string& queueName);

    // Every queue of the scheduler, in its order. Ok with an empty list when it has none.
    static Result listPrinters(std::vector<PrinterInfo>& printers);
    // One queue by its shown (or queue) name, with its resolution, kind and media.
    static Result findPrinter(const std::string& name, PrinterInfo& printer);

    // A job of PWG raster pages ("image/pwg-raster", 8-bit grey) whose pages go to the
    // scheduler as they come, so a long job holds no more than the page being written. The
    // media size goes with the job as its "media" option and in every page header; a media side
    // of 0 takes the first page's side at the resolution. The job prints when it is finished;
    // one that is cancelled, or dropped unfinished, is cancelled at the scheduler. Every call
    // blocks until the scheduler has taken the bytes; one thread at a time per object. The
    // document stays open between pages: a gap longer than the scheduler's client time-out
    // (cupsd's Timeout, 900 s by default) fails the job.
    class PageJob {
    public:
        PageJob();
        ~PageJob();
        PageJob(const PageJob&) = delete;
        PageJob& operator=(const PageJob&) = delete;

        // Creates the job titled `title` on the queue and opens its document, for pages of
        // pageWidth x pageHeight dots. BadArgument when one is running or a size is not above 0.
        Result start(const std::string& printer, const std::string& title, const PageMedia& media, int pageWidth,
                     int pageHeight);
        // Writes one page. BadArgument when no job runs or the pixels do not match the size;
        // any other failure leaves the job unable to print (finish fails, cancel drops it).
        Result addPage(const GreyPage& page);
        // Closes the document: Ok when the scheduler took the whole job. The job has ended
        // either way (a failure cancels it).
        Result finish();
        // Drops a running job at the scheduler; nothing when none runs.
        void cancel();
        bool running() const;
        // The scheduler's id of the running (or last finished) job; 0 before the first start.
        int id() const { return m_id; }

    private:
        struct State;
        std::unique_ptr<State> m_state;
        int m_id = 0;
    };

    // The pages as one PageJob. On Ok jobId is the scheduler's job id; nothing is submitted
    // when a page does not match its size, and a failure after the job was created cancels it.
    static Result printPages(const std::string& printer, const std::string& title,
                             const std::vector<GreyPage>& pages, const PageMedia& media, int& jobId);

    // The user name our requests and jobs carry (the login name of the process).
    static std::string currentUser();
    // The queue's active jobs (pending, held, processing, stopped), oldest first, whoever
    // submitted them. Ok with an empty list when it has none.
    static Result listJobs(const std::string& printer, std::vector<JobInfo>& jobs);
    // One job of the queue by id, in whatever state (NoJob when the scheduler knows no such job,
    // or knows it on another queue).
    static Result findJob(const std::string& printer, int jobId, JobInfo& job);
    // Holds (pauses) or cancels a job of the queue, as the current user: Refused when the
    // scheduler does not let this user or does not allow it in the job's state.
    static Result holdJob(const std::string& printer, int jobId);
    static Result cancelJob(const std::string& printer, int jobId);

    // Printer data values: numbers a queue keeps as its default options ("lpadmin -o
    // PrintSpeed=2" keeps "PrintSpeed"). valueName is letters, digits and '-' (BadArgument
    // otherwise). Reading gives no value when the queue has none or one that is not a whole
    // number. Writing changes the queue's defaults, which needs the scheduler's administrator
    // rights: Refused without them.
    static Result readPrinterValue(const std::string& printer, const std::string& valueName,
                                   std::optional<int>& value);
    static Result writePrinterValue(const std::string& printer, const std::string& valueName, int value);

    // The printer's properties (or printing preferences) window of the Windows spooler. CUPS has
    // no such window and nothing is started: always Failed.
    static Result showPropertiesWindow(const std::string& printer, bool preferences);

    // Submits the bytes untouched ("application/vnd.cups-raw") as one job that holds them
    // `copies` times (at least once). On Ok jobId is the scheduler's job id.
    static Result printRaw(const std::string& printer, const std::string& title, const uint8_t* data,
                           size_t size, int copies, int& jobId);
};

}  // namespace platform
