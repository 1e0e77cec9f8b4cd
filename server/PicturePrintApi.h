#pragma once
#include <string>

#include "server/DispatchRow.h"

class cQvPrinterService;

// "picturePrint": a Base64 picture drawn on the image library's board as a label of its own
// size (at the printer's dots per millimetre) and sent at once, on the request thread, as one
// page of the running job, outside the print queue (no slot, no count). Sends under hMutexCommit,
// as the print worker does, so it waits for a page in flight and prints after it; and under
// hMutexTask (taken second), as a queued page's write does. No reply for a full queue or no
// running job.
class PicturePrintApi {
public:
    static std::string picturePrintApi(cQvPrinterService& s, ApiRequest& request);
};
