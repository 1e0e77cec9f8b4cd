#pragma once
#include <mutex>
#include <string>

#include <json/json.h>

// The one drawing board of the library: a label JSON that InitDrawingBoard starts and every
// Draw call adds an item to. Callers on several threads may draw at once; each call is whole.
class DrawingBoard {
public:
    static DrawingBoard& instance();

    void start(double widthMm, double heightMm, int rotate, const std::string& fontPath);
    // False (and nothing added) before the first start.
    bool add(Json::Value item);
    // The label as compact JSON text.
    std::string json() const;

private:
    mutable std::mutex m_mutex;
    Json::Value m_label;
    bool m_started = false;
};
