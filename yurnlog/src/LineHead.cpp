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

// Writes v (0..99) as two digits.
char* put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

// "%Y-%m-%d " and/or "%H:%M:%S.%03u " in one append, for times whose fields all have their
// usual widths; false leaves the general path to write them.
bool appendClock(std::string& out, const LocalTime& t, bool date, bool time) {
  if (t.year < 1000 || t.year > 9999 || t.month < 0 || t.month > 99 || t.day < 0 || t.day > 99 || t.hour < 0 ||
      t.hour > 99 || t.minute < 0 || t.minute > 99 || t.second < 0 || t.second > 99 || t.millisecond < 0 ||
      t.millisecond > 999)
    return false;
  char text[32];
  char* p = text;
  if (date) {
    p = put2(put2(p, t.year / 100), t.year % 100);
    *p++ = '-';
    p = put2(p, t.month);
    *p++ = '-';
    p = put2(p, t.day);
    *p++ = ' ';
  }
  if (time) {
    p = put2(p, t.hour);
    *p++ = ':';
    p = put2(p, t.minute);
    *p++ = ':';
    p = put2(p, t.second);
    *p++ = '.';
    *p++ = static_cast<char>('0' + t.millisecond / 100);
    p = put2(p, t.millisecond % 100);
    *p++ = ' ';
  }
  out.append(text, static_cast<std::size_t>(p - text));
  return true;
}

}  // namespace

std::string_view LineHead::tag(int level) { return level >= 1 && level <= 8 ? kTags[level] : kTags[0]; }

void LineHead::build(std::string& out, bool afterText, const LocalTime& now, int level, std::string_view moduleName,
                     const LineSource& source) const {
  if (letters_.has('N') && afterText) out.push_back('\n');
  const bool date = letters_.has('D'), time = letters_.has('T');
  const bool written = (!date && !time) || appendClock(out, now, date, time);
  if (date && !written) {  // "%Y-%m-%d "
    appendNumber(out, now.year, 4);
    out.push_back('-');
    appendNumber(out, now.month, 2);
    out.push_back('-');
    appendNumber(out, now.day, 2);
    out.push_back(' ');
  }
  if (time && !written) {  // "%H:%M:%S" and ".%03u "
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
