// What the library's test build (libValdricSDKForBarcodePrinterTesting.so) lets its tests see and
// change. The shipped library has none of it.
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

// Called with every trace line (error false) and error line (error true) the library writes,
// whether or not a log is bound, on the thread that writes it. Null removes the observer.
using LineObserver = void (*)(bool error, const char* line);
VALDRIC_API void setLineObserver(LineObserver observer);

// The library's own clock scale (it keeps its own copy of the clock): long protocol waits last
// their time multiplied by scale. 1 restores real time.
VALDRIC_API void setTimeScale(double scale);

// The number of printers that have a builder in the cache.
VALDRIC_API unsigned int builderCount();

}  // namespace valdric_test
