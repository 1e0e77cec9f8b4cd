// The letters of a format text: each "%" (blanks after it skipped) names one upper-case letter.
// Parsed once when a module opens, from the line format and from the two header settings.
#pragma once

#include <cstdint>

class LogLineFormat {
 public:
  // An empty text means N alone.
  static LogLineFormat parse(const char* text);

  bool has(char letter) const {
    return letter >= 'A' && letter <= 'Z' && (bits_ & (std::uint32_t{1} << (letter - 'A'))) != 0;
  }

 private:
  std::uint32_t bits_ = 0;
};
