/*
 * Unpacks a page package, a sequence of line operations, into one of two forms: a stream of
 * printer commands or 1-bit rows for a picture. Both decoders loop over readOp, which checks one
 * operation against the remaining length and moves the position past it. They differ in what they
 * do with repeats: the command stream passes them on, while the picture form keeps the current
 * line and copies it. Each builds its result in a local vector and hands it over at the end, so a
 * failure leaves the caller's vector empty.
 */
#include "PagePackage.h"

#include <algorithm>
#include <cstring>

#include "ImageLimits.h"

namespace tolv {

namespace {

// One walk over the operations; the sink sees each line and the feeds.
struct Op {
    enum Kind { Segment, FullLine, Repeat, Blank } kind;
    int offset = 0;        // Segment
    int count = 0;         // Segment: data bytes given; Repeat, Blank: k
    // Points into the package without owning it; it stays null for Repeat and Blank.
    const uint8_t* data = nullptr;
};

// Reads one operation at `at`; false for an invalid operation byte or a truncated operand.
bool readOp(const uint8_t* p, size_t length, size_t& at, size_t lineBytes, Op& op) {
    // The caller makes sure that at is below length, which also keeps the subtractions below from
    // wrapping.
    const uint8_t code = p[at];
    if (code >= 0xA0 && code <= 0xAF) {
        if (length - at < 3) return false;
        op.kind = Op::Segment;
        // The low four bits of the code extend both numbers to 10 bits: A6 05 02 means offset 261
        // and count 514.
        op.offset = ((code >> 2) & 3) << 8 | p[at + 1];
        op.count = (code & 3) << 8 | p[at + 2];
        if (length - at - 3 < static_cast<size_t>(op.count)) return false;
        op.data = p + at + 3;
        at += 3 + static_cast<size_t>(op.count);
        return true;
    }
    if (code == 0xB0) {
        if (length - at - 1 < lineBytes) return false;
        op.kind = Op::FullLine;
        op.data = p + at + 1;
        at += 1 + lineBytes;
        return true;
    }
    if (code >= 0xB1 && code <= 0xBF) {
        op.kind = Op::Repeat;
        // The count is 1 to 15 here, since B0 was taken above, so the count - 1 written for a
        // repeat cannot go below zero.
        op.count = code & 0x0F;
        ++at;
        return true;
    }
    if (code >= 0xC0 && code <= 0xDF) {
        op.kind = Op::Blank;
        op.count = code & 0x1F;
        ++at;
        return true;
    }
    return false;
}

// Values from 192 take two bytes, and their first byte is at least 0xC0, which tells the forms
// apart: 300 becomes C1 2C.
void putNumber(std::vector<uint8_t>& out, int value) {
    if (value < 192) {
        out.push_back(static_cast<uint8_t>(value));
    } else {
        out.push_back(static_cast<uint8_t>(0xC0 | (value >> 8)));
        out.push_back(static_cast<uint8_t>(value & 0xFF));
    }
}

size_t lineBytesOf(int width) { return width > 0 ? (static_cast<size_t>(width) + 7) / 8 : 0; }

}  // namespace

bool PagePackage::decodePagePackage(const uint8_t* package, size_t length, int width, std::vector<uint8_t>& commands) {
    commands.clear();
    if (!package && length > 0) return false;
    const size_t L = lineBytesOf(width);
    std::vector<uint8_t> out;
    // The loop has no step of its own: each successful readOp advances at by at least one byte.
    for (size_t at = 0; at < length;) {
        Op op;
        if (!readOp(package, length, at, L, op)) return false;
        switch (op.kind) {
        case Op::Segment: {
            const size_t offset = static_cast<size_t>(op.offset);
            // Data past the line's end is cut: with 48 line bytes, offset 40 and count 20, 8 bytes
            // are kept. readOp has already stepped over all 20.
            const size_t count = offset < L ? std::min<size_t>(op.count, L - offset) : 0;
            if (count == 0) {
                // A segment with nothing to print still takes up its line, so it becomes the
                // command that a Blank of 1 gives.
                out.insert(out.end(), {0x1B, 0x4A, 0x01});
                break;
            }
            out.insert(out.end(), {0x1F, 0x2B});
            putNumber(out, op.offset);
            putNumber(out, static_cast<int>(count));
            out.insert(out.end(), op.data, op.data + count);
            break;
        }
        case Op::FullLine:
            if (L == 0) {
                out.insert(out.end(), {0x1B, 0x4A, 0x01});
                break;
            }
            out.insert(out.end(), {0x1F, 0x2B, 0x00});
            putNumber(out, static_cast<int>(L));
            out.insert(out.end(), op.data, op.data + L);
            break;
        case Op::Repeat:
            out.insert(out.end(), {0x1F, 0x2E, static_cast<uint8_t>(op.count - 1)});
            break;
        case Op::Blank:
            if (op.count > 0) out.insert(out.end(), {0x1B, 0x4A, static_cast<uint8_t>(op.count)});
            break;
        }
    }
    // An empty package, or one holding only blanks of count 0, yields no commands and is refused.
    if (out.empty()) return false;
    out.push_back(0x0E);
    commands = std::move(out);
    return true;
}

bool PagePackage::decodePagePackageImage(const uint8_t* package, size_t length, int width, std::vector<uint8_t>& rows,
                                         int& lineCount) {
    rows.clear();
    lineCount = 0;
    if (width <= 0 || width > platform::graphics::Picture::kMaxSide || (!package && length > 0)) return false;
    const size_t L = lineBytesOf(width);
    // The current line outlives each operation, because Repeat copies it again. It starts as
    // zeros, so a Repeat at the very beginning adds empty rows.
    std::vector<uint8_t> line(L, 0);
    std::vector<uint8_t> out;
    size_t lines = 0;
    // Each operation adds at most 31 lines: stop before the page passes the picture limits.
    auto append = [&](int times) {
        for (int i = 0; i < times; ++i) out.insert(out.end(), line.begin(), line.end());
        lines += static_cast<size_t>(times);
        return pictureSizeAllowed(width, static_cast<int64_t>(lines));
    };
    for (size_t at = 0; at < length;) {
        Op op;
        if (!readOp(package, length, at, L, op)) return false;
        bool fits = true;
        switch (op.kind) {
        case Op::Segment: {
            // Cleared first, so nothing of the previous line shows outside the segment.
            std::fill(line.begin(), line.end(), 0);
            const size_t offset = static_cast<size_t>(op.offset);
            // Without this test an offset beyond the line would make the subtraction wrap and the
            // copy write outside it.
            if (offset < L) {
                const size_t count = std::min<size_t>(op.count, L - offset);
                std::memcpy(line.data() + offset, op.data, count);
            }
            fits = append(1);
            break;
        }
        case Op::FullLine:
            std::memcpy(line.data(), op.data, L);
            fits = append(1);
            break;
        case Op::Repeat:
            fits = append(op.count);
            break;
        case Op::Blank:
            // The line itself is cleared too, so a Repeat after a Blank adds more empty rows, not
            // the line printed before it.
            std::fill(line.begin(), line.end(), 0);
            fits = append(op.count);
            break;
        }
        if (!fits) return false;
    }
    if (lines == 0) return false;
    rows = std::move(out);
    lineCount = static_cast<int>(lines);
    return true;
}

}  // namespace tolv
