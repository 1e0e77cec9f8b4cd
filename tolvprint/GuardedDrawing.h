#pragma once
#include <new>

#include "ResultCode.h"
#include "platform/graphics/GraphicsError.h"

namespace tolv {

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
