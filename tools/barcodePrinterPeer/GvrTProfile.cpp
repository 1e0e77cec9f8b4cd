// A GvrT printer: lines, "BITMAP" pictures (0 bits are ink, no line end), "~DY" downloads, the
// ESC "!S" status frame, "~!F" listings and "~!A" memory.
#include <cstdio>
#include <cstdlib>

#include "tools/barcodePrinterPeer/LineProfile.h"

namespace bpeer {
namespace {

// Without a pair of quotes the text comes back unchanged, so "KILL" takes both quoted and bare
// names.
std::string quoted(const std::string& c) {
    const size_t open = c.find('"'), close = c.find('"', open + 1);
    return open == std::string::npos || close == std::string::npos ? c : c.substr(open + 1, close - open - 1);
}

}  // namespace

size_t GvrTProfile::commandLength(const Bytes& in) const {
    if (startsWith(in, "BITMAP ")) {
        // The data starts behind the fifth comma, though sscanf reads just the four numbers that
        // place and size the picture; the parameter after them is skipped.
        const size_t data = afterCommas(in, 7, 5);
        if (data == Bytes::npos) return 0;
        int x = 0, y = 0, bpr = 0, rows = 0;
        std::sscanf(in.c_str() + 7, "%d,%d,%d,%d", &x, &y, &bpr, &rows);
        // Nothing is added for a line end. Negative sizes count as 0, so the product cannot wrap
        // to a huge length.
        const size_t total = data + size_t(bpr > 0 ? bpr : 0) * size_t(rows > 0 ? rows : 0);
        return in.size() >= total ? total : 0;
    }
    if (startsWith(in, "~DY")) {
        const size_t data = afterCommas(in, 3, 5);
        // Once the fifth comma is found the third must exist too, so the size behind it can be
        // read without another test.
        if (data == Bytes::npos) return 0;
        const size_t total = data + std::strtoul(in.c_str() + afterCommas(in, 3, 3), nullptr, 10);
        return in.size() >= total ? total : 0;
    }
    return lineLength(in);
}

void GvrTProfile::handle(const std::string& raw, std::vector<Reply>& replies) {
    const LineState& s = m_state;
    if (startsWith(raw, "BITMAP ")) {
        int x = 0, y = 0, bpr = 0, rows = 0;
        std::sscanf(raw.c_str() + 7, "%d,%d,%d,%d", &x, &y, &bpr, &rows);
        const size_t data = afterCommas(raw, 7, 5);
        m_commands.push_back(raw.substr(0, data));
        // The data runs to the end of raw, since commandLength() cut the command right behind the
        // last picture byte.
        place(x, y, uint32_t(bpr), uint32_t(rows), raw.substr(data), true);
        return;
    }
    if (startsWith(raw, "~DY")) {
        // The name lies between the colon and the first comma, so the drive is dropped:
        // "~DYE:LOGO,B,B,..." is stored as "LOGO.BMP".
        const size_t colon = raw.find(':'), c1 = raw.find(','), data = afterCommas(raw, 3, 5);
        // The letter behind the second comma chooses the extension; letters other than B, X and T
        // give ".BIN".
        const char kind = raw[afterCommas(raw, 3, 2)];
        const std::string extension = kind == 'B' ? ".BMP" : kind == 'X' ? ".PCX" : kind == 'T' ? ".TTF" : ".BIN";
        m_state.files[raw.substr(colon + 1, c1 - colon - 1) + extension] = raw.substr(data);
        m_commands.push_back(raw.substr(0, data));
        return;
    }
    const std::string c = endLine(raw);
    m_commands.push_back(c);
    if (c == "\x1b!S") {
        // Four status characters stand between STX and ETX, and "@" means that nothing is reported
        // in that place.
        std::string frame = "\x02@@@@\x03";
        // Each place holds one character, so the first condition that is true hides the others: a
        // busy printer does not show that it is paused.
        frame[1] = s.busy ? 'P' : s.paused ? '`' : '@';
        frame[2] = s.bufferFull ? 'H' : '@';
        frame[3] = s.headTooHot ? 'A' : s.cutterError ? 'H' : '@';
        frame[4] = s.paperOut ? 'A' : s.ribbonOut ? 'H' : s.headOpened ? '`' : '@';
        replies.push_back(Reply::text(frame));
    } else if (c == "~!F") {
        std::string out;
        for (const auto& [name, bytes] : s.files) out += name + "\r";
        // The names end in CR and the byte 0x1A closes the list, so an empty store still gives an
        // answer.
        replies.push_back(Reply::text(out + "\x1a"));
    } else if (c == "~!A") {
        replies.push_back(Reply::text("DRAM:" + std::to_string(s.ramFree / 1024) + "\rFLASH:" +
                                      std::to_string(s.flashFree / 1024) + "\r"));
    } else if (auto setting = settingReply(s.cells, s.texts, c)) {
        replies.push_back(Reply::text(*setting));
    } else if (startsWith(c, "KILL ")) {
        // The optional "F," goes first and the quotes after it: F,"LOGO.BMP" erases "LOGO.BMP".
        // The key has no drive, just as "~DY" stored it.
        std::string name = c.substr(5);
        if (startsWith(name, "F,")) name = name.substr(2);
        m_state.files.erase(quoted(name));
    } else if (startsWith(c, "SIZE ")) {
        // "SIZE 812 dot,1218 dot" sets a width of 812 and a height of 1218.
        std::sscanf(c.c_str() + 5, "%d dot,%d dot", &m_label.width, &m_label.height);
    } else if (startsWith(c, "PRINT ")) {
        // Both counts start at 0, so "PRINT 2" hands over 2 sets and 0 copies.
        int sets = 0, copies = 0;
        std::sscanf(c.c_str() + 6, "%d,%d", &sets, &copies);
        printLabel(sets, copies);
    } else if (c == "CLS") {
        // Clears the content while the size from "SIZE" stays in force.
        m_label.graphics.clear();
        m_label.fields.clear();
    } else {
        // Lines not recognised above become label fields, setup commands included.
        m_label.fields.push_back(c);
    }
}

}  // namespace bpeer
