/*
 * Keeps one label as a JSON object that start replaces, add extends and json turns into text.
 * These three share one mutex, so a reader never meets a half-added item. Nothing is added or read
 * before the first start, and a later start drops the earlier items.
 */
#include "DrawingBoard.h"

DrawingBoard& DrawingBoard::instance() {
    static DrawingBoard board;
    return board;
}

void DrawingBoard::start(double widthMm, double heightMm, int rotate, const std::string& fontPath) {
    Json::Value label(Json::objectValue);
    label["width"] = widthMm;
    label["height"] = heightMm;
    label["rotate"] = rotate;
    label["fontPath"] = fontPath;
    label["items"] = Json::Value(Json::arrayValue);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_label = std::move(label);
    m_started = true;
}

bool DrawingBoard::setGraphType(Json::Value& item, int graphType) {
    static const char* const kShapes[] = {"rectangle", "ellipse"};
    if (graphType < 0 || graphType > 3) return false;
    // Odd numbers are ellipses and 2 and above are filled, so 3 is a filled ellipse.
    item["type"] = kShapes[graphType % 2];
    item["filled"] = graphType >= 2;
    return true;
}

bool DrawingBoard::add(Json::Value item) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested under the same lock as the append, or two threads could both pass at 999 items.
    if (!m_started || m_label["items"].size() >= kMaxItems) return false;
    m_label["items"].append(std::move(item));
    return true;
}

std::string DrawingBoard::json() const {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started) return {};  // no label yet: a page of nothing is not a label
    return Json::writeString(builder, m_label);
}
