/*
 * Owns a cairo image surface and carries pixels in and out of it. The from... functions build a
 * surface out of straight ARGB, grey bytes or packed bits; toPicture, toGrey and toPng read it
 * back. Cairo keeps ARGB colours premultiplied by alpha while Picture holds them straight, so
 * pixels are converted at that border. Code touching the memory directly must flush first and,
 * after writing, mark the surface dirty, or cairo may work from stale content. A moved-from
 * surface is empty, which the methods below check for.
 */
#include "platform/graphics/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureEncoder.h"

namespace platform::graphics {

namespace {

// Opaque pixels, most of every label, are their own premultiplied form, and the other way round.
uint32_t premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) return argb;
    // Adding 127 rounds to the nearest: channel 100 at alpha 128 gives 12927 / 255 = 50.
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | m((argb >> 16) & 0xFF) << 16 | m((argb >> 8) & 0xFF) << 8 | m(argb & 0xFF);
}

uint32_t unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    // With alpha 0 the colour is gone and the division below would be by zero, so the pixel
    // becomes transparent black.
    if (a == 0) return 0;
    // Half the alpha is added to round: 50 at alpha 128 gives 12814 / 128 = 100. The cap keeps a
    // channel larger than its alpha from spilling into the neighbouring one.
    auto u = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | u((p >> 16) & 0xFF) << 16 | u((p >> 8) & 0xFF) << 8 | u(p & 0xFF);
}

}  // namespace

Surface::Surface(Format format, int width, int height) {
    if (width < 1 || height < 1)
        throw GraphicsError(GraphicsError::Kind::BadArgument,
                            "surface of " + std::to_string(width) + " x " + std::to_string(height));
    Picture::checkSize(width, height);
    m_surface = cairo_image_surface_create(format == Format::A8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface, not a null pointer. It is released here
    // because the destructor does not run when a constructor throws.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(m_surface));
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        throw GraphicsError(GraphicsError::Kind::TooLarge, "surface cannot be made: " + why);
    }
    m_format = format;
    m_width = width;
    m_height = height;
}

Surface::~Surface() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

// Releases the surface held so far, then takes over the other's and leaves that one null with size
// 0 x 0, so the cairo surface is destroyed once. The self-check keeps a surface assigned to itself
// from being destroyed.
Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_format = other.m_format;
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
    }
    return *this;
}

// Bytes from one row to the next, which can exceed the pixels' own bytes because cairo aligns
// rows. Row addresses must therefore be computed from this, not from the width.
int Surface::stride() const { return m_surface ? cairo_image_surface_get_stride(m_surface) : 0; }
uint8_t* Surface::data() { return m_surface ? cairo_image_surface_get_data(m_surface) : nullptr; }
const uint8_t* Surface::data() const { return m_surface ? cairo_image_surface_get_data(m_surface) : nullptr; }
void Surface::flush() {
    if (m_surface) cairo_surface_flush(m_surface);
}
void Surface::markDirty() {
    if (m_surface) cairo_surface_mark_dirty(m_surface);
}

Surface Surface::fromPicture(const Picture& picture) {
    Surface s(Format::Argb32, picture.width, picture.height);
    // The loop below reads width * height pixels, so a shorter or longer array is refused first.
    // The constructor has already refused sizes below 1, so the casts see positive numbers.
    if (picture.argb.size() != static_cast<size_t>(picture.width) * picture.height)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "picture pixels do not match its size");
    s.flush();
    for (int y = 0; y < s.m_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.data() + static_cast<size_t>(y) * s.stride());
        for (int x = 0; x < s.m_width; ++x) row[x] = premultiply(picture.at(x, y));
    }
    s.markDirty();
    return s;
}

Surface Surface::fromGrey(const std::vector<uint8_t>& grey, int width, int height) {
    Surface s(Format::Argb32, width, height);
    if (grey.size() != static_cast<size_t>(width) * height)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "grey pixels do not match the size");
    s.flush();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.data() + static_cast<size_t>(y) * s.stride());
        for (int x = 0; x < width; ++x) {
            const uint32_t g = grey[static_cast<size_t>(y) * width + x];
            row[x] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    }
    s.markDirty();
    return s;
}

// Expands one-bit rows, leftmost pixel in the highest bit, into opaque pixels: 1 is black, 0
// white. The stride is in bytes and may include padding.
Surface Surface::fromBits(const uint8_t* rows, int width, int height, size_t stride) {
    Surface s(Format::Argb32, width, height);
    // Widths round up to whole bytes: 10 pixels need 2.
    if (!rows || stride < (static_cast<size_t>(width) + 7) / 8)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "bit rows do not hold the width");
    s.flush();
    for (int y = 0; y < height; ++y) {
        const uint8_t* bits = rows + static_cast<size_t>(y) * stride;
        auto* row = reinterpret_cast<uint32_t*>(s.data() + static_cast<size_t>(y) * s.stride());
        // Pixel 9, for example, is bit 6 of byte 1.
        for (int x = 0; x < width; ++x) row[x] = ((bits[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    s.markDirty();
    return s;
}

void Surface::clear(uint32_t argb) {
    if (!m_surface) return;
    cairo_t* cr = cairo_create(m_surface);
    // SOURCE replaces the pixels, alpha included; the default operator would blend a translucent
    // colour over the old content. The colour is passed straight, as cairo premultiplies it
    // itself.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Copies the pixels out as packed rows of straight ARGB, dropping any row padding. An A8 surface
// holds only alpha, so its pixels come out black with that alpha. An empty surface gives a default
// Picture.
Picture Surface::toPicture() const {
    Picture p;
    if (!m_surface) return p;
    cairo_surface_flush(m_surface);
    p.width = m_width;
    p.height = m_height;
    p.argb.resize(static_cast<size_t>(m_width) * m_height);
    const uint8_t* base = data();
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = base + static_cast<size_t>(y) * stride();
        for (int x = 0; x < m_width; ++x)
            p.argb[static_cast<size_t>(y) * m_width + x] =
                m_format == Format::A8 ? uint32_t{row[x]} << 24
                                       : unpremultiply(reinterpret_cast<const uint32_t*>(row)[x]);
    }
    return p;
}

std::vector<uint8_t> Surface::toGrey() const {
    std::vector<uint8_t> grey;
    if (!m_surface) return grey;
    cairo_surface_flush(m_surface);
    grey.resize(static_cast<size_t>(m_width) * m_height);
    const uint8_t* base = data();
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = base + static_cast<size_t>(y) * stride();
        for (int x = 0; x < m_width; ++x) {
            uint8_t v;
            if (m_format == Format::A8) {
                // Coverage is read as black ink on white paper: 255 becomes 0, and 0 becomes 255.
                v = static_cast<uint8_t>(255 - row[x]);
            } else {
                // Premultiplied on white: each channel plus the white that shows through.
                const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
                // Half-transparent black, 0x80000000, leaves 127 of white in each channel and so
                // gives grey 127.
                const uint32_t clear = 255 - (p >> 24);
                const uint32_t r = ((p >> 16) & 0xFF) + clear, g = ((p >> 8) & 0xFF) + clear, b = (p & 0xFF) + clear;
                // The weights add up to 1000 and the 500 rounds, so white stays exactly 255.
                v = static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
            }
            grey[static_cast<size_t>(y) * m_width + x] = v;
        }
    }
    return grey;
}

// Chooses the cheapest route that keeps the pixels right: A8 as a grey PNG, opaque ARGB from the
// surface's own memory, anything else through toPicture.
std::vector<uint8_t> Surface::toPng() const {
    if (!m_surface) throw GraphicsError(GraphicsError::Kind::BadArgument, "PNG of an empty surface");
    if (m_format == Format::A8) return PictureEncoder::pngGrey(toGrey(), m_width, m_height);
    // An opaque surface (every printed or white preview page) holds its straight colours
    // already: written from its own rows without a copy.
    cairo_surface_flush(m_surface);
    const int strideWords = stride() / 4;
    const auto* words = reinterpret_cast<const uint32_t*>(data());
    // PNG stores straight colours, so the first pixel that is not fully opaque sends the whole
    // surface through the unpremultiplied copy.
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = words + static_cast<size_t>(y) * strideWords;
        for (int x = 0; x < m_width; ++x)
            if ((row[x] >> 24) != 0xFF) return PictureEncoder::pngRgba(toPicture());
    }
    // The stride goes along in words so that the writer steps over row padding.
    return PictureEncoder::pngRgba(words, m_width, m_height, strideWords);
}

}  // namespace platform::graphics
