#include "LineHead.h"

#include <cstdio>

namespace {
constexpr std::string_view kTags[] = {
    "", "[TRACE]  ", "[DEBUG]  ", "[INFO]  ", "[NOTICE]  ", "[WARN]  ", "[ERROR]  ", "[CRIT]  ", "[FATAL]  ",
};
}  // namespace

std::string_view LineHead::tag(int level) { return level >= 1 && level <= 8 ? kTags[level] : kTags[0]; }

void LineHead::build(std::string& out, bool afterText, const LocalTime& now, int level, std::string_view moduleName,
                     const LineSource& source) const {
  char piece[64];
  if (letters_.has('N') && afterText) out.push_back('\n');
  if (letters_.has('D')) {
    int n = std::snprintf(piece, sizeof piece, "%04d-%02d-%02d ", now.year, now.month, now.day);
    out.append(piece, static_cast<std::size_t>(n));
  }
  if (letters_.has('T')) {
    int n = std::snprintf(piece, sizeof piece, "%02d:%02d:%02d.%03u ", now.hour, now.minute, now.second,
                          static_cast<unsigned>(now.millisecond));
    out.append(piece, static_cast<std::size_t>(n));
  }
  if (letters_.has('E')) out.append(tag(level));
  out.append(moduleName);
  out.append("  ");
  if (letters_.has('F') && !source.file.empty()) {
    out.push_back('[');
    out.append(source.file);
    out.append("] ");
  }
  if (letters_.has('L') && source.line != 0) {
    int n = std::snprintf(piece, sizeof piece, "[%d] ", source.line);
    out.append(piece, static_cast<std::size_t>(n));
  }
}
