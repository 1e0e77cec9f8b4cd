#pragma once
#include <atomic>
#include <cstdint>

// Process-wide state of the library that several export groups share.

// Set while a page commit has the printer print; a second commit meanwhile is refused, and
// discovery leaves the printers alone.
inline std::atomic<bool> g_commitBusy{false};
// The label type of the running job, after the printer accepted it.
inline std::atomic<int32_t> g_jobLabelType{0};
// Frame logging switch copied into the selected printer by setPrintLog.
inline std::atomic<bool> g_printLog{false};
