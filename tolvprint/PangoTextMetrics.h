#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "TextMetrics.h"

namespace tolv {

// Fitting measures the same texts at the same sizes over and over (the "WHg" probe of every
// line height, a label's texts on every label of a run): measurements are kept per family,
// size, style, text and wrap width, and forgotten when fonts are added. Thread-safe.
class PangoTextMetrics : public TextMetrics {
public:
    double height(const std::string& text, const FontSpec& font, double wrapWidth) override;
    double width(const std::string& text, const FontSpec& font) override;
    // Not kept: it is asked once a fit.
    platform::graphics::TextHeightBound heightBound(const std::string& text, const FontSpec& font) override;
    static PangoTextMetrics& instance();

private:
    enum class Measure : char { Height = 'h', Width = 'w' };
    template <typename F>
    double remembered(Measure what, const std::string& text, const FontSpec& font, double wrapWidth, F&& measure);

    std::mutex m_lock;
    std::unordered_map<std::string, double> m_known;
    uint64_t m_generation = 0;
};

}  // namespace tolv
