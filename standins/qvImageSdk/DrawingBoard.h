#pragma once
#include <mutex>
#include <string>

#include <json/json.h>

// The one drawing board of the library: a label JSON that InitDrawingBoard starts and every
// Draw call adds an item to. Callers on several threads may draw at once; each call is whole.
class DrawingBoard {
public:
    // A board holds at most this many items; later Draw calls are refused.
    static constexpr Json::ArrayIndex kMaxItems = 1000;

    static DrawingBoard& instance();
    // Sets the "type" (and "filled") of a graph item from its graph type: 0 rectangle, 1 ellipse,
    // 2 filled rectangle, 3 filled ellipse. False for any other number.
    static bool setGraphType(Json::Value& item, int graphType);

    void start(double widthMm, double heightMm, int rotate, const std::string& fontPath);
    // False (and nothing added) before the first start, or when the board is full.
    bool add(Json::Value item);
    // The label as compact JSON text; empty before the first start.
    std::string json() const;

private:
    mutable std::mutex m_mutex;
    Json::Value m_label;
    bool m_started = false;
};
