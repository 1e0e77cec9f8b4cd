#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Complete frames (one-byte length, valid check byte, given head and tail) by command byte; the
// frames of one command keep the order in which they were found.
using FrameMap = std::unordered_map<uint8_t, std::vector<std::vector<uint8_t>>>;

// Finds the frames in *data and removes them from it; other bytes stay. A frame that has begun
// but not yet fully arrived ends the search and stays for the next call.
FrameMap splitFrames(std::vector<uint8_t>* data, const char head[2], const char tail[2]);
// The same over a plain buffer, which stays unchanged; nothing past its end is read.
FrameMap splitFrameBuffer(const uint8_t* buffer, unsigned length, const char head[2], const char tail[2]);
// The first complete frame of *data in arrival order (of at most maxData data bytes), taken out.
// The start of a frame still arriving stays for the next call, and so does what follows it, but a
// complete frame after it is still taken; the other bytes before the frame are dropped, so the
// buffer never holds more than one frame. Nothing when no frame is complete yet.
std::optional<std::vector<uint8_t>> takeNextFrame(std::vector<uint8_t>* data, const char head[2], const char tail[2],
                                                  size_t maxData = 255);
// Every complete frame of *data, taken out one by one as takeNextFrame takes them.
std::vector<std::vector<uint8_t>> takeFrames(std::vector<uint8_t>* data, const char head[2], const char tail[2]);
// The size of the whole frame of the maker's protocol (55 55 head, length, check byte, AA AA
// tail, all agreeing; the length in one byte, or in two for more than 255 data bytes) that
// starts at data[at]; 0 when none does. Nothing past size is read.
size_t wholeFrameAt(const uint8_t* data, size_t size, size_t at);
// "0x55, 0xaa, " ... and a line feed.
std::string hexDump(const uint8_t* buffer, unsigned length);
