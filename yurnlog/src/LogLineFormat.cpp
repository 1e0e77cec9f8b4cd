/*
 * Packs the letters of a format text into 26 bits, A in bit 0, so later tests need no parsing.
 */
#include "LogLineFormat.h"

LogLineFormat LogLineFormat::parse(const char* text) {
  LogLineFormat letters;
  if (!text || !*text) {
    letters.bits_ = std::uint32_t{1} << ('N' - 'A');
    return letters;
  }
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    // A "%" at the end stops here, before the loop's ++p could pass the terminator.
    if (!*p) break;
    if (*p >= 'A' && *p <= 'Z') letters.bits_ |= std::uint32_t{1} << (*p - 'A');
  }
  return letters;
}
