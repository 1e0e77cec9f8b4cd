/*
 * Turns a text item's JSON into a TextStyle and a TextBox and has TextLayout draw it. Settings are
 * checked before drawing, with millimetres scaled to dots; the box size is filled in last, inside
 * the drawTurned callback. Refusals carry the item's position text, and layout failures are
 * rewritten to the same form.
 */
#include "TextItem.h"

#include <cmath>

#include "FontSetup.h"
#include "ImageError.h"
#include "JsonFields.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/TextLayout.h"

using platform::graphics::TextBox;
using platform::graphics::TextLayout;
using platform::graphics::TextStyle;

namespace {

constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);

[[noreturn]] void refuse(const std::string& where, const std::string& why) {
    throw ImageError(ImageCode::BadLabel, where + ": " + why);
}

// The numbers of the label JSON, in table order.
constexpr TextBox::HAlign kHorizontal[] = {TextBox::HAlign::Left, TextBox::HAlign::Centre, TextBox::HAlign::Right,
                                           TextBox::HAlign::Justify};
// The position in each table is the number used in the JSON, so reordering entries would change
// how existing labels print.
constexpr TextBox::VAlign kVertical[] = {TextBox::VAlign::Top, TextBox::VAlign::Middle, TextBox::VAlign::Bottom};
constexpr TextBox::Wrap kLineModes[] = {TextBox::Wrap::None, TextBox::Wrap::Word, TextBox::Wrap::Char};

// An absent key counts as 0 and so picks the first entry. The range and its message follow the
// table's length, which the compiler deduces: for kLineModes, 3 is refused with "0 to 2".
template <class T, size_t N>
T pick(const T (&table)[N], const Json::Value& item, const char* key, const std::string& where) {
    const int n = JsonFields::integer(item, key, 0, where, kBadLabel);
    if (n < 0 || n >= static_cast<int>(N))
        refuse(where, "\"" + std::string(key) + "\" " + std::to_string(n) + " is not served (0 to " +
                          std::to_string(N - 1) + ")");
    return table[n];
}

}  // namespace

void TextItem::draw(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                    const std::string& where) {
    const ItemBox box(item, scale, where);
    const std::string value = JsonFields::text(item, "value", where, kBadLabel);
    // Counts bytes, not characters, so a letter that takes two bytes in UTF-8 counts twice. The
    // message spells the limit out and must change along with the constant.
    if (value.size() > kMaxTextBytes) refuse(where, "\"value\" is longer than 4096 bytes");
    const double fontSize = JsonFields::number(item, "fontSize", 0, where, kBadLabel);
    if (!(fontSize > 0) || fontSize > 500) refuse(where, "\"fontSize\" (millimetres) must lie in (0, 500]");
    TextStyle style;
    style.family = FontSetup::familyFor(JsonFields::text(item, "fontFamily", where, kBadLabel));
    // A size of 3 mm at 8 dots per mm becomes 24 pixels.
    style.sizePx = fontSize * scale.dotsPerMm;
    style.letterSpacingPx = JsonFields::number(item, "letterSpacing", 0, where, kBadLabel) * scale.dotsPerMm;
    const double lineSpacing = JsonFields::number(item, "lineSpacing", 0, where, kBadLabel);
    // Zero and negative values both become 0, so only the upper limit needs checking below. Letter
    // spacing may be negative, hence the fabs.
    style.lineSpacing = lineSpacing > 0 ? lineSpacing : 0;
    if (std::fabs(style.letterSpacingPx) > 4000 || style.lineSpacing > 100)
        refuse(where, "\"letterSpacing\" or \"lineSpacing\" is beyond any label");
    const Json::Value& flags = item["fontStyle"];
    if (!flags.isNull() && !flags.isArray()) refuse(where, "\"fontStyle\" is not an array");
    // The array's order is bold, italic, underline, strikeout. A shorter array leaves the
    // remaining styles at their defaults, further entries are ignored, and an entry that is not a
    // boolean switches its style off.
    bool* targets[4] = {&style.bold, &style.italic, &style.underline, &style.strikeout};
    for (Json::ArrayIndex i = 0; i < 4 && flags.isArray() && i < flags.size(); ++i)
        *targets[i] = flags[i].isBool() && flags[i].asBool();
    style.antialias = scale.antialias;

    TextBox text;
    // The key must be spelled exactly like this in the label; under another spelling the text
    // falls back to left alignment.
    text.hAlign = pick(kHorizontal, item, "textAlignHorizonral", where);
    text.vAlign = pick(kVertical, item, "textAlignVertical", where);
    text.wrap = pick(kLineModes, item, "lineMode", where);
    try {
        box.drawTurned(canvas, [&](double w, double h) {
            // Width and height are known only here, since drawTurned supplies them.
            text.width = w;
            text.height = h;
            TextLayout::drawInBox(canvas, value, style, text);
        });
    } catch (const platform::graphics::GraphicsError& e) {
        // Adds the item's position, which the graphics layer does not know, and turns the failure
        // into BadLabel.
        refuse(where, e.what());
    }
}
