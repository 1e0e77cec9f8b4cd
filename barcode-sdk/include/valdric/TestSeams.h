// Seams for the library's own tests. Not part of the printer interface.
#pragma once
#include "valdric/SdkExport.h"

class Printer;
class CommandMethord;

namespace valdric_test {

// Called with the class name and the size of every single port write that a COM, LPT or USB
// connection makes (its pieces of 1024 bytes and the remainder). Null removes the observer.
using PieceObserver = void (*)(const char* className, unsigned int size);
VALDRIC_API void setPieceObserver(PieceObserver observer);

// Puts builder into the builder cache as the builder of printer (the cache owns it from now on;
// it goes with the printer's last part as any builder does). For builder doubles that record
// what the parts hand them. False when the printer has a builder already.
VALDRIC_API bool adoptBuilder(Printer* printer, CommandMethord* builder);

}  // namespace valdric_test
