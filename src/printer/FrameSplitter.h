#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Complete frames (one-byte length, valid check byte, given head and tail) by command byte; the
// frames of one command keep the order in which they were found.
using FrameMap = std::unordered_map<uint8_t, std::vector<std::vector<uint8_t>>>;

// Finds the frames in *data and removes them from it; other bytes stay. A frame that has begun
// but not yet fully arrived ends the search and stays for the next call.
FrameMap splitFrames(std::vector<uint8_t>* data, const char head[2], const char tail[2]);
// Whether a complete frame (one-byte length, valid check byte, given head and tail) starts at
// data[at]; its size in *frameSize. Nothing past size is read.
bool frameAt(const uint8_t* data, size_t size, size_t at, const char head[2], const char tail[2], size_t* frameSize);
// Complete frames in arrival order, taken out of *data. Only the start of a frame still arriving
// stays; bytes that can begin no frame are dropped, so the buffer never holds more than one frame.
std::vector<std::vector<uint8_t>> takeFrames(std::vector<uint8_t>* data, const char head[2], const char tail[2]);
// The same over a plain buffer, which stays unchanged; nothing past its end is read.
FrameMap splitFrameBuffer(const uint8_t* buffer, unsigned length, const char head[2], const char tail[2]);
// "0x55, 0xaa, " ... and a line feed.
std::string hexDump(const uint8_t* buffer, unsigned length);
