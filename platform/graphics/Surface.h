#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/Picture.h"

struct _cairo_surface;  // cairo's own type; only platform/graphics includes cairo

namespace platform::graphics {

// A cairo image surface that owns its pixels. Argb32: premultiplied 0xAARRGGBB words, as cairo
// keeps them, starting fully transparent. A8: one coverage byte per pixel (0 none, 255 full),
// for single-colour masks and 1-bit work. Sizes are checked against Picture's limits.
// A surface is used by one thread at a time; separate surfaces may be used on separate threads.
class Surface {
public:
    enum class Format { Argb32, A8 };

    Surface() = default;
    // Throws GraphicsError: BadArgument for a size below 1, TooLarge beyond the limits or when
    // cairo cannot allocate.
    Surface(Format format, int width, int height);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // An Argb32 surface holding the picture's pixels (premultiplied here).
    static Surface fromPicture(const Picture& picture);
    // An Argb32 surface from grey bytes (opaque).
    static Surface fromGrey(const std::vector<uint8_t>& grey, int width, int height);
    // An opaque Argb32 surface from packed 1-bit rows (most significant bit leftmost), `stride`
    // bytes apart: set bits black, clear bits white. The rows must hold height x stride bytes.
    static Surface fromBits(const uint8_t* rows, int width, int height, size_t stride);

    bool valid() const { return m_surface != nullptr; }
    Format format() const { return m_format; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const;  // bytes per row
    // The pixels; call flush() before reading after drawing and markDirty() after writing.
    uint8_t* data();
    const uint8_t* data() const;
    void flush();
    void markDirty();

    // Every pixel set to one straight ARGB colour (A8: its alpha).
    void clear(uint32_t argb);
    // One grey byte per pixel: Argb32 laid on white (greyOf), A8 as ink (255 - coverage).
    std::vector<uint8_t> toGrey() const;
    // Straight ARGB pixels (A8: black with the coverage as alpha).
    Picture toPicture() const;
    // PNG: RGBA for Argb32, grey (as toGrey) for A8.
    std::vector<uint8_t> toPng() const;

    _cairo_surface* native() const { return m_surface; }

private:
    _cairo_surface* m_surface = nullptr;
    Format m_format = Format::Argb32;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace platform::graphics
