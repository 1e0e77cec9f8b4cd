// A GvrC printer: lines, "EG" pictures in hexadecimal, "! CISDF" downloads checked against their
// check value, the three-line host status, "! U1 DIR" and getvar memory.
#include <cstdio>
#include <cstdlib>

#include "tools/barcodePrinterPeer/LineProfile.h"

namespace bpeer {
namespace {

// The end of the n-th line after from (CR LF included), or npos.
size_t afterLines(const Bytes& in, size_t from, int n) {
    // Gives the position just past the n-th CR LF, so the result is where the next line or the
    // data begins; fewer than n complete lines give npos.
    size_t at = from;
    for (int i = 0; i < n; ++i) {
        const size_t end = in.find("\r\n", at);
        if (end == Bytes::npos) return end;
        at = end + 2;
    }
    return at;
}

// Gives -1 for a character that is no hex digit, which ends the picture data of an "EG" line in
// handle().
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Looks at in[0] without a size test, so the input must not be empty. A result of 0 means that
// more bytes must come.
size_t GvrCProfile::commandLength(const Bytes& in) const {
    if (in[0] == 0x0C) return 1;  // form feed
    if (startsWith(in, "! CISDF\r\n")) {
        // Four lines come before the data: the command, the file name, the length and the check
        // value.
        const size_t header = afterLines(in, 0, 4);
        if (header == Bytes::npos) return 0;
        const size_t lengthAt = afterLines(in, 0, 2);
        // The length is hexadecimal, up to eight digits: "00000010" means 16 bytes. The data is
        // counted rather than searched for a line end because it may hold CR LF itself.
        const size_t length = std::strtoul(in.substr(lengthAt, 8).c_str(), nullptr, 16);
        return in.size() >= header + length ? header + length : 0;
    }
    return lineLength(in);
}

// Expects one whole command as measured by commandLength(), so the four header lines of a download
// are known to be there.
void GvrCProfile::handle(const std::string& raw, std::vector<Reply>& replies) {
    const LineState& s = m_state;
    if (startsWith(raw, "! CISDF\r\n")) {
        const size_t header = afterLines(raw, 0, 4);
        const size_t nameAt = afterLines(raw, 0, 1), lengthAt = afterLines(raw, 0, 2), checkAt = afterLines(raw, 0, 3);
        // The 2 takes off the CR LF that ends the name line.
        const std::string name = raw.substr(nameAt, lengthAt - 2 - nameAt);
        const unsigned int check = static_cast<unsigned int>(std::strtoul(raw.substr(checkAt, 4).c_str(), nullptr, 16));
        const std::string data = raw.substr(header);
        unsigned long sum = 0;
        // Adding as unsigned char keeps bytes from 0x80 up positive; as signed values they would
        // lower the sum.
        for (unsigned char b : data) sum += b;
        // The check value is the two's complement of the 16-bit byte sum: a sum of 0x0123 needs
        // 0xFEDD. The mask turns 0x10000 into 0 when the sum is a multiple of 0x10000. A mismatch
        // is noted, but the file is stored all the same.
        if (((0x10000 - sum % 0x10000) & 0xFFFF) != check) m_problems.push_back("check value of " + name);
        m_state.files[name] = data;
        m_commands.push_back(raw.substr(0, header));
        return;
    }
    const std::string c = endLine(raw);
    m_commands.push_back(c);
    if (startsWith(c, "EG ")) {
        int bpr = 0, rows = 0, x = 0, y = 0, used = 0;
        // "%n" is not counted in the result of sscanf, so 4 means that all four numbers were read;
        // used is then the offset of the first hex digit.
        if (std::sscanf(c.c_str(), "EG %d %d %d %d %n", &bpr, &rows, &x, &y, &used) < 4 || bpr <= 0 || rows <= 0) {
            m_problems.push_back("unreadable EG line");
            return;
        }
        std::string raster;
        // Two digits make one byte, "F0" giving 0xF0; a single digit left at the end is ignored.
        for (size_t i = size_t(used); i + 1 < c.size(); i += 2) {
            const int hi = hexDigit(c[i]), lo = hexDigit(c[i + 1]);
            if (hi < 0 || lo < 0) break;
            raster += static_cast<char>(hi << 4 | lo);
        }
        place(x, y, uint32_t(bpr), uint32_t(rows), raster, false);
    } else if (c == "! U1 HOST-STATUS") {
        char text[512];
        // The literals are split after "\x02" because a hex escape takes in every hex digit behind
        // it, so "\x02030" would be read as one character.
        std::snprintf(text, sizeof text,
                      "\x02" "030,%d,%d,1245,%03d,%d,0,0,000,0,0,%d\x03\r\n"
                      "\x02" "000,0,%d,%d,0,2,4,0,00000000,0,0\x03\r\n\x02" "1234,0\x03\r\n",
                      s.paperOut, s.paused, s.busy ? 1 : 0, s.bufferFull, s.headTooHot, s.headOpened, s.ribbonOut);
        replies.push_back(Reply::text(text));
    } else if (c == "! U1 DIR") {
        std::string out = "Directory of E:\r\n";
        for (const auto& [name, bytes] : s.files) out += "  " + name + "    " + std::to_string(bytes.size()) + "\r\n";
        replies.push_back(Reply::text(out + "  " + std::to_string(s.flashFree) + " Bytes Free\r\n"));
    } else if (c == "! U1 getvar \"memory.flash_free\"") {
        replies.push_back(Reply::text("\"" + std::to_string(s.flashFree) + "\"\r\n"));
    } else if (c == "! U1 getvar \"memory.ram_free\"") {
        replies.push_back(Reply::text("\"" + std::to_string(s.ramFree) + "\"\r\n"));
    } else if (auto setting = settingReply(s.cells, s.texts, c)) {
        replies.push_back(Reply::text(*setting));
    } else if (startsWith(c, "! U1 DEL ")) {
        // The name must equal the one from the download header; erasing an unknown name does
        // nothing.
        m_state.files.erase(c.substr(9));
    } else if (startsWith(c, "PW ")) {
        m_label.width = std::atoi(c.c_str() + 3);
    } else if (startsWith(c, "PH ")) {
        m_label.height = std::atoi(c.c_str() + 3);
    } else if (c == "PRINT") {
        printLabel(1, 1);
    } else if (!startsWith(c, "! ") && c != "IN-DOTS") {
        // What is left counts as label content. Unknown "! " lines stay in the command log without
        // an answer or a problem entry.
        m_label.fields.push_back(c);
    }
}

}  // namespace bpeer
