#include "MessageFormatter.h"

#include <cstdio>
#include <new>
#include <vector>

#include "QuickFormat.h"

namespace {

// Formats into the thread's buffer of size + 1 characters; -1 on a formatting error or when the
// buffer cannot be had (then `noMemory` is set).
int formatInto(std::vector<char>& buffer, std::size_t size, const char* fmt, std::va_list args, bool& noMemory) {
  try {
    if (buffer.size() < size + 1) buffer.resize(size + 1);
  } catch (const std::bad_alloc&) {
    noMemory = true;
    return -1;
  }
  // The common short message without the C library's general engine; the same text either way.
  if (int n = QuickFormat::format(buffer.data(), size + 1, fmt, args); n >= 0) return n;
  std::va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(buffer.data(), size + 1, fmt, copy);
  va_end(copy);
  return n;
}

}  // namespace

bool MessageFormatter::format(const char* fmt, std::va_list args, std::string_view& text) {
  // One buffer per thread, kept between messages so that short lines need no allocation.
  thread_local std::vector<char> buffer;
  bool noMemory = false;
  text = {};
  int n = formatInto(buffer, kFirstSize, fmt, args, noMemory);
  if (n < 0) return !noMemory;
  std::size_t needed = static_cast<std::size_t>(n);
  if (needed <= kFirstSize) {
    text = {buffer.data(), needed};
    return true;
  }
  // The doubled size that holds the text, at most the last of the ten sizes; the text is cut there.
  std::size_t size = kFirstSize;
  while (size < needed && size < kLastSize) size *= 2;
  n = formatInto(buffer, size, fmt, args, noMemory);
  if (n < 0) return !noMemory;
  text = {buffer.data(), needed < size ? needed : size};
  return true;
}
