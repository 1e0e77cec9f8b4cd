// The shipped library's hooks: none of them does anything (see core/Seams.h).
#include "core/Seams.h"

namespace bsdk::seams {

void pieceWritten(const char*, unsigned int) {}
void lineWritten(bool, const char*) {}
CommandMethord* builderFor(Printer*) { return nullptr; }
std::string libraryFolder() { return {}; }

}  // namespace bsdk::seams
