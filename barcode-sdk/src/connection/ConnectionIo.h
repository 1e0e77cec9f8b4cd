// The steps that the port classes share: argument checks, pieces of 1024 bytes, the file write,
// the direct and gather reads of the LPT, USB and network ports, the description text.
#pragma once
#include <functional>
#include <string>

#include "valdric/Connection.h"

namespace bsdk::io {

constexpr unsigned int kPiece = 1024;

// Reads at most max bytes into buffer, waiting at most a short while; the count (0 for none).
using ReadSome = std::function<unsigned int(unsigned char* buffer, unsigned int max)>;
// Writes one piece; the count written.
using WritePiece = std::function<unsigned int(const unsigned char* data, unsigned int size)>;

// Code 1 "handle_port is NULL.", 9 "receive_buf is NULL.", 2 "real_read_len is invalid.".
void checkRead(const char* cls, bool open, const unsigned char* buffer, const unsigned int* length);
// Code 1 "handle_port is NULL.", 2 "INVALID_PARAMETER.".
void checkWrite(const char* cls, bool open, const void* data, unsigned int size, const unsigned int* length);
// Pieces of 1024 and the remainder; a short piece is code 3. The observer seam counts pieces.
void writePieces(const char* cls, const unsigned char* data, unsigned int size, unsigned int* length,
                 const WritePiece& piece);
// Reads the regular file at path and sends it with self's byte write, then waits waitMs.
void writeFile(Connection& self, const char* cls, bool open, const char* path, unsigned int waitMs);
// LPT, USB and network direct read: first read, and when short a second one after 100 ms.
// More than size is code 10; nothing at all is code 3 when emptyIsError, else length 0.
void directRead(const char* cls, unsigned char* buffer, unsigned int size, unsigned int* length,
                const ReadSome& first, const ReadSome& again, bool emptyIsError);
// LPT, USB and network gather read: reads of at most chunk bytes until quiet for 100 ms (500 ms
// once a read brought 101 bytes or more) or timeoutMs passed. A read that brings more than room
// keeps what fits and calls overflowed (Connection::gatherOverflowed), which ends the read.
void gatherRead(unsigned char* buffer, unsigned int room, unsigned int* length, unsigned int timeoutMs,
                unsigned int chunk, const ReadSome& read, const std::function<void()>& overflowed);
// A read or write time-out setter: the in line, code 1 "handle_port is NULL." when the port is
// closed, 2 "timeout is invalid." for 0, then apply (which may throw), field = ms, the out line.
void setTimeout(const char* cls, const char* op, bool open, unsigned int ms, unsigned int& field,
                const std::function<void()>& apply);
// Code 2 "INVALID_PARAMETER."; sets length to the text length + 1, then code 10 when size is smaller.
void connectionInfo(const char* cls, const std::string& text, char* buffer, unsigned int size, unsigned int* length);
// Copies a record text into a field of fieldSize bytes; code 2 "<what> is invalid." when longer
// than fieldSize - 1 characters (or not terminated within maxSource bytes).
std::string fieldText(const char* cls, const char* op, const char* what, const char* source, size_t maxSource,
                      size_t fieldSize);
void waitMs(unsigned int ms);

}  // namespace bsdk::io
