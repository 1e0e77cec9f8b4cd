#pragma once
#include <atomic>
#include <cstdint>

// Process-wide state of the library that several export groups share.
struct SdkState {
    // Set while a page commit has the printer print; a second commit meanwhile is refused.
    static inline std::atomic<bool> commitBusy{false};
    // The label type of the running job, after the printer accepted it.
    static inline std::atomic<int32_t> jobLabelType{0};
    // Frame logging switch copied into the selected printer by setPrintLog.
    static inline std::atomic<bool> printLog{false};
};
