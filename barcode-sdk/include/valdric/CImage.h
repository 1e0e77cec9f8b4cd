// The picture object of printImage: a picture of 1, 8 or 24 bits per pixel, stored bottom row
// first as a Windows bitmap is, so that its pitch is negative and GetBits points at the top row.
// Files load through the platform's picture decoders (BMP, PNG, JPEG, GIF, TIFF).
#pragma once
#include <vector>

#include "valdric/SdkExport.h"

class VALDRIC_API CImage {
public:
    CImage();
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // A blank (zero) picture of width x height at bpp 1, 8 or 24 bits; false for other values.
    // A negative height stores the rows top first (positive pitch).
    bool Create(int width, int height, int bpp);
    // Decodes a picture file: palette pictures of 1 bit stay 1 bit, of 4 or 8 bits become 8 bits
    // of their palette indices; every other picture becomes 24 bits (blue, green, red), its
    // alpha laid on white. 0 on success, -1 when the file cannot be read or decoded (the object
    // is then empty).
    int Load(const char* path);
    void Destroy();
    bool IsNull() const;

    // The first byte of the top row; row r starts at GetBits() + r x GetPitch().
    void* GetBits();
    const void* GetBits() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetPitch() const;
    int GetBPP() const;

private:
    std::vector<unsigned char> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int m_pitch = 0;
    long m_topRow = 0;  // offset of the top row in m_pixels
};
