/*
 * C entry points that forward to LogUnit; a null folder becomes an empty string, since std::string
 * cannot be built from null.
 */
#include "unit/log/LogExports.h"

#include <cstdarg>

#include "unit/log/LogUnit.h"

extern "C" {

void initLog(const char* folder) { qvlog::LogUnit::init(folder ? folder : ""); }

void unInitLog(void) { qvlog::LogUnit::uninit(); }

void logInfo(int level, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    qvlog::LogUnit::writeLogLineV(level, format, ap);
    va_end(ap);
}

}  // extern "C"
