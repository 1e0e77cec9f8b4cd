#pragma once

namespace bsdk {

// Reports one port write to the test observer, if one is set.
void notePieceWrite(const char* cls, unsigned int size);

// Reports one log line to the test observer, if one is set.
void noteLogLine(bool error, const char* line);

}  // namespace bsdk
