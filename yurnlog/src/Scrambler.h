// Scramble mode: every byte of a scrambled file is XORed with one fixed byte.
#pragma once

#include <cstddef>

class Scrambler {
 public:
  static constexpr unsigned char kByte = 0xA5;

  static void apply(char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(data[i] ^ kByte);
  }

  // Writes target as source with every byte scrambled (or unscrambled): 0, 1 (missing argument or
  // both naming the same file), 5 (a file cannot be opened), 7 (reading or writing failed).
  static int convertFile(const char* source, const char* target);
};
