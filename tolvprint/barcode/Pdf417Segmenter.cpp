/*
 * Divides the text into contiguous pieces that cover it without gaps, each with one mode. Digit
 * runs of 13 or more are cut out first, the stretches between them are split by byte class, and
 * then neighbours are merged until no rule applies. Numeric segments take no part in the merging.
 */
#include "Pdf417Segmenter.h"

#include <cstddef>

#include "Pdf417Params.h"

namespace tolv::barcode {

namespace {
bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }
}  // namespace

void Pdf417Segmenter::addPieces(std::vector<Pdf417Segment>& out, const uint8_t* text, int from, int to,
                                uint32_t mode) {
    int i = from;
    while (i < to) {
        bool textClass = isTextByte(text[i]);
        int j = i;
        bool digitsOnly = true;
        while (j < to && isTextByte(text[j]) == textClass) {
            digitsOnly = digitsOnly && isDigit(text[j]);
            ++j;
        }
        char type = textClass ? 'T' : 'B';
        // Binary mode overrides the class, and merging later removes the cuts. Otherwise a run
        // made of digits alone becomes numeric at any length, unless text mode is set.
        if (mode == Pdf417Params::kModeBinary) type = 'B';
        else if (mode != Pdf417Params::kModeText && textClass && digitsOnly) type = 'N';
        out.push_back({type, i, j});
        i = j;
    }
}

// Performs one merge and reports it, leaving the caller to start over, since erasing invalidates
// cur and shifts the indices. Each merge removes one or two segments, so the repetition ends.
bool Pdf417Segmenter::mergeOnce(std::vector<Pdf417Segment>& s) {
    auto join = [&s](size_t first, size_t last, char type) {
        s[first].end = s[last].end;
        s[first].type = type;
        s.erase(s.begin() + static_cast<long>(first) + 1, s.begin() + static_cast<long>(last) + 1);
    };
    for (size_t i = 0; i < s.size(); ++i) {
        bool hasPrev = i > 0;
        bool hasNext = i + 1 < s.size();
        const Pdf417Segment& cur = s[i];
        // The lone byte can be shifted inside text instead of changing mode twice: 2 text bytes, 1
        // binary and 1 text become a single text segment of 4.
        if (cur.type == 'B' && cur.length() == 1 && hasPrev && hasNext && s[i - 1].type == 'T' &&
            s[i + 1].type == 'T' && s[i - 1].length() + s[i + 1].length() >= 3) {
            join(i - 1, i + 1, 'T');
            return true;
        }
        if (cur.type == 'T' && cur.length() >= 5) {
            auto absorbable = [](const Pdf417Segment& n) {
                return n.type == 'T' || (n.type == 'B' && n.length() == 1);
            };
            if (hasPrev && absorbable(s[i - 1])) {
                join(i - 1, i, 'T');
                return true;
            }
            if (hasNext && absorbable(s[i + 1])) {
                join(i, i + 1, 'T');
                return true;
            }
        }
        // Binary absorbs neighbouring text only while that text is shorter than 5 bytes.
        if (cur.type == 'B') {
            auto absorbable = [](const Pdf417Segment& n) {
                return n.type == 'B' || (n.type == 'T' && n.length() < 5);
            };
            if (hasPrev && absorbable(s[i - 1])) {
                join(i - 1, i, 'B');
                return true;
            }
            if (hasNext && absorbable(s[i + 1])) {
                join(i, i + 1, 'B');
                return true;
            }
        }
    }
    return false;
}

std::vector<Pdf417Segment> Pdf417Segmenter::pdf417SplitSegments(const uint8_t* text, int length, uint32_t mode) {
    mode &= Pdf417Params::kModeMask;
    std::vector<Pdf417Segment> out;
    out.reserve(20);
    int pieceStart = 0;
    int i = 0;
    while (i < length) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < length && isDigit(text[j])) ++j;
        // With AB, 13 digits and C in automatic mode the result is text 0 to 2, numeric 2 to 15
        // and text 15 to 16. A shorter run stays in the pending piece.
        if (j - i >= 13) {
            addPieces(out, text, pieceStart, i, mode);
            out.push_back({mode == Pdf417Params::kModeText ? 'T' : mode == Pdf417Params::kModeBinary ? 'B' : 'N', i, j});
            pieceStart = j;
        }
        i = j;
    }
    addPieces(out, text, pieceStart, length, mode);
    while (mergeOnce(out)) {
    }
    if ((mode == 0 || mode == Pdf417Params::kModeAuto) && out.size() == 1 && out[0].type == 'T' && out[0].length() >= 8) {
        bool digits = true;
        for (int k = out[0].start; k < out[0].end; ++k) digits = digits && isDigit(text[k]);
        if (digits) out[0].type = 'N';
    }
    return out;
}

}  // namespace tolv::barcode
