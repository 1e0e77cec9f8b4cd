#pragma once
#include "GreyImage.h"

// How a picture's grey levels become printable dots. The printers print every pixel that is
// not white, so a photograph must be thresholded or dithered before it reaches them.
class PictureTone {
public:
    enum Type { Threshold = 0, Dither = 1, Grey = 2 };

    // Pixels darker than threshold become black, the rest white. A threshold outside 1..255
    // counts as 128.
    static void threshold(GreyImage& image, int threshold);
    // Floyd-Steinberg error diffusion to black and white.
    static void dither(GreyImage& image);
    // type 1 dithers, type 2 keeps the grey levels, any other type thresholds at value.
    static void apply(GreyImage& image, int type, float value);
};
