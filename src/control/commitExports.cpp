// Page commit exports: render one page and have the selected printer print it.
#include <atomic>
#include <cstring>
#include <string>

#include <json/json.h>

#include "src/control/ExportFrame.h"
#include "src/control/JobParameters.h"
#include "src/control/JobResult.h"
#include "src/control/SdkState.h"
#include "src/control/qvPrinterSdk.h"
#include "unit/json/JsonFastReader.h"
#include "unit/log/Log.h"

using namespace sdk;

namespace {

// The per-page values of the job text.
struct PageValues {
    int quantity;
    int page;
    std::string epc;
};

// Holds the page-commit flag from a successful take until the end of the scope.
class CommitFlag {
public:
    CommitFlag() : m_taken(!g_commitBusy.exchange(true)) {}
    ~CommitFlag() {
        if (m_taken) g_commitBusy.exchange(false);
    }
    CommitFlag(const CommitFlag&) = delete;
    CommitFlag& operator=(const CommitFlag&) = delete;
    // False when another commit holds the flag; it is then left to its owner.
    bool taken() const { return m_taken; }

private:
    bool m_taken;
};

enum class Step { Refused, Printed };

// Steps 1 to 5 of a commit: the page is parsed, checked and rendered into the printer.
bool preparePage(const char* printData, const char* jobText, int defaultPage, int defaultQuantity,
                 ImageSdkStatus* status, PageValues& values) {
    startPage();  // has the printer drop a page it still holds
    Json::Value job;
    Json::Reader reader;
    const bool read = jobText && (JsonFastReader::read(jobText, jobText + std::strlen(jobText), job,
                                                       JsonFastReader::Integers::Legacy) ||
                                  reader.parse(jobText, job));
    if (!read || !job.isObject() ||
        !(job["printerImageProcessingInfo"].isObject() || job["printerImageProcessingInfo"].isNull())) {
        QV_LOG_INFO << "printData: " << (jobText ? jobText : "");
        LastError::set(false, 26, "printerImageProcessingInfo!");
        return false;
    }
    const Json::Value& p = job["printerImageProcessingInfo"];
    values.quantity = JobParameters::readInt(p, "printQuantity", defaultQuantity, -2);
    values.page = JobParameters::readInt(p, "printPage", defaultPage, -2);
    jsonToString(p["epc"], values.epc);
    if (values.quantity <= 0) {
        LastError::set(false, 6, "quantity < 0!");
        return false;
    }
    return JobParameters::parseJobParameters(printData, job, status);
}

// Steps 6 to 10: one printer commit at a time (the caller holds the page turn of the printer it
// drew into; a commit on another printer is refused here). n copies printed, 0 also when none was.
int printPage(const PageValues& values, Step& step) {
    endPage();
    CommitFlag flag;
    if (!flag.taken()) {
        LastError::set(false, 9, "printing!");
        step = Step::Refused;
        return 0;
    }
    step = Step::Printed;
    resetRecord();
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, 23, kSelectFirst);
        return 0;
    }
    const int n = printer->commitJob(values.page, values.quantity, values.epc);
    // A page that came out of no copy is still reported, with a copy counter of 0.
    if (n == 0) printer->pushPrintPage(values.page);
    return n;
}

// The page's drawImageNoDraw size: no operation of the interface sets it.
constexpr double kNoDrawPageWidth = 0.0;
constexpr double kNoDrawPageHeight = 0.0;

}  // namespace

extern "C" {

int commitJob(const char* printData, const char* jobText, ImageSdkStatus* status) {
    const PageTurn turn = takePageTurn();
    PageValues values{};
    if (!preparePage(printData, jobText, 1, -1, status, values)) return 0;
    Step step;
    return printPage(values, step);
}

int commitJobEx(const char* printData, const char* jobText, int defaultPage, int defaultQuantity) {
    const PageTurn turn = takePageTurn();
    ImageSdkStatus own{0, "No error!"};
    PageValues values{};
    if (!preparePage(printData, jobText, defaultPage, defaultQuantity, &own, values)) return -1;
    Step step;
    const int n = printPage(values, step);
    return step == Step::Refused ? -1 : n;
}

bool drawImageNoDraw(int32_t, double, double, int32_t, int32_t, int32_t, double, double, double, double, double,
                     int32_t, int32_t) {
    resetRecord();
    if (!PrinterSelection::current()) {
        LastError::set(false, 23, kSelectFirst);
        return false;
    }
    if (!(kNoDrawPageWidth > 0) || !(kNoDrawPageHeight > 0)) {
        LastError::set(false, 24, "width height error!");
        return false;
    }
    return false;
}

bool commitJobNoDraw(NoDrawJob* job, int extra) {
    const PageTurn turn = takePageTurn();
    startPage();
    if (!job) {
        LastError::set(false, 26, "printerImageProcessingInfo!");
        return false;
    }
    if (job->labelType != 2) job->blackPaperLength = 0.0;
    if (!drawImageNoDraw(job->arg1, job->arg2, job->arg3, job->arg4, job->arg5, job->orientation, job->marginTop,
                         job->marginBottom, job->marginLeft, job->marginRight, job->blackPaperLength, job->threshold,
                         extra))
        return false;
    endPage();
    CommitFlag flag;
    if (!flag.taken()) {
        LastError::set(false, 9, "printing!");
        return false;
    }
    resetRecord();
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, 23, kSelectFirst);
        return false;
    }
    return printer->commitJob(1, job->quantity, std::string()) != 0;
}

}  // extern "C"
