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

// While set, the builder cache makes every new builder with maker in place of the language's
// own (the cache owns what it returns, as any builder). For builder doubles that record what the
// parts hand them. Null restores the languages' builders.
using BuilderMaker = CommandMethord* (*)(Printer* printer);
VALDRIC_API void setBuilderMaker(BuilderMaker maker);

}  // namespace valdric_test
