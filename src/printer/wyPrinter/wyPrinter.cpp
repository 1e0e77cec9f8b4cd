/*
 * Prints label pages and writes printer settings through Tolvprint and the print spooler. The
 * usual path is startJob, then drawImageBitmap to hand over a page, then commitJob, which prints
 * the copies one at a time and waits for the spooler after each, and last endJob. A stop comes in
 * on another thread and meets the copy loop only through the process-wide flags: stopPrint raises
 * the request, the loop notices it between steps, and stopPrint waits until the printing flag
 * falls. The settings share one path that opens the queue by name before it writes a value.
 */
#include "src/printer/wyPrinter/wyPrinter.h"

#include <json/json.h>
#include <strings.h>

#include <algorithm>
#include <atomic>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "unit/json/StyledJson.h"
#include "unit/log/Log.h"

namespace {

// The family's flags, shared by all its objects.
std::atomic<bool> g_jobStarted{false};
// True from the start of commitJob until its copies are done; stopPrint watches it to learn that
// the loop has ended.
std::atomic<bool> g_printing{false};
// Raised and lowered only by stopPrint. The copy loop just reads it, so a request stays up until
// stopPrint sees the loop end or gives up.
std::atomic<bool> g_stopRequested{false};

constexpr uint32_t kSpoolerWaitMs = 5000;  // how long a copy may stay queued
constexpr uint32_t kSpoolerPollMs = 50;
constexpr uint32_t kPauseMsPerRow = 5;     // after each copy, for the printer to feed it
constexpr uint32_t kStopRoundMs = 500;
constexpr uint32_t kStopSettleMs = 1000;
constexpr int kNaturalThreshold = 257;     // draw the page as it is, without thresholding

void console(const std::string& line) { platform::Console::line(line); }

// Two names of one queue: blanks and '_' alike, letter case ignored.
bool sameQueue(std::string a, std::string b) {
    // Both arguments are copies, so they can be rewritten here: "k68_label printer" and "K68 Label
    // Printer" come out equal.
    std::replace(a.begin(), a.end(), ' ', '_');
    std::replace(b.begin(), b.end(), ' ', '_');
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// One printer-data setting: the Tolvprint parameter and the texts of its failures.
struct wyPrinter::Setting {
    int paramId;
    const char* openFailLine;
    const char* setFailLine;
    const char* failText;
    const char* okLine;
};

const std::vector<std::string>& wyPrinter::modelNames() {
    static const std::vector<std::string> names = {"K68 Label Printer", "K33 Label Printer", "Z9 Ododu Zidarur"};
    return names;
}

// Keeps a reference only, so the services must outlive this object.
wyPrinter::wyPrinter(WyPrinterServices& services) : m_services(services) {}

wyPrinter::~wyPrinter() = default;

bool wyPrinter::connectPrinter(std::string name, int) {
    if (m_services.openPrinter(name.c_str()) != 0) {
        console("error:printImg -->TvkOpenPrinter error!");
        setPrintLastError(false, 22, "error:printImg -->TvkOpenPrinter error!");
        return false;
    }
    // Kept for closePrinterConnect, which closes Tolvprint's printer only while it still goes by
    // this name.
    m_openedName = name;
    if (m_grayPalette.empty()) {
        m_grayPalette.resize(256);
        // Repeats the level in the three low bytes: entry 128 is 0x808080, and the top byte stays
        // 0.
        for (uint32_t i = 0; i < 256; ++i) m_grayPalette[i] = i * 0x010101u;
    }
    return true;
}

// Tolvprint has one printer for the whole process: closing it on behalf of an object that no
// longer has it open would pull it away from the printer that does (a second queue of the
// family dropped by discovery while the selected one prints).
bool wyPrinter::closePrinterConnect() {
    m_grayPalette.clear();
    m_grayPalette.shrink_to_fit();
    char open[261] = {};
    if (!m_openedName.empty() && m_services.getPrinterName(open) == 0 && sameQueue(open, m_openedName))
        m_services.closePrinter();
    // Forgotten whether or not the printer was closed, so a second call cannot close one that
    // another object has opened since.
    m_openedName.clear();
    return true;
}

// The division by 8 is done in whole numbers, so a started millimetre is dropped: 640 dots give
// 8000 and 639 give 7900.
int wyPrinter::hundredthsOf(int dots) { return static_cast<int>(static_cast<float>(dots / 8) * 100); }

// Sends each copy as a job of its own, without waiting for the spooler or looking at the stop
// request. The first failing call sets the text that ends the loop; a count of 0 or less sends
// nothing and reports success. The label size comes from the page size fields, not from the image
// file.
bool wyPrinter::printImg(const char* imagePath, int count, int, int, int) {
    const char* failure = nullptr;
    for (int copy = 0; copy < count && !failure; ++copy) {
        if (m_services.startJob(hundredthsOf(m_pageWidth), hundredthsOf(m_pageRows), 300, 0, 1, nullptr) != 0) {
            failure = "error:printImg -->TvkStartJob error!";
        } else if (m_services.drawImage(imagePath, 0, 0, 0, 0, kNaturalThreshold) != 0) {
            failure = "error:printImg -->TvkDrawImage error!";
        } else if (m_services.commitJob() != 0) {
            failure = "error:printImg -->TvkCommitJob error!";
        }
    }
    if (failure) {
        console(failure);
        setPrintLastError(false, 22, "print image error!");
        return false;
    }
    console("printImg ok!");
    return true;
}

bool wyPrinter::stopPrint() {
    // The order matters: with no job started the request is not raised at all, and when exchange
    // finds it already raised, this call leaves it to the stop under way.
    if (!g_jobStarted.load() || g_stopRequested.exchange(true)) return false;
    // The wait grows with the page because the copy loop does not look at the request during its
    // pause after a copy. 1200 rows give 5 * 2 + 6 = 16 rounds, or 8 s, against a pause of 6 s.
    const int rounds = (m_pageRows / 240) * 2 + 6;
    for (int round = 0; round < rounds; ++round) {
        m_services.sleepMs(kStopRoundMs);
        if (!g_printing.load()) {
            // The job flag falls first, so a commit that begins between these two lines is turned
            // away as having no job. Printing again takes a new startJob.
            g_jobStarted.exchange(false);
            g_stopRequested.exchange(false);
            m_services.sleepMs(kStopSettleMs);
            setPrintLastError(true, 0, "no error!");
            return true;
        }
    }
    // Giving up withdraws the request; the job stays started, and a loop that has not yet seen the
    // request goes on.
    g_stopRequested.exchange(false);
    return false;
}

// Opens the queue by the object's current name before each write. The console line tells which of
// the two calls failed; the last error is -1 with the same text for both.
bool wyPrinter::writeSetting(const Setting& setting, int value) {
    if (m_services.openPrinter(name().c_str()) != 0) {
        console(setting.openFailLine);
    } else if (m_services.setParam(setting.paramId, value) != 0) {
        console(setting.setFailLine);
    } else {
        console(setting.okLine);
        return true;
    }
    setPrintLastError(false, -1, setting.failText);
    return false;
}

bool wyPrinter::setPrintDensity(int density) {
    static const Setting kDarkness{2, "error:setPrintConcentration -->TvkOpenPrinter error!",
                                   "error:setPrintConcentration -->TvkSetParam error!",
                                   "set print cncentration error!", "setPrintConcentration ok!"};
    // Takes one off, then holds the result to 5..15: 6 gives 5, 10 gives 9, and 1 is raised to 5.
    return writeSetting(kDarkness, std::clamp(density - 1, 5, 15));
}

bool wyPrinter::setPrintLabelType(int labelType) {
    static const Setting kGapType{1, "error:setPaperType -->TvkOpenPrinter error!",
                                  "error:setPaperType -->TvkSetParam error!", "set paper type error!",
                                  "setPaperType ok!"};
    static const int kGapOfLabelType[] = {2, 3, 0, 1};  // label types 1..4
    if (labelType < 1 || labelType > 4) {
        setPrintLastError(false, -3, "no support!");
        return false;
    }
    // The range check above keeps the index inside the table: type 1 writes 2 and type 4 writes 1.
    return writeSetting(kGapType, kGapOfLabelType[labelType - 1]);
}

// A printer that does not open is a failure like in the other setters: the speed is never
// written to whichever printer Tolvprint happens to have open.
bool wyPrinter::setPrintSpeed(int speed) {
    static const Setting kSpeed{3, "error:setPrintSpeed -->TvkSetParam error!",
                                "error:setPrintSpeed -->TvkSetParam error!", "set print speed error!",
                                "setPrintSpeed ok!"};
    // A speed outside 1..5 is drawn to the nearer end before the shift to 0..4, so 9 counts as 5
    // and is written as 4.
    return writeSetting(kSpeed, std::clamp(speed, 1, 5) - 1);
}

bool wyPrinter::getPrintMode(int* mode) {
    if (!mode) return true;
    // Read once, so a rename on another thread cannot fall between the comparisons. An empty name
    // gives mode 1; a name that matches neither model leaves *mode as the caller set it.
    const std::string queue = name();
    if (queue.empty() || queue == "K33 Label Printer") {
        *mode = 1;
    } else if (queue == "K68 Label Printer") {
        *mode = 2;
    }
    return true;
}

bool wyPrinter::getDeviceType(std::string*) {
    const std::string queue = name();
    if (queue.empty()) return false;
    if (queue == "K33 Label Printer") {
        m_typeCode = 0xC901;
    } else if (queue == "K68V") {
        m_typeCode = 0xCA01;
    }
    return true;
}

bool wyPrinter::getDensityScope(std::string* json) {
    Json::Value doc;
    doc["densityMin"] = 6;
    doc["densityMax"] = 15;
    if (json) *json = styledJson(doc);
    return true;
}

bool wyPrinter::drawImageBitmap(void* bitmap, int32_t height, int32_t width) {
    QV_LOG_INFO << "drawImage begin";
    if (m_pictureData) {
        setPrintLastError(false, 22, "startPage first!");
        return false;
    }
    auto** handle = static_cast<PageBitmap**>(bitmap);
    if (!handle || !*handle) {
        setPrintLastError(false, 22, "drawImage first!");
        return false;
    }
    m_bitmap.reset(*handle);  // a page still held from an earlier call is freed here
    *handle = nullptr;
    // The job size, the pause after a copy and the stop wait are all worked out from the page size
    // stored here. Height comes before width in the parameters.
    m_pageRows = height;
    m_pageWidth = width;
    return true;
}

int32_t wyPrinter::commitJob(int32_t printPage, int32_t copies, std::string) {
    m_pictureCount = 0;
    // Raised before the page is looked at, so both ways out below must lower it, or stopPrint
    // would wait out all its rounds.
    g_printing.exchange(true);
    if (!m_bitmap) {
        setPrintLastError(false, 22, "drawImage first!");
        g_printing.exchange(false);
        return 0;
    }
    const int32_t printed = printCopies(printPage, copies);
    g_printing.exchange(false);
    // Freed even when no copy was printed, so another commit needs a new drawImageBitmap.
    m_bitmap.reset();
    return printed;
}

int32_t wyPrinter::printCopies(int32_t printPage, int32_t copies) {
    // The job flag is read only here, so endJob does not interrupt copies that are already
    // running.
    if (!g_jobStarted.load()) {
        setPrintLastError(false, 22, "first startJob!");
        return 0;
    }
    if (g_stopRequested.load()) {
        m_services.sleepMs(1000);
        console("cancle print");
        return 0;
    }
    // A negative height counts as 0 rows; cast to unsigned as it is, it would become a huge pause.
    const uint32_t pauseMs = static_cast<uint32_t>(std::max(m_pageRows.load(), 0)) * kPauseMsPerRow;
    const TvkBitmap page = m_bitmap->view();
    // Points into m_grayPalette without copying it, so the palette must stay unchanged until the
    // loop ends.
    const TvkPalette palette{static_cast<int>(m_grayPalette.size()), m_grayPalette.data()};
    for (int32_t copy = 0; copy < copies; ++copy) {
        if (m_services.startJob(hundredthsOf(m_pageWidth), hundredthsOf(m_pageRows), 300, 0, 1, nullptr) != 0) {
            console("error:startJob -- TvkStartJob error!");
            break;
        }
        QV_LOG_INFO << "TvkDrawBitmap";
        if (const int r = m_services.drawBitmap(&page, &palette, 0, 0, 0, 0, kNaturalThreshold); r != 0) {
            console("error:drawImage -->TvkDrawImage error!" + std::to_string(r));
            break;
        }
        if (m_services.commitJob() != 0) {
            console("error:commitJob -->TvkCommitJob error!");
            break;
        }
        m_services.sleepMs(pauseMs);
        const SpoolerWait waited = waitForSpooler();
        // The copy that timed out is not counted: if the third of five times out, 2 is returned.
        if (waited == SpoolerWait::TimedOut) {
            setPrintLastError(false, 22, "print image timeout!");
            return m_pictureCount;
        }
        if (waited == SpoolerWait::Stopped) {
            // Stopped while the copy was queued: it was sent, so it counts.
            m_services.endPage();
            ++m_pictureCount;
            pushPrintedCopy(m_pictureCount, printPage);
            console("cancle print m_pictureCount:" + std::to_string(m_pictureCount));
            break;
        }
        ++m_pictureCount;
        pushPrintedCopy(m_pictureCount, printPage);
        // A stop raised after the spooler let the copy go ends the run here, before another job is
        // started.
        if (g_stopRequested.load()) {
            m_services.endPage();
            console("cancle print");
            break;
        }
    }
    return m_pictureCount;
}

// Polls the spooler on the steady clock until our copy has left the queue, a stop is asked
// for, or the (scaled) wait has passed.
wyPrinter::SpoolerWait wyPrinter::waitForSpooler() {
    const uint64_t deadline = m_services.tickMs() + platform::Clock::scaled(kSpoolerWaitMs);
    for (;;) {
        // Looked at before the queue, so a stop wins when both hold. The deadline comes last, so
        // without a stop the queue is asked at least once.
        if (g_stopRequested.load()) return SpoolerWait::Stopped;
        if (m_services.printerJobCount(name().c_str()) == 0) return SpoolerWait::Gone;
        if (m_services.tickMs() >= deadline) return SpoolerWait::TimedOut;
        m_services.sleepMs(kSpoolerPollMs);
    }
}

bool wyPrinter::endJob() {
    g_jobStarted.exchange(false);
    return true;
}

bool wyPrinter::startJob(int32_t, int32_t) {
    m_pictureCount = 0;
    g_jobStarted.exchange(true);
    // waitForSpooler takes a copy as gone only when the queue's count is 0, so an old job left
    // here would hold up the first copy.
    m_services.deleteAllPrinterJobs(name().c_str());
    return true;
}
