#pragma once
#include <new>

#include "platform/graphics/GraphicsError.h"

namespace tolv {

// The result codes of every engine operation and export.
enum ResultCode : int {
    kOk = 0,
    kBadArgument = 1,
    kSystemFailure = 2,
    kNoPrinter = 3,
    kNothingToEnd = 5,
    kNoPageSize = 6,
    kImageFailure = 7,
};

// Runs one drawing step: a graphics failure or exhausted memory on the way is a system failure.
template <typename Step>
int guardedDrawing(Step&& step) {
    try {
        return step();
    } catch (const platform::graphics::GraphicsError&) {
        return kSystemFailure;
    } catch (const std::bad_alloc&) {
        return kSystemFailure;
    }
}

}  // namespace tolv
