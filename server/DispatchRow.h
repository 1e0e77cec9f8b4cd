#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "server/JobOwnership.h"
#include "src/control/qvPrinterSdk.h"

class cQvPrinterService;

// What a request's act did to the running job it was judged against; its owner hears of it from
// that request when the request is another client's.
enum class JobAct {
    None,
    Stopped,  // a running job stopped
    Paused,   // a printing job paused
    Resumed,  // a paused job printing again
    Ended,    // a paused job ended: the printer refused to go on
    Failed,   // a running job ended by a stop the printer refused with an error: that error
              // (actCode, actText) is what ended it
};

// What a request handler gets: the request text (the dispatcher's own copy; handlers may keep a
// reference only for the call), the operation name, the dispatcher's image status record, the
// connection that sent the request (the transport's token, ReplySink.h), and the job it was
// judged against (cQvPrinterService::jobId) as its turn came; a handler that acts on the job
// acts only while that job still runs, and says in `act` what it did.
struct ApiRequest {
    std::string& text;
    const std::string& apiName;
    ImageSdkStatus status;
    void* connection = nullptr;
    uint32_t job = 0;
    JobAct act = JobAct::None;
    int actCode = 0;
    std::string actText{};
};

// A request handler returns its reply text; an empty text means that no reply is sent.
using ApiHandler = std::function<std::string(cQvPrinterService&, ApiRequest&)>;

// How the dispatcher runs a row beside calling its handler.
enum class RowKind {
    Plain,             // always runs
    Gated,             // runs only when it can claim printerFree, which it gives back afterwards
    NoReply,           // known name without a handler: matched, nothing runs, no reply
    StopPrint,         // console lines around the handler
    StartJob,          // claims printerFree or ends without reply; a failed start frees it
    CommitJob,         // only while no update runs; resets busyTicks afterwards
    EndJob,            // frees the printer afterwards (freePrinter)
    PausePrint,        // waits up to three seconds for the worker to leave its wait
    ResumePrint,       // frees the printer again once it has restarted the job
    UpdateFirmware,    // gated, firmwareIdle cleared during the handler and a 5 s settle time
    UpdateFrontpanel,  // the same with frontpanelIdle
    CancelFirmware,    // only while a firmware update runs; 3 s settle time
    CancelFrontpanel,  // only while a front-panel update runs; 3 s settle time
};

// Requests that read the user's files, flash firmware or write raw bytes to the printer (which
// reach every printer command, firmware writes included): a client whose origin is not trusted
// (ClientOrigins) gets errorCode -4 instead, and nothing is touched.
struct TrustedOnly {
    bool required = false;
    const char* replyName = nullptr;  // the reply's apiName; null: the request's own
    bool integerResult = false;       // the request's replies carry -1, not false
};

// How a request's replies say that it failed: -1, false or the text "false".
enum class Failure { Integer, Boolean, Text };

// Requests that act on the running job or on the printer under it (start, pages, end, another
// selection, closing, picture print, drawing-board set-up): while a job runs, only the client
// that started it may make them. Another client's gets errorCode 9 ("another client's job is
// running!") with the request's own failure result, and nothing is done; but a start, selection
// or closing ends a job left without pages for a while. Stop, pause and resume act on the job
// whoever sends them.
struct JobRule {
    JobAccess access = JobAccess::Free;
    Failure failure = Failure::Integer;
};

// One row of the dispatch table: a row matches when its name occurs in the request's apiName.
// A row whose handler is not there yet answers that the request is not available.
struct DispatchRow {
    const char* name;
    RowKind kind;
    ApiHandler handler;
    TrustedOnly trust = {};
    JobRule job = {};
};
