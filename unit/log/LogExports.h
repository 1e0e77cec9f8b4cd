#pragma once
// The log exports every library of the system carries over the shared log unit. Each library
// adds its own setPrintLog, since what it toggles is the library's own.
#define QV_LOG_EXPORT __attribute__((visibility("default")))

extern "C" {

// Creates the folder when missing, sets glog up under the program name "qvPrinterSdk" (once per
// process) with its files in the folder. Runs once, before the other log calls.
QV_LOG_EXPORT void initLog(const char* folder);
// Formats into at most 1023 characters and writes one line at 0 INFO, 1 WARNING, 2 ERROR; any
// other level writes nothing. Any thread.
QV_LOG_EXPORT void logInfo(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes "unInitLog()" and shuts glog down when this library set it up.
QV_LOG_EXPORT void unInitLog(void);
}
