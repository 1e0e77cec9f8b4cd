// The letters of a format text: each "%" (blanks after it skipped) names one upper-case letter.
#pragma once

#include <cstdint>

class FormatLetters {
 public:
  // An empty text means N alone.
  static FormatLetters parse(const char* text);

  bool has(char letter) const {
    return letter >= 'A' && letter <= 'Z' && (bits_ & (std::uint32_t{1} << (letter - 'A'))) != 0;
  }

 private:
  std::uint32_t bits_ = 0;
};
