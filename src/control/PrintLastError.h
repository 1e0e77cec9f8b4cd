#pragma once
#include <cstdint>

// The last-error record as callers of getPrintLastError see it: plain layout, these three
// fields in this order.
extern "C" {
struct PrintLastError {
    bool success;
    int32_t code;
    char* text;  // owned by the library; null only before the first write
};
}
