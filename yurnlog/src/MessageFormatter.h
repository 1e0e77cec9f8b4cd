// Formats a caller's message: 1024 characters first, then doubled buffers, cut at 524288.
#pragma once

#include <cstdarg>
#include <string_view>

class MessageFormatter {
 public:
  static constexpr std::size_t kFirstSize = 1024;
  static constexpr int kMaxAttempts = 10;
  static constexpr std::size_t kLastSize = kFirstSize << (kMaxAttempts - 1);

  // The text stays valid on this thread until the next call. False when no buffer can be had.
  static bool format(const char* fmt, std::va_list args, std::string_view& text);
};
