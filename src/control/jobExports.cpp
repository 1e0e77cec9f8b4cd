// Job and page exports.
#include "src/control/ExportFrame.h"
#include "src/control/JobResult.h"
#include "src/control/SdkState.h"
#include "src/control/qvPrinterSdk.h"
#include "unit/log/Log.h"

using namespace sdk;

namespace {

using SetterOp = bool (cPrinter::*)(int);

// How a refused setter code becomes the job's record: -3 not supported, -1 failed, -2 busy.
struct SetterRefusals {
    // Each entry replaces the code the setter left, so the client reads a job-level record: a
    // label setter's -2 (busy) becomes code 9 with its own text.
    PrintError noSupport, fail, busy;
};

enum class Outcome { Continue, Refused };

// Builds the callback's text from the last-error record at the moment of the call, so the record
// has to be set first. A null fn makes it silent, as startJobEx needs.
struct Reporter {
    StartJobCallback fn;
    void* context;
    void operator()(int result) const {
        if (!fn) return;
        std::string text = makeJobResult("startJob", result, LastError::text(), LastError::code());
        // The pointer leads into a local string: the callback has to copy what it wants to keep.
        fn(context, text.c_str(), static_cast<int>(text.size()));
    }
};

// Runs one job setter; on a refusal stores the job's record and reports it.
Outcome runSetter(cPrinter& p, SetterOp op, int value, const SetterRefusals& r, const Reporter& report,
                  bool noSupportContinues) {
    // A code read after a refusal must come from this setter, not from the step before it.
    resetRecord();
    if ((p.*op)(value)) return Outcome::Continue;
    const int code = LastError::code();
    if (code == -3) {
        LastError::set(r.noSupport);
        if (noSupportContinues) {
            // Reached for the density only: the client hears -3, yet the job goes on, and the next
            // setter's reset clears this record again.
            report(-3);
            return Outcome::Continue;
        }
        report(-1);
        return Outcome::Refused;
    }
    if (code == -1 || code == -2) {
        LastError::set(code == -1 ? r.fail : r.busy);
        // A busy density (-2) is stored as code 9 and reported as -2; a busy label type is also
        // stored as 9 but reported as -1.
        report(noSupportContinues ? code : -1);
        return Outcome::Refused;
    }
    // Another code: the density goes on; the others stop, and the client still hears why.
    if (noSupportContinues) return Outcome::Continue;
    report(-1);
    return Outcome::Refused;
}

// Stops at the first refusal, which has been reported by then. Settings accepted before it stay in
// force; nothing here restores the earlier ones.
bool startJobSteps(int labelType, int density, int printMode, int pageCounter, int pagesLeft, const Reporter& report) {
    resetRecord();
    // This reference keeps the printer object alive through all steps, even if another thread
    // closes or changes the selection meanwhile.
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, 23, kSelectFirst);
        report(-1);
        return false;
    }
    cPrinter& p = *printer;
    static const SetterRefusals kDensity{{false, 30, "printer set density no support!"},
                                         {false, 19, "printer set density fail!"},
                                         {false, 9, "printer set density busy!"}};
    static const SetterRefusals kLabel{{false, 16, "printer set label no support!"},
                                       {false, 17, "printer set label fail!"},
                                       {false, 9, "printer set label busy!"}};
    static const SetterRefusals kMode{{false, 31, "printer set print mode no support!"},
                                      {false, 18, "printer set print mode fail!"},
                                      {false, 9, "printer set print mode busy!"}};
    if (runSetter(p, &cPrinter::setPrintDensity, density, kDensity, report, true) == Outcome::Refused) return false;
    if (runSetter(p, &cPrinter::setPrintLabelType, labelType, kLabel, report, false) == Outcome::Refused) return false;
    // Stored only once the printer has accepted the type; a print mode refused afterwards leaves
    // the new value in place.
    g_jobLabelType = labelType;
    if (runSetter(p, &cPrinter::setPrintMode, printMode, kMode, report, false) == Outcome::Refused) return false;
    QV_LOG_INFO << "setPrintMode success";
    resetRecord();
    if (p.startJob(pageCounter, pagesLeft)) return true;
    // Reports the record just as the printer's startJob left it; no job-level text replaces it
    // here.
    report(-1);
    return false;
}

// A page start or end of the selected printer, after the page going out there (the record is
// left alone while waiting: the page in flight reads it).
bool pageStep(bool (cPrinter::*op)()) {
    const PageTurn turn = takePageTurn();
    resetRecord();
    if (!turn.printer) {
        LastError::set(false, 23, kSelectFirst);
        return false;
    }
    // Goes to the printer whose turn is held, not to a fresh read of the selection, which may have
    // changed during the wait.
    return ((*turn.printer).*op)();
}

}  // namespace

extern "C" {

bool startJob(int labelType, int density, int printMode, int pageCounter, int pagesLeft, StartJobCallback fn,
              void* context) {
    QV_LOG_INFO << "startJob";
    resetRecord();
    Reporter report{fn, context};
    if (pagesLeft < 1) {
        LastError::set(false, 6, "pageCount must be greater than 0");
        report(-1);
        return false;
    }
    return startJobSteps(labelType, density, printMode, pageCounter, pagesLeft, report);
}

// Has no page count check of its own: a pagesLeft of 0, which startJob refuses with code 6, is
// passed on to the printer's startJob.
bool startJobEx(int labelType, int density, int printMode, int pageCounter, int pagesLeft) {
    return startJobSteps(labelType, density, printMode, pageCounter, pagesLeft, Reporter{nullptr, nullptr});
}

// The commit exports call both of these while they hold a page turn, so takePageTurn must let the
// same thread in a second time.
bool startPage(void) { return pageStep(&cPrinter::startPage); }
bool endPage(void) { return pageStep(&cPrinter::endPage); }
bool endJob(void) { return withPrinter(true, {23}, false, [](cPrinter& p) { return p.endJob(); }); }
bool pausePrint(void) { return withPrinter(true, {23, kNotConnect}, false, [](cPrinter& p) { return p.pausePrint(); }); }
bool resumePrint(void) {
    return withPrinter(true, {23, kNotConnect}, false, [](cPrinter& p) { return p.resumePrint(); });
}
// closePrinter also calls this before it drops the printer, and ignores the result.
bool stopPrint(void) { return withPrinter(true, {23, kNotConnect}, false, [](cPrinter& p) { return p.stopPrint(); }); }

}  // extern "C"
