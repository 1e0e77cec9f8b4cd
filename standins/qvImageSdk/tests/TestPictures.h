#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Test pictures written by the real encoders (libpng, libjpeg) or by hand (BMP), so the
// library's decoders are checked against files they did not make.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;  // one byte per pixel, rows top to bottom

    // Black where pattern(x, y) is true, white elsewhere.
    static TestPicture make(int width, int height, const std::function<bool(int, int)>& black);
    // Black top-left quarter: shows any turn or mirror.
    static TestPicture quarter(int width, int height);
    uint8_t at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

std::vector<uint8_t> writePng(const TestPicture& picture);
std::vector<uint8_t> writeJpeg(const TestPicture& picture, int quality = 95);
// 24 bits per pixel, bottom-up rows, as most programs write BMP.
std::vector<uint8_t> writeBmp24(const TestPicture& picture);
std::string toBase64(const std::vector<uint8_t>& bytes);
// Decodes a PNG with libpng into grey pixels.
TestPicture readPng(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> fromBase64(const std::string& text);
