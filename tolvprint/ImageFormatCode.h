#pragma once

namespace tolv {

// The format codes of image buffers: what the image and print exports take in, and what
// TvkGetPageImage hands out.
enum ImageFormatCode : int {
    kRawBytes = 0,       // print only: the bytes go to the printer as they are
    kBitsSetBlack = 1,   // in: packed 1-bit rows, most significant bit leftmost; a set bit is black
    kBitsSetWhite = 2,   // in: packed 1-bit rows; a set bit is white
    kRgba = 32,          // in and out: red, green, blue, alpha
    kBgra = 33,          // in and out: blue, green, red, alpha
    kRgbx = 34,          // in: red, green, blue and a byte that is ignored (drawn opaque)
    kBgrx = 35,          // in: blue, green, red and a byte that is ignored (drawn opaque)
    kPagePackage = 90,   // in: a page package; sourceWidth is the page width in dots
    kPictureFile = 93,   // in: an encoded picture file (BMP, PNG, JPEG, GIF, TIFF); no size needed
    kPngDataUrl = 95,    // out: "data:image/png;base64," and the base64 of the PNG, zero-terminated
    kPngBase64 = 96,     // out: the base64 of the PNG, zero-terminated
    kPngBytes = 97,      // out: the PNG bytes
};

}  // namespace tolv
