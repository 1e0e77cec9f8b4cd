#pragma once
#include <cstdint>

// The page image of the image library (one byte a pixel, 255 white, anything else black) as a
// 1-bit page of height rows x printRowStride(width) bytes: first pixel in the high bit, set bit =
// black, padding bits of the last byte 0. The caller owns the result and releases it with
// std::free, as the printer objects that take a page over do; null when memory runs out. Width
// and height positive, pixels not null.
uint8_t* imageToMonoBitmap(const uint8_t* pixels, int width, int height);
