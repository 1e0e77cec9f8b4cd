/*
 * Holds a bitmap of 1, 8 or 24 bits per pixel in one block of memory and fills it from picture
 * files. Load reads and decodes the file, picks the depth, lets Create lay out the rows and then
 * copies the pixels. Callers reach a row as GetBits plus the row number times GetPitch, whichever
 * way the rows are stored.
 */
#include "valdric/CImage.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "platform/RegularFile.h"
#include "platform/graphics/PictureDecoder.h"

namespace {
constexpr int64_t kMaxFile = 256LL * 1024 * 1024;
}

CImage::CImage() = default;
CImage::~CImage() = default;

bool CImage::Create(int width, int height, int bpp) {
    // Emptying first means that a refused size leaves a null image, not the old one.
    Destroy();
    const int rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || (bpp != 1 && bpp != 8 && bpp != 24)) return false;
    // Widened to 64 bits because the product of two ints could overflow before the comparison.
    if (int64_t(width) * rows > platform::graphics::Picture::kMaxPixels) return false;
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, so 32 bytes.
    const int stride = ((width * bpp + 31) / 32) * 4;
    m_pixels.assign(size_t(stride) * rows, 0);
    m_width = width;
    m_height = rows;
    m_bpp = bpp;
    if (height > 0) {  // bottom-up, as Windows keeps bitmaps
        m_pitch = -stride;
        // The top row lies last in memory. With 3 rows of 32 bytes it starts at 64, and the pitch
        // of -32 leads down to row 2 at 0.
        m_topRow = long(stride) * (rows - 1);
    } else {
        m_pitch = stride;
        m_topRow = 0;
    }
    return true;
}

int CImage::Load(const char* path) {
    Destroy();
    if (!path) return -1;
    std::vector<uint8_t> bytes;
    if (platform::RegularFile::read(path, kMaxFile, bytes) != platform::RegularFile::Result::Ok) return -1;
    platform::graphics::Picture picture;
    try {
        picture = platform::graphics::PictureDecoder::decode(bytes);
    } catch (const std::exception&) {
        return -1;
    }
    const bool indexed = picture.indexed() && picture.sourceBits <= 8;
    // Indexed pictures of 2 to 8 bits are stored with a byte per pixel; those without a usable
    // index become 24-bit colour.
    const int bpp = !indexed ? 24 : picture.sourceBits == 1 ? 1 : 8;
    if (!Create(picture.width, picture.height, bpp)) return -1;
    auto* top = static_cast<unsigned char*>(GetBits());
    for (int y = 0; y < m_height; ++y) {
        unsigned char* row = top + long(y) * m_pitch;
        for (int x = 0; x < m_width; ++x) {
            const size_t i = size_t(y) * m_width + x;
            if (bpp == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Zero bits
                // need no write, as Create cleared the block.
                if (picture.indices[i] & 1) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            } else if (bpp == 8) {
                row[x] = picture.indices[i];
            } else {
                // Straight ARGB laid on white.
                const uint32_t p = picture.argb[i];
                const unsigned a = p >> 24;
                // Adding 127 rounds the division: black at alpha 128 gives (0 + 32385 + 127) / 255
                // = 127.
                auto onWhite = [a](unsigned c) { return static_cast<unsigned char>((c * a + 255 * (255 - a) + 127) / 255); };
                // Bytes go in the order blue, green, red.
                row[3 * x] = onWhite(p & 0xFF);
                row[3 * x + 1] = onWhite(p >> 8 & 0xFF);
                row[3 * x + 2] = onWhite(p >> 16 & 0xFF);
            }
        }
    }
    return 0;
}

void CImage::Destroy() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = m_bpp = m_pitch = 0;
    m_topRow = 0;
}

bool CImage::IsNull() const { return m_pixels.empty(); }
void* CImage::GetBits() { return m_pixels.empty() ? nullptr : m_pixels.data() + m_topRow; }
const void* CImage::GetBits() const { return m_pixels.empty() ? nullptr : m_pixels.data() + m_topRow; }
int CImage::GetWidth() const { return m_width; }
int CImage::GetHeight() const { return m_height; }
int CImage::GetPitch() const { return m_pitch; }
int CImage::GetBPP() const { return m_bpp; }
