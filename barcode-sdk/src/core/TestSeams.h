#pragma once

namespace bsdk {

// Reports one port write to the test observer, if one is set.
void notePieceWrite(const char* cls, unsigned int size);

}  // namespace bsdk
