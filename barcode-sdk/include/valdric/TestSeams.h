// Seams for the library's own tests. Not part of the printer interface.
#pragma once
#include "valdric/SdkExport.h"

namespace valdric_test {

// Called with the class name and the size of every single port write that a COM, LPT or USB
// connection makes (its pieces of 1024 bytes and the remainder). Null removes the observer.
using PieceObserver = void (*)(const char* className, unsigned int size);
VALDRIC_API void setPieceObserver(PieceObserver observer);

}  // namespace valdric_test
