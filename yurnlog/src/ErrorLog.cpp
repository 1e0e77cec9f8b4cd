/*
 * Builds each report completely in memory, then appends it to a file opened just for that report,
 * so no file handle is kept between calls.
 */
#include "ErrorLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "LineHead.h"

ErrorLog::ErrorLog(Clock& clock, std::string folder) : clock_(clock), path_(std::move(folder) + kFileName) {}

void ErrorLog::writeErrlog(const char* unit, int line, const char* fmt, ...) {
  LocalTime t;
  std::string text;
  // With an unreadable clock the report is still written, only without its time.
  if (clock_.now(t)) LineHead::appendTime(text, t, true, true);
  std::va_list args;
  va_start(args, fmt);
  std::va_list copy;
  // The measuring vsnprintf uses up its argument list, so it gets a copy and args stays usable for
  // the real formatting.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::vector<char> message(needed > 0 ? static_cast<std::size_t>(needed) + 1 : 1, '\0');
  if (needed > 0) std::vsnprintf(message.data(), message.size(), fmt, args);
  va_end(args);

  // One write per report keeps the lines of concurrent reporters whole.
  text += std::string(" Errlog:") + unit + "(" + std::to_string(line) + ") " + message.data() + "\n";
  std::FILE* file = std::fopen(path_.c_str(), "a");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}
