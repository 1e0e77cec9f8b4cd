/*
 * Adds font files and folders to the process's fontconfig configuration and turns requested family
 * names into usable ones. The methods share the one FontSystem and touch it under its lock. A
 * successful addition passes through changed(), which empties the name caches and raises the
 * generation; later lookups fill the caches again.
 */
#include "platform/graphics/Fonts.h"

#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/graphics/linux/FontSystem.h"

namespace platform::graphics {

namespace detail {

FontSystem& FontSystem::get() {
    // The static's initialiser runs once even when threads arrive together, so get() can be called
    // before the lock, which lives inside the object.
    static FontSystem* system = [] {
        auto* s = new FontSystem;  // never destroyed: pango keeps caches until exit
        // fontconfig's process configuration, which pango's map reads; added files go there.
        FcInit();
        s->config = FcConfigGetCurrent();
        // changed() casts this map to a PangoFcFontMap, which holds for the FreeType kind asked
        // for here.
        s->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        return s;
    }();
    return *system;
}

}  // namespace detail

namespace {

using detail::FontSystem;

// stat follows symbolic links, so a link counts as whatever it points to.
bool isKind(const std::string& path, mode_t kind) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Call with the lock held, after the configuration has changed. Pango has to be told to drop what
// it cached, and a name that resolved to the fallback may now exist itself. The raised generation
// lets a caller see that results from an earlier count are outdated.
void changed(FontSystem& fonts) {
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fonts.map));
    fonts.resolved.clear();
    fonts.fallback.clear();
    ++fonts.generation;
}

// Names of families and aliases are few; a caller's arbitrary names are not kept beyond this.
constexpr size_t kMaxResolvedNames = 256;

}  // namespace

// Returns the family names of the file's first face (index 0), or an empty list if the file cannot
// be read as a font, names no family or is not accepted by fontconfig.
std::vector<std::string> Fonts::addFontFile(const std::string& path) {
    std::vector<std::string> families;
    if (!isKind(path, S_IFREG)) return families;  // a FIFO or device is never opened
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    int count = 0;
    FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!query) return families;
    FcChar8* family = nullptr;
    // The strings belong to the pattern, so they are copied before it is destroyed.
    for (int i = 0; FcPatternGetString(query, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        families.emplace_back(reinterpret_cast<const char*>(family));
    FcPatternDestroy(query);
    if (families.empty() || !FcConfigAppFontAddFile(fonts.config, reinterpret_cast<const FcChar8*>(path.c_str())))
        return {};
    changed(fonts);
    return families;
}

bool Fonts::addFontFolder(const std::string& path) {
    if (!isKind(path, S_IFDIR)) return false;
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    if (!FcConfigAppFontAddDir(fonts.config, reinterpret_cast<const FcChar8*>(path.c_str()))) return false;
    changed(fonts);
    return true;
}

// Lists the fonts that carry this family name. Unlike a match, a listing never substitutes a
// similar font, so an empty result means the family is absent.
bool Fonts::hasFamily(const std::string& family) {
    if (family.empty()) return false;
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(fonts.config, pattern, objects);
    const bool any = found && found->nfont > 0;
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return any;
}

// Every text layout resolves its family: fontconfig's listing is asked once per name.
std::string Fonts::resolveFamily(const std::string& family) {
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    if (auto known = fonts.resolved.find(family); known != fonts.resolved.end()) return known->second;
    // Both calls take the lock again on this thread, which is why the mutex is recursive. An empty
    // name counts as absent and gets the fallback.
    std::string name = hasFamily(family) ? family : fallbackFamily();
    // A full table is emptied as a whole; names still in use come back at their next lookup.
    if (fonts.resolved.size() >= kMaxResolvedNames) fonts.resolved.clear();
    fonts.resolved.emplace(family, name);
    return name;
}

uint64_t Fonts::generation() {
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    return fonts.generation;
}

std::string Fonts::fallbackFamily() {
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    if (!fonts.fallback.empty()) return fonts.fallback;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    // Both substitutions must come before FcFontMatch: they apply the configured aliases for the
    // generic name and fill in the default properties the match relies on.
    FcConfigSubstitute(fonts.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fonts.config, pattern, &result);
    // When nothing matches, the generic name itself is returned, and it is cached like a real
    // family until fonts are added.
    std::string name = "sans-serif";
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        name = reinterpret_cast<const char*>(family);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    fonts.fallback = name;
    return name;
}

}  // namespace platform::graphics
