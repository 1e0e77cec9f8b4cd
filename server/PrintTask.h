#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// One slot of the print ring: a label page and its copy counts. The texts are written and read
// under the ring's slot lock; the counts are shared with the page poller and the job control
// requests without it.
struct PrintTask {
    std::string printData;            // compact JSON text of the page's "printData"
    std::string imageProcessingInfo;  // {"printerImageProcessingInfo": {..., "printPage": n}}
    std::atomic<int32_t> printQuantity{0};
    std::atomic<int32_t> printPage{0};
    std::atomic<int32_t> completedPage{0};   // copies printed so far: cachedPage + diffPrintCount
    std::atomic<int32_t> cachedPage{0};      // copies printed by earlier sends of this page
    std::atomic<int32_t> diffPrintCount{0};  // copies printed by the current send
    std::atomic<int32_t> resends{0};         // sends of this page that the printer did not confirm
    std::atomic<void*> client{nullptr};      // the connection that sent the page: its outcome goes there

    // Every copy asked for has been reported (more than asked for ends the page too: "missing"
    // copies would be negative).
    bool allCopiesOut() const {
        const int32_t quantity = printQuantity.load();
        const int32_t completed = completedPage.load();
        return completed == quantity || (quantity > 0 && completed > quantity);
    }
};
