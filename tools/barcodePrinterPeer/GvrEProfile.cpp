// A GvrE printer: lines, "GW" pictures (0 bits are ink), "GM" downloads, status codes, "U"
// listings and "UM" memory.
#include <cstdio>
#include <cstdlib>

#include "tools/barcodePrinterPeer/LineProfile.h"

namespace bpeer {
namespace {

// Gives the text between the first two quotes at or behind from, or an empty string when the pair
// is incomplete.
std::string quoted(const std::string& c, size_t from) {
    const size_t open = c.find('"', from), close = c.find('"', open + 1);
    return open == std::string::npos || close == std::string::npos ? std::string() : c.substr(open + 1, close - open - 1);
}

}  // namespace

// Measures pictures and downloads by their announced sizes, since their bytes may look like line
// ends. "~PH" is complete after its three characters.
size_t GvrEProfile::commandLength(const Bytes& in) const {
    if (startsWith(in, "~PH")) return 3;
    if (startsWith(in, "GW")) {
        const size_t data = afterCommas(in, 2, 4);
        if (data == Bytes::npos) return 0;
        int x = 0, y = 0, bpr = 0, rows = 0;
        std::sscanf(in.c_str() + 2, "%d,%d,%d,%d", &x, &y, &bpr, &rows);
        // The 2 is the line end behind the picture: "GW0,0,2,3," is 10 characters, so with 2 * 3
        // data bytes the command takes 18. Negative sizes count as 0, as they would become huge
        // when turned into size_t.
        const size_t total = data + size_t(bpr > 0 ? bpr : 0) * size_t(rows > 0 ? rows : 0) + 2;
        return in.size() >= total ? total : 0;
    }
    if (startsWith(in, "GM\"")) {
        const size_t line = lineLength(in);
        // The whole line must be there before the size is read, or a number cut off in the middle
        // would be taken for the full one.
        if (line == 0) return 0;
        // The search starts at 3, behind the opening quote; the decimal size follows the closing
        // one.
        const size_t close = in.find('"', 3);
        const size_t total = line + std::strtoul(in.c_str() + close + 1, nullptr, 10);
        return in.size() >= total ? total : 0;
    }
    return lineLength(in);
}

void GvrEProfile::handle(const std::string& raw, std::vector<Reply>& replies) {
    const LineState& s = m_state;
    if (startsWith(raw, "GW")) {
        int x = 0, y = 0, bpr = 0, rows = 0;
        std::sscanf(raw.c_str() + 2, "%d,%d,%d,%d", &x, &y, &bpr, &rows);
        const size_t data = afterCommas(raw, 2, 4);
        m_commands.push_back(raw.substr(0, data));
        // Leaves out the two line-end bytes that commandLength() counted in; of 18 bytes with data
        // at 10, 6 are picture.
        place(x, y, uint32_t(bpr), uint32_t(rows), raw.substr(data, raw.size() - 2 - data), true);
        return;
    }
    if (startsWith(raw, "GM\"")) {
        const size_t line = lineLength(raw);
        m_state.files[quoted(raw, 0)] = raw.substr(line);
        m_commands.push_back(raw.substr(0, line - 2));
        return;
    }
    const std::string c = endLine(raw);
    m_commands.push_back(c);
    if (c == "^ee") {
        // One code is sent, so the order decides when several conditions hold: a printer that is
        // both out of paper and paused reports 07.
        const int code = s.paperOut || s.ribbonOut ? 0x07
                         : s.headOpened            ? 0x11
                         : s.paused                ? 0x12
                         : s.cutterError           ? 0x81
                         : s.busy                  ? 0x50
                         : s.headTooHot || s.bufferFull ? 0x13
                                                   : 0x00;
        char text[8];
        std::snprintf(text, sizeof text, "%02X\r\n", code);
        replies.push_back(Reply::text(text));
    } else if (c == "UG" || c == "UE" || c == "UF") {
        // Pictures are what "GM" stored; fonts and forms end in their extensions.
        std::vector<std::string> names;
        for (const auto& [name, bytes] : s.files) {
            // A name that holds neither extension counts as a picture, so each file turns up in at
            // least one of the three listings.
            const bool font = name.find(".TTF") != std::string::npos, form = name.find(".FMT") != std::string::npos;
            if ((c == "UE" && font) || (c == "UF" && form) || (c == "UG" && !font && !form)) names.push_back(name);
        }
        // The count goes first, then one line of name and size for each match.
        std::string out = std::to_string(names.size()) + "\r\n";
        for (const auto& n : names) out += n + "," + std::to_string(s.files.at(n).size()) + "\r\n";
        replies.push_back(Reply::text(out));
    } else if (c == "UM") {
        // Memory is sent in units of 1024 bytes, rounded down: 6291456 bytes become 6144.
        replies.push_back(Reply::text("UM" + std::to_string(s.ramFree / 1024) + ",1.5," + std::to_string(s.flashFree / 1024) +
                                      ",x\r\n"));
    } else if (auto setting = settingReply(s.cells, s.texts, c)) {
        replies.push_back(Reply::text(*setting));
    } else if (startsWith(c, "GK\"")) {
        // The name is taken out of its quotes just as for "GM", so both use the same key.
        m_state.files.erase(quoted(c, 0));
    } else if (startsWith(c, "q")) {
        m_label.width = std::atoi(c.c_str() + 1);
    } else if (startsWith(c, "P") && c.size() > 1 && c[1] >= '0' && c[1] <= '9') {
        // "P2,3" gives 2 sets and 3 copies, while "P2" leaves copies at 0. The digit test above
        // lets other commands that begin with "P" through as fields.
        int sets = 0, copies = 0;
        std::sscanf(c.c_str() + 1, "%d,%d", &sets, &copies);
        printLabel(sets, copies);
    } else if (c == "N") {
        // Empties the label's content but keeps its width, which holds until the next "q".
        m_label.graphics.clear();
        m_label.fields.clear();
    } else if (c != "~PH") {
        // Commands not handled above are kept as label fields.
        m_label.fields.push_back(c);
    }
}

}  // namespace bpeer
