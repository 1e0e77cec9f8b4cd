#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The first complete frame of *data in arrival order (of at most maxData data bytes), taken out.
// The start of a frame still arriving stays for the next call, and so does what follows it, but a
// complete frame after it is still taken; the other bytes before the frame are dropped, so the
// buffer never holds more than one frame. Nothing when no frame is complete yet.
std::optional<std::vector<uint8_t>> takeNextFrame(std::vector<uint8_t>* data, const char head[2], const char tail[2],
                                                  size_t maxData = 255);
// The size of the whole frame of the maker's protocol (55 55 head, length, check byte, AA AA
// tail, all agreeing; the length in one byte, or in two for more than 255 data bytes) that
// starts at data[at]; 0 when none does. Nothing past size is read.
size_t wholeFrameAt(const uint8_t* data, size_t size, size_t at);
// "0x55, 0xaa, " ... and a line feed.
std::string hexDump(const uint8_t* buffer, unsigned length);
