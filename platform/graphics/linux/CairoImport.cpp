/*
 * Copies a cairo image surface into a Picture, turning cairo's premultiplied pixels into straight
 * ARGB. The surface's state, type, format and size are checked before the pixel buffer is
 * allocated, and a surface that fails a check ends in a GraphicsError. The result holds its own
 * copy of the pixels.
 */
#include "platform/graphics/CairoImport.h"

#include <cairo.h>

#include "platform/graphics/GraphicsError.h"

namespace platform::graphics {

Picture CairoImport::pictureOf(_cairo_surface* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "no cairo image surface");
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "cairo surface is neither ARGB32 nor RGB24");
    // Drawing still pending in cairo must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    Picture::checkSize(width, height);
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data) throw GraphicsError(GraphicsError::Kind::BadArgument, "cairo surface has no pixels");
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed width * 4, so each row is located from the byte
        // pointer.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            // RGB24 leaves the top byte undefined, so it is not read as alpha.
            uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
            uint32_t out = 0;
            if (a == 255) {
                out = 0xFF000000u | (p & 0x00FFFFFFu);
            } else if (a > 0) {
                // Undoes the premultiplication with rounding: a = 128, c = 64 gives (16320 + 64) /
                // 128 = 128. A component larger than its alpha, such as c = 200 here, would pass
                // 255 and spill into the next channel, so it is capped.
                auto u = [a](uint32_t c) { return c * 255 + a / 2 >= a * 256 ? 255u : (c * 255 + a / 2) / a; };
                out = a << 24 | u((p >> 16) & 0xFF) << 16 | u((p >> 8) & 0xFF) << 8 | u(p & 0xFF);
            }
            picture.argb[static_cast<size_t>(y) * width + x] = out;
        }
    }
    return picture;
}

}  // namespace platform::graphics
