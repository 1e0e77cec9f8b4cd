// Scramble mode: every byte of a scrambled file is XORed with one fixed byte, by the module as it
// writes and by FileConvert over a whole file.
#pragma once

#include <cstddef>

class Scrambler {
 public:
  static constexpr unsigned char kByte = 0xA5;

  static void apply(char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(data[i] ^ kByte);
  }
};
