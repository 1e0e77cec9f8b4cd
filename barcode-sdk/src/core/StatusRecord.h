// The status record between a query and a builder: every field cleared but the caller's size.
#pragma once
#include <cstring>

#include "valdric/Records.h"

namespace bsdk {

inline void clearStatusFlags(tagPrinterStatus* status) {
    const uint32_t size = status->size;
    std::memset(status, 0, sizeof *status);
    status->size = size;
}

}  // namespace bsdk
