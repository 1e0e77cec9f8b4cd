/*
 * Formats a message in one pass over the format string, copying plain stretches whole and
 * converting the simple conversions itself. Each piece goes through Out, which tracks the free
 * space and stays full from the first piece that does not fit. Either that or an unsupported
 * conversion ends the loop and gives -1. The buffer may then hold an unterminated part of the
 * text, so the caller must format again from the untouched args.
 */
#include "QuickFormat.h"

#include <cstring>

namespace {

// Appends to a fixed buffer; `full` once something did not fit (the NUL's place is kept free).
struct Out {
  char* at;
  char* end;  // the NUL's place
  bool full = false;

  // A piece is copied whole or not at all, and after one refusal later, shorter pieces are refused
  // too, so no text with a gap can arise.
  void put(const char* text, std::size_t n) {
    if (full || static_cast<std::size_t>(end - at) < n) {
      full = true;
      return;
    }
    std::memcpy(at, text, n);
    at += n;
  }
  void putUnsigned(unsigned long long v, bool negative) {
    // Room for the 20 digits of the largest 64-bit value and a sign.
    char digits[24];
    char* p = QuickFormat::putDigitsBefore(digits + sizeof digits, v);
    if (negative) *--p = '-';
    put(p, static_cast<std::size_t>(digits + sizeof digits - p));
  }
  void putSigned(long long v) {
    const bool negative = v < 0;
    // Negated as unsigned, since -v would overflow for the smallest long long; that one gives
    // 9223372036854775808 with the minus sign set.
    putUnsigned(negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v), negative);
  }
};

// The argument type chosen by the length modifier; va_arg must read the matching type or the later
// arguments go wrong.
enum class Size { Int, Long, LongLong, SizeT };

}  // namespace

int QuickFormat::format(char* out, std::size_t capacity, const char* fmt, std::va_list args) {
  if (capacity == 0) return -1;
  Out o{out, out + capacity - 1};
  std::va_list ap;
  va_copy(ap, args);
  bool general = false;
  const char* p = fmt;
  while (!general && !o.full && *p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      o.put(p, std::strlen(p));
      break;
    }
    o.put(p, static_cast<std::size_t>(percent - p));
    p = percent + 1;
    Size size = Size::Int;
    // Tested before the single l, or %lld would stop at its second l as an unknown conversion.
    if (*p == 'l' && p[1] == 'l') {
      size = Size::LongLong;
      p += 2;
    } else if (*p == 'l') {
      size = Size::Long;
      ++p;
    } else if (*p == 'z') {
      size = Size::SizeT;
      ++p;
    }
    const char conversion = *p;
    if (conversion == '\0') {  // a '%' (and length) at the very end: the C library's own ruling
      general = true;
      break;
    }
    ++p;
    switch (conversion) {
      case '%':
        if (size != Size::Int) general = true;
        else o.put("%", 1);
        break;
      case 'd':
      case 'i':
        switch (size) {
          case Size::Int: o.putSigned(va_arg(ap, int)); break;
          case Size::Long: o.putSigned(va_arg(ap, long)); break;
          case Size::LongLong: o.putSigned(va_arg(ap, long long)); break;
          case Size::SizeT: o.putSigned(static_cast<long long>(va_arg(ap, long))); break;  // ssize_t
        }
        break;
      case 'u':
        switch (size) {
          case Size::Int: o.putUnsigned(va_arg(ap, unsigned), false); break;
          case Size::Long: o.putUnsigned(va_arg(ap, unsigned long), false); break;
          case Size::LongLong: o.putUnsigned(va_arg(ap, unsigned long long), false); break;
          case Size::SizeT: o.putUnsigned(va_arg(ap, std::size_t), false); break;
        }
        break;
      case 'c':
        if (size != Size::Int) {
          general = true;  // %lc: a wide character
        } else {
          const char c = static_cast<char>(va_arg(ap, int));
          o.put(&c, 1);
        }
        break;
      case 's':
        if (size != Size::Int) {
          general = true;  // %ls: a wide string
        } else {
          const char* text = va_arg(ap, const char*);
          if (text == nullptr) text = "(null)";  // as glibc prints it
          o.put(text, std::strlen(text));
        }
        break;
      default:  // flags, widths, precisions, other conversions, a lone '%' at the end
        general = true;
        break;
    }
  }
  va_end(ap);
  // With capacity 8, "%d items" and 12 need 8 characters plus the NUL: " items" finds 5 free
  // places, so the result is -1.
  if (general || o.full) return -1;
  *o.at = '\0';
  return static_cast<int>(o.at - out);
}
