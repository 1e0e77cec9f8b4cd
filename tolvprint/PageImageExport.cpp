// Kept preview pages handed out as pixels or PNG.
#include <cstring>
#include <new>

#include "CTolvprint.h"
#include "DataUrl.h"
#include "ImageFormatCode.h"
#include "platform/graphics/GraphicsError.h"

namespace tolv {

namespace {

constexpr char kDataUrlHead[] = "data:image/png;base64,";

}  // namespace

// Call it first with a null buffer to learn the size in bytes, then with a buffer of at least that
// size, since no capacity is passed in. A bad index or format gives -1; a failed conversion or a
// size beyond int gives -2.
int CTolvprint::GetPageImage(int index, int format, char* buffer) {
    if (index < 0 || static_cast<size_t>(index) >= pageImages.size()) return -1;
    const platform::graphics::Surface& page = pageImages[static_cast<size_t>(index)];
    if (format == kRgba || format == kBgra) {
        // The extra 4 bytes are a head of width and height, two bytes each, high byte first: a
        // width of 800 is written as 03 20.
        const int64_t size = static_cast<int64_t>(page.width()) * page.height() * 4 + 4;
        if (size > INT32_MAX) return -2;
        if (!buffer) return static_cast<int>(size);
        try {
            const platform::graphics::Picture pixels = page.toPicture();
            auto* out = reinterpret_cast<uint8_t*>(buffer);
            out[0] = static_cast<uint8_t>(page.width() >> 8);
            out[1] = static_cast<uint8_t>(page.width());
            out[2] = static_cast<uint8_t>(page.height() >> 8);
            out[3] = static_cast<uint8_t>(page.height());
            out += 4;
            for (const uint32_t p : pixels.argb) {
                const uint8_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (format == kRgba) {
                    *out++ = r, *out++ = g, *out++ = b, *out++ = a;
                } else {
                    *out++ = b, *out++ = g, *out++ = r, *out++ = a;
                }
            }
        } catch (const std::exception&) {
            return -2;
        }
        return static_cast<int>(size);
    }
    if (format != kPngDataUrl && format != kPngBase64 && format != kPngBytes) return -1;
    // One PNG is kept, so the size query and the fetch that follows encode the page once. The
    // index is its only key: a page replaced under the same index needs it set back to -1.
    if (m_pngCacheIndex != index) {
        m_pngCache.clear();
        m_pngCacheIndex = -1;
        try {
            m_pngCache = page.toPng();
        } catch (const std::exception&) {
            m_pngCache.clear();
            return -2;
        }
        // Set only after success, so a failed encoding is tried again on the next call.
        m_pngCacheIndex = index;
    }
    const int64_t n = static_cast<int64_t>(m_pngCache.size());
    const int64_t b = (n + 2) / 3 * 4;
    // 100 PNG bytes make 136 characters: 137 with the terminating zero, and 159 with the 22
    // characters of the data URL head as well.
    const int64_t size = format == kPngBytes ? n : (format == kPngBase64 ? b + 1 : b + 23);
    if (size > INT32_MAX) return -2;
    if (!buffer) return static_cast<int>(size);
    if (format == kPngBytes) {
        std::memcpy(buffer, m_pngCache.data(), m_pngCache.size());
        return static_cast<int>(size);
    }
    const std::string text = DataUrl::base64Encode(m_pngCache.data(), m_pngCache.size());
    if (format == kPngDataUrl) {
        // The head is copied without its zero; the text after it brings the one that ends the
        // string.
        std::memcpy(buffer, kDataUrlHead, sizeof kDataUrlHead - 1);
        buffer += sizeof kDataUrlHead - 1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(size);
}

}  // namespace tolv
