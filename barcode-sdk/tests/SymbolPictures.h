// Symbols of the drawing library's barcode engine as pictures, for the tests that print or store
// them and read them back.
#pragma once
#include <string>

#include "Decoders.h"
#include "PictureFiles.h"

namespace bsdktest {

// A QR Code of text: black modules of 4 dots on white, with a quiet zone.
tolv::barcode::test::GreyImage qrPicture(const std::string& text);
// A grey picture as an opaque colour picture.
TestImage asTestImage(const tolv::barcode::test::GreyImage& g);

}  // namespace bsdktest
