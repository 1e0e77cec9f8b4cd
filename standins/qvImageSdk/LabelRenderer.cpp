/*
 * Turns print data into a grey page measured in dots. render separates label JSON, whose items are
 * dispatched by type through a table, from a bare picture, which is stretched over the whole page.
 * Image items darken the page at once, while drawn items collect on one surface held by PageInk.
 * drawItems therefore has to call finish after the last item, or the drawn items would be lost.
 */
#include "LabelRenderer.h"

#include <algorithm>
#include <string_view>

#include <optional>

#include "CodeItem.h"
#include "ImageError.h"
#include "JsonFields.h"
#include "PictureCodec.h"
#include "PictureTone.h"
#include "ShapeItem.h"
#include "TextItem.h"
#include "Units.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/Surface.h"

using platform::graphics::Canvas;
using platform::graphics::Surface;

namespace {

constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);

// Where the items of one page go: pictures onto the grey page, drawn items onto one coverage
// surface of the page's size, laid over the page at the end. Both only darken, so the order of
// the items does not change the result.
class PageInk {
public:
    PageInk(GreyImage& page, const LabelCanvas& canvas) : m_page(page), m_canvas(canvas) {}

    GreyImage& page() { return m_page; }
    const LabelCanvas& label() const { return m_canvas; }
    // The surface and its canvas are made at the first drawn item, so a label holding only
    // pictures never allocates them.
    Canvas& ink() {
        if (!m_ink) {
            m_surface.emplace(Surface::Format::A8, m_page.width(), m_page.height());
            m_ink.emplace(*m_surface);
            m_ink->setAntialias(m_canvas.antialias);
        }
        return *m_ink;
    }
    DrawScale scale() const {
        return {m_canvas.dotsPerMm, double(m_canvas.offsetX), double(m_canvas.offsetY), m_canvas.antialias};
    }
    // Keeps the darker of page and ink for each pixel: 200 on the page under ink 0 becomes 0, and
    // 0 under 255 stays 0. The index uses the page's width, which fits because the surface was
    // made at the page's size.
    void finish() {
        if (!m_surface) return;
        m_ink.reset();
        const std::vector<uint8_t> grey = m_surface->toGrey();
        for (int y = 0; y < m_page.height(); ++y)
            for (int x = 0; x < m_page.width(); ++x)
                m_page.at(x, y) = std::min(m_page.at(x, y), grey[static_cast<size_t>(y) * m_page.width() + x]);
    }

private:
    // Page and canvas are borrowed and must outlive this object.
    GreyImage& m_page;
    const LabelCanvas& m_canvas;
    std::optional<Surface> m_surface;
    // Declared after m_surface so that it is destroyed before the surface it draws on, even when
    // an item throws and finish is not reached.
    std::optional<Canvas> m_ink;
};

// renderImageItem gives the corner without the label's offset, so it is added here; drawn items
// get it through scale().
void drawImage(PageInk& ink, const Json::Value& item, const std::string& where) {
    int x = 0, y = 0;
    const GreyImage picture = LabelRenderer::renderImageItem(item, ink.label().dotsPerMm, where, x, y);
    ink.page().darken(picture, x + ink.label().offsetX, y + ink.label().offsetY);
}

// Wraps a drawer in the signature the item table needs. The drawer is a template argument, so each
// one yields a plain function whose address can sit in a constexpr table.
template <void (*Draw)(Canvas&, const Json::Value&, const DrawScale&, const std::string&)>
void drawn(PageInk& ink, const Json::Value& item, const std::string& where) {
    Draw(ink.ink(), item, ink.scale(), where);
}

struct ItemKind {
    std::string_view type;
    void (*draw)(PageInk&, const Json::Value&, const std::string&);
};

// Names are compared exactly, including case.
constexpr ItemKind kItemKinds[] = {
    {"image", &drawImage},
    {"text", &drawn<&TextItem::draw>},
    {"line", &drawn<&ShapeItem::drawLine>},
    {"rectangle", &drawn<&ShapeItem::drawRectangle>},
    {"ellipse", &drawn<&ShapeItem::drawEllipse>},
    {"barcode", &drawn<&CodeItem::drawBarcode>},
    {"qrcode", &drawn<&CodeItem::drawQrCode>},
};

}  // namespace

// Base64 has no '{', so the first character that is not white space settles it. Empty or blank
// text counts as a picture.
bool LabelRenderer::isLabelJson(const std::string& printData) {
    const auto first = printData.find_first_not_of(" \t\r\n");
    return first != std::string::npos && printData[first] == '{';
}

void LabelRenderer::labelSize(const Json::Value& label, double& widthMm, double& heightMm) {
    widthMm = JsonFields::number(label, "width", 0, "label", kBadLabel);
    heightMm = JsonFields::number(label, "height", 0, "label", kBadLabel);
    // Written as a negated comparison so that NaN is refused as well.
    if (!(widthMm > 0) || !(heightMm > 0))
        throw ImageError(ImageCode::BadLabel, "label: \"width\" and \"height\" (millimetres) must be above 0");
}

GreyImage LabelRenderer::renderImageItem(const Json::Value& item, double dotsPerMm, const std::string& where, int& x,
                                         int& y) {
    const std::string data = JsonFields::text(item, "imageData", where, kBadLabel);
    if (data.empty()) throw ImageError(ImageCode::BadLabel, where + ": \"imageData\" is missing");
    GreyImage picture = PictureCodec::decodeBase64(data);
    // Turned before scaling, so "width" and "height" describe the picture as it appears on the
    // label. Toning comes last and works on the final dots.
    picture = picture.rotated(JsonFields::integer(item, "rotate", 0, where, kBadLabel));
    const double xMm = JsonFields::number(item, "x", 0, where, kBadLabel);
    const double yMm = JsonFields::number(item, "y", 0, where, kBadLabel);
    const double wMm = JsonFields::number(item, "width", 0, where, kBadLabel);
    const double hMm = JsonFields::number(item, "height", 0, where, kBadLabel);
    x = Units::dots(xMm, dotsPerMm);
    y = Units::dots(yMm, dotsPerMm);
    // Without a size of its own the picture keeps one dot per pixel.
    const int64_t w = wMm > 0 ? int64_t{Units::dots(xMm + wMm, dotsPerMm)} - x : picture.width();
    // The far edge is converted and the near one subtracted, so neighbouring items share their
    // edge: at 8 dots per millimetre, y 10 and height 5 give 120 - 80 = 40 rows.
    const int64_t h = hMm > 0 ? int64_t{Units::dots(yMm + hMm, dotsPerMm)} - y : picture.height();
    // Checked while still in 64 bits, before the casts below narrow the sides to int.
    GreyImage::checkSize(w, h);
    picture = picture.scaled(static_cast<int>(w), static_cast<int>(h));
    PictureTone::apply(picture, JsonFields::integer(item, "imageProcessingType", PictureTone::Threshold, where, kBadLabel),
                       static_cast<float>(JsonFields::number(item, "imageProcessingValue", 128, where, kBadLabel)));
    return picture;
}

// An error ends the drawing at that item. Pictures before it are already on the page by then, but
// drawn items are not, since finish is skipped.
void LabelRenderer::drawItems(GreyImage& page, const Json::Value& label, const LabelCanvas& canvas) {
    const Json::Value& items = label["items"];
    if (items.isNull()) return;
    if (!items.isArray()) throw ImageError(ImageCode::BadLabel, "label: \"items\" is not an array");
    PageInk ink(page, canvas);
    for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
        const std::string where = "item " + std::to_string(i);
        const Json::Value& item = items[i];
        if (!item.isObject()) throw ImageError(ImageCode::BadLabel, where + " is not an object");
        const std::string type = JsonFields::text(item, "type", where, kBadLabel);
        const ItemKind* kind = nullptr;
        for (const ItemKind& k : kItemKinds)
            if (k.type == type) kind = &k;
        if (!kind) throw ImageError(ImageCode::BadLabel, where + ": unknown item type \"" + type + "\"");
        // A graphics error does not know which item caused it, so it is turned into a BadLabel
        // that names the item. An ImageError passes through unchanged.
        try {
            kind->draw(ink, item, where);
        } catch (const platform::graphics::GraphicsError& e) {
            throw ImageError(ImageCode::BadLabel, where + ": " + e.what());
        }
    }
    ink.finish();
}

GreyImage LabelRenderer::render(const std::string& printData, const LabelCanvas& canvas) {
    if (!(canvas.dotsPerMm > 0)) throw ImageError(ImageCode::BadArgument, "dots per millimetre must be above 0");
    const int64_t w = Units::dots(canvas.widthMm, canvas.dotsPerMm);
    const int64_t h = Units::dots(canvas.heightMm, canvas.dotsPerMm);
    if (w <= 0 || h <= 0) throw ImageError(ImageCode::BadArgument, "the label is smaller than one dot");
    GreyImage::checkSize(w, h);
    GreyImage page(static_cast<int>(w), static_cast<int>(h));
    if (isLabelJson(printData)) {
        drawItems(page, JsonFields::parse(printData, "label", kBadLabel), canvas);
    } else {
        // The picture takes the page's size whatever its own proportions, and is made black and
        // white even when the canvas asks for smoothed edges.
        GreyImage picture = PictureCodec::decodeBase64(printData).scaled(page.width(), page.height());
        PictureTone::threshold(picture, 128);
        // The page is still white, so darken acts as a copy that also applies the offset and clips
        // what falls outside.
        page.darken(picture, canvas.offsetX, canvas.offsetY);
    }
    return page;
}
