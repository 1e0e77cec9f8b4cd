#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tolv {

// A font as the text items ask for it.
struct FontSpec {
    std::string family;  // unknown families fall back to the generic sans-serif face
    double sizePx = 0;   // em size in page dots
    int style = 0;       // bits: 1 bold, 2 italic, 4 underline, 8 strikeout
};

// How the text items measure text. The engine uses the graphics layer's text (PangoTextMetrics);
// tests put in measurers of their own. A result that is not above 0 or not finite means the
// text could not be measured.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Height in dots of the text's lines, wrapped at wrapWidth dots when that is above 0.
    virtual double height(const std::string& text, const FontSpec& font, double wrapWidth) = 0;
    // Width in dots of the text on one line.
    virtual double width(const std::string& text, const FontSpec& font) = 0;
};

// Fitting measures the same texts at the same sizes over and over (the "WHg" probe of every
// line height, a label's texts on every label of a run): measurements are kept per family,
// size, style, text and wrap width, and forgotten when fonts are added. Thread-safe.
class PangoTextMetrics : public TextMetrics {
public:
    double height(const std::string& text, const FontSpec& font, double wrapWidth) override;
    double width(const std::string& text, const FontSpec& font) override;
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
