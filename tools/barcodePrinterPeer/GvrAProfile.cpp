// A GvrA printer: records ended by CR LF, pictures with a 20-byte binary header, module
// downloads, status bits, module listings.
#include <cstdio>
#include <cstdlib>

#include "tools/barcodePrinterPeer/LineProfile.h"

namespace bpeer {
namespace {

// Low byte first: 0x34 0x12 gives 0x1234. The casts keep bytes above 0x7F from being
// sign-extended, and the caller must make sure that at + 1 is inside s.
uint32_t le16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | uint32_t(static_cast<uint8_t>(s[at + 1])) << 8;
}

int digits(const std::string& s, size_t at, size_t n) { return std::atoi(s.substr(at, n).c_str()); }

constexpr size_t kPictureHeader = 20;

}  // namespace

// Returns the length of the first command, or 0 while it is incomplete. Pictures and BMP files are
// measured by their own size fields, since their data may contain line ends.
size_t GvrAProfile::commandLength(const Bytes& in) const {
    if (startsWith(in, "1Y11001")) {
        if (in.size() < kPictureHeader) return 0;
        // A picture 80 dots wide with 10 rows takes 20 + 10 * 10 + 2 = 122 bytes.
        const size_t total = kPictureHeader + size_t(le16(in, 16) / 8) * le16(in, 18) + 2;
        return in.size() >= total ? total : 0;
    }
    if (startsWith(in, "\x02I")) {
        const size_t header = in.find('\r');
        // The header must reach past index 3, which is read next.
        if (header == Bytes::npos || header < 4) return 0;
        if (in[3] == 'B') {  // a BMP tells its own size
            if (in.size() < header + 7) return 0;
            const size_t size = le16(in, header + 3) | size_t(le16(in, header + 5)) << 16;
            return in.size() >= header + 1 + size ? header + 1 + size : 0;
        }
        // Other formats end where the next "\x02H" record begins; that record stays in the input
        // as a command of its own.
        const size_t end = in.find("\x02H\r\n", header + 1);
        return end == Bytes::npos ? 0 : end;
    }
    return lineLength(in);
}

// Expects a complete command as commandLength() measures it, because the offsets are not checked
// again here.
void GvrAProfile::handle(const std::string& raw, std::vector<Reply>& replies) {
    const LineState& s = m_state;
    if (startsWith(raw, "1Y11001")) {
        const uint32_t dots = le16(raw, 16), rows = le16(raw, 18);
        m_commands.push_back(raw.substr(0, 15));
        place(digits(raw, 11, 4), digits(raw, 7, 4), dots / 8, rows, raw.substr(kPictureHeader, size_t(dots / 8) * rows),
              false);
        return;
    }
    if (startsWith(raw, "\x02I")) {
        const size_t header = raw.find('\r');
        // A header of "\x02IABfoo" stores the file as "R:foo.BMP".
        const std::string name = std::string(raw[2] == 'A' ? "R:" : "") + raw.substr(4, header - 4) +
                                 (raw[3] == 'B' ? ".BMP" : ".PCX");
        m_state.files[name] = raw.substr(header + 1);
        m_commands.push_back(raw.substr(0, header));
        return;
    }
    const std::string c = endLine(raw);
    m_commands.push_back(c);
    if (c == "\x01H") {
        std::string bits(2, '\0');
        // The states are combined by OR: paper out and paused together give 0x44.
        bits[0] = static_cast<char>((s.paperOut ? 0x40 : 0) | (s.ribbonOut ? 0x20 : 0) | (s.busy ? 0x08 : 0) |
                                    (s.paused ? 0x04 : 0));
        bits[1] = static_cast<char>((s.headTooHot ? 0x20 : 0) | (s.headOpened ? 0x08 : 0) | (s.cutterError ? 0x04 : 0));
        replies.push_back(Reply::text(bits));
    } else if (c == "\x1dI\x99") {
        replies.push_back(Reply::text(s.texts.name + " (" + s.texts.firmware + ")\r\n"));
    } else if (c == "\x02v") {
        replies.push_back(Reply::text(s.texts.firmware + "\r\n"));
    } else if (c == "\x02WF" || c == "\x02WG") {
        // Pictures in "WG", everything else in "WF"; RAM files first.
        const bool pictures = c == "\x02WG";
        std::string ram = "MODULE: RAM\r\n", flash = "MODULE: FLASH\r\n";
        for (const auto& [name, bytes] : s.files) {
            const bool picture = name.find(".BMP") != std::string::npos || name.find(".PCX") != std::string::npos;
            if (picture != pictures) continue;
            // The prefix and the extension are cut off, so "R:foo.BMP" is listed as "foo" under
            // RAM.
            const std::string stem = name.substr(startsWith(name, "R:") ? 2 : 0);
            (startsWith(name, "R:") ? ram : flash) += stem.substr(0, stem.find('.')) + "\r\n";
        }
        replies.push_back(Reply::text(ram + "AVAILABLE BYTES IN MODULE: " + std::to_string(s.ramFree) + "\r\n" + flash +
                                      "AVAILABLE BYTES IN MODULE: " + std::to_string(s.flashFree) + "\r\n"));
    } else if (startsWith(c, "\x02Kw")) {
        m_label.width = std::atoi(c.c_str() + 3);
    } else if (startsWith(c, "\x02" "c")) {
        m_label.height = std::atoi(c.c_str() + 2);
    } else if (startsWith(c, "Q")) {
        m_label.sets = std::atoi(c.c_str() + 1);
    } else if (c == "E") {
        printLabel(m_label.sets, 1);
    } else if (startsWith(c, "\x02x") && c.size() > 4) {
        // The command does not say which format was stored, so both names are erased: "\x02xAGfoo"
        // removes "R:foo.BMP" and "R:foo.PCX".
        const std::string stem = (c[2] == 'A' ? "R:" : "") + c.substr(4);
        for (const char* ext : {".BMP", ".PCX"}) m_state.files.erase(stem + ext);
    } else if (!c.empty() && c[0] != 0x01 && c[0] != 0x02) {
        m_label.fields.push_back(c);
    }
}

}  // namespace bpeer
