#include "LineHead.h"

#include "QuickFormat.h"

namespace {

constexpr std::string_view kTags[] = {
    "", "[TRACE]  ", "[DEBUG]  ", "[INFO]  ", "[NOTICE]  ", "[WARN]  ", "[ERROR]  ", "[CRIT]  ", "[FATAL]  ",
};

// Writes value zero-padded to at least width digits; a negative value keeps its sign.
char* putNumber(char* p, long long value, int width) {
  const bool negative = value < 0;
  char digits[20];
  char* end = digits + sizeof digits;
  char* start = QuickFormat::putDigitsBefore(
      end, negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
  if (negative) *p++ = '-';
  for (long pad = end - start; pad < width; ++pad) *p++ = '0';
  while (start != end) *p++ = *start++;
  return p;
}

// Writes v (0..99) as two digits.
char* put2(char* p, unsigned v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

// putNumber for a field of a time, which nearly always fills its Width exactly: such a value is
// written in place two digits at a time, as every line writes seven of them.
template <int Width>
char* putField(char* p, int value) {
  static_assert(Width >= 2 && Width <= 4);
  constexpr int kLimit = Width == 2 ? 100 : Width == 3 ? 1000 : 10000;
  if (value < 0 || value >= kLimit) return putNumber(p, value, Width);
  const auto v = static_cast<unsigned>(value);
  if constexpr (Width == 2) {
    return put2(p, v);
  } else if constexpr (Width == 3) {
    *p++ = static_cast<char>('0' + v / 100);
    return put2(p, v % 100);
  } else {
    return put2(put2(p, v / 100), v % 100);
  }
}

}  // namespace

std::string_view LineHead::tag(int level) { return level >= 1 && level <= 8 ? kTags[level] : kTags[0]; }

void LineHead::appendTime(std::string& out, const LocalTime& t, bool date, bool time) {
  // Room for seven fields of any int value and their separators.
  char text[96];
  char* p = text;
  if (date) {  // "%Y-%m-%d "
    p = putField<4>(p, t.year);
    *p++ = '-';
    p = putField<2>(p, t.month);
    *p++ = '-';
    p = putField<2>(p, t.day);
    *p++ = ' ';
  }
  if (time) {  // "%H:%M:%S" and ".%03u "
    p = putField<2>(p, t.hour);
    *p++ = ':';
    p = putField<2>(p, t.minute);
    *p++ = ':';
    p = putField<2>(p, t.second);
    *p++ = '.';
    p = putField<3>(p, t.millisecond);
    *p++ = ' ';
  }
  out.append(text, static_cast<std::size_t>(p - text));
}

void LineHead::build(std::string& out, bool afterText, const LocalTime& now, int level, std::string_view moduleName,
                     const LineSource& source) const {
  if (letters_.has('N') && afterText) out.push_back('\n');
  if (letters_.has('D') || letters_.has('T')) appendTime(out, now, letters_.has('D'), letters_.has('T'));
  if (letters_.has('E')) out.append(tag(level));
  out.append(moduleName);
  out.append("  ");
  if (letters_.has('F') && !source.file.empty()) {
    out.push_back('[');
    out.append(source.file);
    out.append("] ");
  }
  if (letters_.has('L') && source.line != 0) {
    char number[24];
    out.push_back('[');
    out.append(number, static_cast<std::size_t>(putNumber(number, source.line, 1) - number));
    out.append("] ");
  }
}
