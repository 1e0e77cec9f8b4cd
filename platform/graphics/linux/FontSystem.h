#pragma once
// The process's one font map over its own fontconfig configuration, behind one lock: pango and
// fontconfig objects shared between threads are used only while it is held.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::graphics::detail {

struct FontSystem {
    std::recursive_mutex lock;
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    // Family names as resolved (Fonts::resolveFamily), the fallback face, and a count of the
    // font changes; the names are forgotten whenever fonts are added.
    std::unordered_map<std::string, std::string> resolved;
    std::string fallback;
    uint64_t generation = 0;

    // Made on first use and kept for the life of the process.
    static FontSystem& get();
};

}  // namespace platform::graphics::detail
