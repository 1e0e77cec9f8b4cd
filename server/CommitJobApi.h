#pragma once
#include <cstdint>
#include <string>

class cQvPrinterService;

// The "commitJob" request: stores one label page in the print ring for the worker. Replies at
// once with "commitJob ok!", or not at all when the ring is full (the page is refused), when the
// page fills the ring (the worker answers once a page finishes) or while the job is paused (the
// page waits for the resume).
class CommitJobApi {
public:
    // The page is stored only in `job` (as the request was judged), for `client`, where its
    // outcome goes; a page whose job has ended meanwhile is dropped without a reply.
    static std::string commitJobApi(cQvPrinterService& s, const std::string& request, uint32_t job, void* client);
};
