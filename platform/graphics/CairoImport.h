#pragma once
#include "platform/graphics/Picture.h"

struct _cairo_surface;  // cairo's own type; only platform/graphics includes cairo

namespace platform::graphics {

// Pictures from cairo image surfaces that a caller made itself (ARGB32 or RGB24), so code
// outside this folder can take them without including cairo.
class CairoImport {
public:
    // Straight ARGB pixels of the surface (RGB24 opaque). Throws GraphicsError: BadArgument for
    // null, a surface that is no image surface or of another format; TooLarge beyond the limits.
    static Picture pictureOf(_cairo_surface* surface);
};

}  // namespace platform::graphics
