/*
 * Renders two kinds of benchmark page with direct cairo and pango calls and returns each as PNG
 * bytes in memory. Both start from a white page and its drawing context, draw, destroy the
 * context, encode the surface and only then release it. One page scales a thresholded picture into
 * a box; the other sets text, strokes an outline and stamps two bit patterns on top. No state is
 * kept between calls.
 */
#include "platform/graphics/bench/CairoReference.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace platform::graphics::bench {

namespace {

// Cairo hands over the PNG piece by piece; closure is the vector from pngOf, and appending keeps
// the pieces in file order.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> pngOf(cairo_surface_t* surface) {
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(surface, appendPng, &png);
    return png;
}

// The caller must destroy both the returned surface and cr. White stays the current source, so a
// caller sets its own before drawing.
cairo_surface_t* whitePage(int width, int height, cairo_t*& cr) {
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return page;
}

void drawBits(cairo_t* cr, const CairoReference::Bits& b) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    // Each bit becomes one mask byte: x = 10 reads byte 1 of the row and shifts it by 7 - 2 = 5. A
    // 0 in the mask leaves the page as it was.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            data[y * stride + x] = ((b.rows[y * b.stride + (x >> 3)] >> (7 - (x & 7))) & 1) ? 255 : 0;
    cairo_surface_mark_dirty(mask);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_mask_surface(cr, mask, b.x, b.y);
    cairo_surface_destroy(mask);
}

}  // namespace

std::vector<uint8_t> CairoReference::picturePage(const std::vector<uint32_t>& argb, int width, int height,
                                                 int threshold, int pageWidth, int pageHeight, int boxWidth,
                                                 int boxHeight) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(picture);
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            const double grey = 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
            // The grey is compared unrounded: at threshold 128 pure red, 76.245, turns black.
            const uint32_t g = grey < threshold ? 0 : 255;
            row[x] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    }
    cairo_surface_mark_dirty(picture);
    cairo_t* cr = nullptr;
    cairo_surface_t* page = whitePage(pageWidth, pageHeight, cr);
    // Scaling comes before the source and the rectangle, so both are in picture units: a picture
    // 200 wide in a box of 400 gets factor 2.
    cairo_scale(cr, static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> png = pngOf(page);
    cairo_surface_destroy(page);
    cairo_surface_destroy(picture);
    return png;
}

std::vector<uint8_t> CairoReference::labelPage(int pageWidth, int pageHeight, const std::string& text,
                                               const std::string& family, double sizeDots, int textX, int textY,
                                               const Bits& first, const Bits& second, int rectX, int rectY, int rectW,
                                               int rectH, int lineWidth) {
    cairo_t* cr = nullptr;
    cairo_surface_t* page = whitePage(pageWidth, pageHeight, cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    // An absolute size is in device units, so no dots-per-inch conversion changes sizeDots.
    pango_font_description_set_absolute_size(font, sizeDots * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, textX, textY);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_set_line_width(cr, lineWidth);
    // The path is inset by half the line width because a stroke is centred on it: rectX 10, rectW
    // 100 and lineWidth 4 give a path from 12 to 108 and ink from 10 to 110.
    cairo_rectangle(cr, rectX + lineWidth / 2.0, rectY + lineWidth / 2.0, rectW - lineWidth, rectH - lineWidth);
    cairo_stroke(cr);
    drawBits(cr, first);
    drawBits(cr, second);
    cairo_destroy(cr);
    std::vector<uint8_t> png = pngOf(page);
    cairo_surface_destroy(page);
    return png;
}

}  // namespace platform::graphics::bench
