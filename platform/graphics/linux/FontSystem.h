#pragma once
// The process's one font map over its own fontconfig configuration, behind one lock: pango and
// fontconfig objects shared between threads are used only while it is held.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <mutex>

namespace platform::graphics::detail {

struct FontSystem {
    std::recursive_mutex lock;
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;

    // Made on first use and kept for the life of the process.
    static FontSystem& get();
};

}  // namespace platform::graphics::detail
