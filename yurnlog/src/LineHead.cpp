#include "LineHead.h"


namespace {
constexpr std::string_view kTags[] = {
    "", "[TRACE]  ", "[DEBUG]  ", "[INFO]  ", "[NOTICE]  ", "[WARN]  ", "[ERROR]  ", "[CRIT]  ", "[FATAL]  ",
};
// Appends value with at least `width` digits, zero-padded; negative values keep their sign. Done by
// hand because it runs for every line.
void appendNumber(std::string& out, long long value, int width) {
  char digits[24];
  int n = 0;
  unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) out.push_back('-');
  for (int pad = n; pad < width; ++pad) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::string_view LineHead::tag(int level) { return level >= 1 && level <= 8 ? kTags[level] : kTags[0]; }

void LineHead::build(std::string& out, bool afterText, const LocalTime& now, int level, std::string_view moduleName,
                     const LineSource& source) const {
  if (letters_.has('N') && afterText) out.push_back('\n');
  if (letters_.has('D')) {  // "%Y-%m-%d "
    appendNumber(out, now.year, 4);
    out.push_back('-');
    appendNumber(out, now.month, 2);
    out.push_back('-');
    appendNumber(out, now.day, 2);
    out.push_back(' ');
  }
  if (letters_.has('T')) {  // "%H:%M:%S" and ".%03u "
    appendNumber(out, now.hour, 2);
    out.push_back(':');
    appendNumber(out, now.minute, 2);
    out.push_back(':');
    appendNumber(out, now.second, 2);
    out.push_back('.');
    appendNumber(out, now.millisecond, 3);
    out.push_back(' ');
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
    out.push_back('[');
    appendNumber(out, source.line, 1);
    out.append("] ");
  }
}
