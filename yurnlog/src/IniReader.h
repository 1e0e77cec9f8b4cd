// Reads one value of an INI file per call; the file is opened and closed every time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class IniReader {
 public:
  // Longest line the reader holds; a longer physical line is read as several lines.
  static constexpr std::size_t kMaxLine = 4096;

  // Copies the value of key in section (or the default when it is not found) into buffer, cut to
  // size - 1 characters, and returns the copied length. Missing arguments leave buffer untouched.
  static std::size_t readProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                                std::size_t size, const char* iniPath);

  // The decimal number at the start of the value; the default when the value is missing or empty;
  // negative numbers read as 0 and numbers too large for an int saturate.
  static int readProfileInt(const char* section, const char* key, int fallback, const char* iniPath);

  // The search itself: true with the value when section and key are found.
  static bool find(const char* iniPath, std::string_view section, std::string_view key, std::string& value);
};
