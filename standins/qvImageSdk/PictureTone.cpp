/*
 * Reduces grey pixels in place to 0 or 255, either each on its own or by passing rounding errors
 * to neighbours.
 */
#include "PictureTone.h"

#include <algorithm>
#include <vector>

void PictureTone::threshold(GreyImage& image, int threshold) {
    if (threshold < 1 || threshold > 255) threshold = 128;
    // At 128, a pixel of 127 turns black and one of 128 turns white.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.at(x, y) = image.at(x, y) < threshold ? 0 : 255;
}

void PictureTone::dither(GreyImage& image) {
    const int w = image.width();
    // Errors of the current and the next row, with one spare cell on each side.
    std::vector<int> current(static_cast<size_t>(w) + 2, 0), next(static_cast<size_t>(w) + 2, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            // Errors are stored in sixteenths and divided only when read. A pixel of 100 prints
            // black with error 100, so its right neighbour receives 700 and is raised by 43.
            const int wanted = image.at(x, y) + current[x + 1] / 16;
            const int dot = wanted < 128 ? 0 : 255;
            const int error = wanted - dot;
            image.at(x, y) = static_cast<uint8_t>(dot);
            current[x + 2] += error * 7;
            next[x] += error * 3;
            next[x + 1] += error * 5;
            next[x + 2] += error;
        }
        // The next row's errors become current; clearing the other buffer keeps old errors from
        // counting twice.
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
}

void PictureTone::apply(GreyImage& image, int type, float value) {
    if (type == Dither) dither(image);
    else if (type == Grey) return;
    else threshold(image, static_cast<int>(value));
}
