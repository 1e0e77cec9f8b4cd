#pragma once
#include <stdexcept>
#include <string>

namespace platform::graphics {

// The one failure type of the graphics layer. Callers map the kind onto their own codes.
class GraphicsError : public std::runtime_error {
public:
    enum class Kind {
        BadPicture,   // bytes that are no picture of a served format, or a damaged or truncated one
        TooLarge,     // a picture or surface beyond the size limits, or out of memory
        BadArgument,  // a negative size, a null pointer, a value outside its range
        Failed,       // the drawing or font system refused (named in the text)
    };
    GraphicsError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

}  // namespace platform::graphics
