#include <gtest/gtest.h>

#include "src/printer/FrameSplitter.h"

using Bytes = std::vector<uint8_t>;

namespace {
const char kHead[2] = {0x55, 0x55};
const char kTail[2] = {char(0xAA), char(0xAA)};
const Bytes kE0 = {0x55, 0x55, 0xE0, 0x01, 0x07, 0xE6, 0xAA, 0xAA};
const Bytes kE3 = {0x55, 0x55, 0xE3, 0x00, 0xE3, 0xAA, 0xAA};

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

// The rest of a cut frame arrives with the next read and is then taken.
TEST(FrameSplitterTest, CutFrameCompletesOnTheNextCall) {
    Bytes data(kE0.begin(), kE0.begin() + 5);
    EXPECT_FALSE(takeNextFrame(&data, kHead, kTail));
    EXPECT_EQ(data, Bytes(kE0.begin(), kE0.begin() + 5));
    data.insert(data.end(), kE0.begin() + 5, kE0.end());
    EXPECT_EQ(takeNextFrame(&data, kHead, kTail), kE0);
    EXPECT_TRUE(data.empty());
}

// Frames taken one at a time in arrival order: bytes that cannot begin a frame go, a frame that
// has begun stays, and a head whose length byte claims more than the caller's largest frame is
// not waited for.
TEST(FrameSplitterTest, NextFrameInOrder) {
    const Bytes bad = {0x55, 0x55, 0xE0, 0x01, 0x07, 0x00, 0xAA, 0xAA};  // wrong check byte
    const struct {
        const char* name;
        Bytes data;
        std::vector<Bytes> frames;
        Bytes left;
        size_t maxData = 32;
    } cases[] = {
        {"noise, a frame, noise, a frame", join({{0x00, 0x55, 0x13}, kE3, {0xAA, 0x7F}, kE0}), {kE3, kE0}, {}},
        {"a frame then a cut one", join({kE0, {0x55, 0x55, 0xE0, 0x01}}), {kE0}, {0x55, 0x55, 0xE0, 0x01}},
        {"a lone head byte at the end stays", join({kE3, {0x55}}), {kE3}, {0x55}},
        {"bad check byte skipped", join({bad, kE0}), {kE0}, {}},
        {"a stray 55 before a head", join({{0x55}, kE0}), {kE0}, {}},
        {"a length beyond the largest frame is not waited for", join({{0x55, 0x55, 0x55, 0xF0}, kE3}), {kE3}, {}},
        {"noise only", {0x01, 0x02, 0xAA}, {}, {}},
        {"a cut frame's start does not hold back a complete one after it",
         join({{0x55, 0x55, 0xE0, 0x1F}, kE3}), {kE3}, {0x55, 0x55, 0xE0, 0x1F}},
        // 55 55 55 E0 reads as a head with 224 data bytes still to come.
        {"a stray 55 does not hold back the frames after it", join({{0x55}, kE0, kE3}), {kE0, kE3}, {0x55}, 255},
        // Frames of any command in arrival order, whatever bytes lie around them.
        {"a frame between stray bytes", join({{0x00}, kE0, {0x33}}), {kE0}, {}, 255},
        {"two frames of one command, one of another", join({kE0, kE3, kE0}), {kE0, kE3, kE0}, {}, 255},
        {"a frame without data", kE3, {kE3}, {}, 255},
        {"a whole head with a wrong check byte: the frame inside it is taken",
         join({{0x55, 0x55, 0xE0, 0x0B, 0x00}, kE3, {0x00, 0x00, 0x00, 0x00, 0xAA, 0xAA}}), {kE3}, {}, 255},
        {"a wrong tail", {0x55, 0x55, 0xE3, 0x00, 0xE3, 0xAA, 0xAB}, {}, {}, 255},
        {"a frame cut at the end waits", {0x55, 0x55, 0xE0, 0x05, 0x01, 0x02}, {}, {0x55, 0x55, 0xE0, 0x05, 0x01, 0x02},
         255},
        {"a complete frame before a cut one", join({kE0, {0x55, 0x55, 0xE3, 0x09, 0x00}}), {kE0},
         {0x55, 0x55, 0xE3, 0x09, 0x00}, 255},
        {"a long buffer ending inside a frame", join({Bytes(20, 0x00), kE3, {0x55, 0x55, 0xE0, 0x10}}), {kE3},
         {0x55, 0x55, 0xE0, 0x10}, 255},
        {"a head only", {0x55, 0x55}, {}, {0x55, 0x55}, 255},
    };
    for (const auto& c : cases) {
        Bytes data = c.data;
        std::vector<Bytes> got;
        while (auto f = takeNextFrame(&data, kHead, kTail, c.maxData)) got.push_back(*f);
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_EQ(data, c.left) << c.name;
    }
}

TEST(FrameSplitterTest, HexDump) {
    const Bytes b = {0x55, 0x55, 0xE0, 0x02, 0x00, 0x01, 0xE3, 0xAA};
    EXPECT_EQ(hexDump(b.data(), 8), "0x55, 0x55, 0xe0, 0x02, 0x00, 0x01, 0xe3, 0xaa, \n");
    EXPECT_EQ(hexDump(b.data(), 0), "\n");
}
