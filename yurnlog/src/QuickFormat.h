// printf formatting of the messages most lines carry, without the C library's general engine:
// plain text, "%%", and the conversions d, i, u, c and s with no flags, width or precision and
// the length modifiers l, ll and z. Anything else is left to vsnprintf, as is a text that does
// not fit: the result is always the one vsnprintf gives.
#pragma once

#include <cstdarg>
#include <cstddef>

class QuickFormat {
 public:
  // Writes the text and a terminating NUL into out (capacity bytes, at least 1) and returns its
  // length; -1 when the format needs the general engine or the text with its NUL does not fit
  // (args is then untouched: it is read through a copy). Non-blocking, any thread.
  static int format(char* out, std::size_t capacity, const char* fmt, std::va_list args);

  // Writes the decimal digits of magnitude backwards so that they end just before `end`, and
  // returns where they start (at most 20 characters before it). Inline: every line writes numbers.
  static char* putDigitsBefore(char* end, unsigned long long magnitude) {
    do {
      *--end = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    return end;
  }
};
