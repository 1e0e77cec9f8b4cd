// A picture of an image object as a BMP file in memory, for the BMP helpers of the builder base,
// which work on files. The picture's own palette is not carried over: 8-bit indices read as grey
// levels, 1-bit index 0 as black.
#pragma once
#include "valdric/CommandMethord.h"

class CImage;

namespace bsdk {

// A new BMP file of the picture's size and depth (freed by the caller with free) holding its
// rows: bottomUp puts the picture's top row last, as BMP files keep them; otherwise the rows stay
// in the picture's order. 0, or buildBmpFile's result (3 for another depth or size, 5 out of
// memory).
int pictureFile(const CImage& picture, bool bottomUp, CommandMethord::BmpImage* out);

}  // namespace bsdk
