/*
 * Plays a printer that is driven by commands starting with "^" or "~". take() cuts the input into
 * whole commands with commandLength() and passes them to handle(), which stores downloads, builds
 * up the current label and adds replies. Graphics and files are kept by name until a label recalls
 * them, and "^PQ" closes the label and starts the next one. One mutex guards all of this state:
 * take() holds it while the private methods run, and they do not lock it themselves.
 * settingReply() keeps no state, so that the other printer profiles can use it too.
 */
#include "tools/barcodePrinterPeer/GvrZProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bpeer {
namespace {

// rfind with position 0 tests the start alone and does not search the rest of a long download.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "*" matches any run of characters, everything else itself (names are upper case).
bool glob(const char* pattern, const char* name) {
    // A used-up pattern matches just the end of the name, so a pattern without "*" must equal the
    // whole name.
    if (!*pattern) return !*name;
    // The star either matches nothing more or takes one character and tries again: "E:*.BMP" finds
    // "E:LOGO.BMP".
    if (*pattern == '*') return glob(pattern + 1, name) || (*name && glob(pattern, name + 1));
    // At the end of the name *name is 0 and differs from the pattern character, so the recursion
    // stops before it reads past the end.
    return *name == *pattern && glob(pattern + 1, name + 1);
}

// The n-th comma after from, or npos.
size_t nthComma(const std::string& s, size_t from, int n) {
    // Starts one before from so that a comma at from itself counts. The result is the comma's own
    // position, so callers add 1 to reach the value behind it.
    size_t at = from - 1;
    for (int i = 0; i < n; ++i) {
        at = s.find(',', at + 1);
        if (at == std::string::npos) return at;
    }
    return at;
}

// The bytes go through uint8_t so that values from 0x80 up are not sign-extended, and the top byte
// is widened to uint32_t before its shift to stay out of the sign bit of an int. The caller must
// make sure that four bytes are there.
uint32_t le32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
           uint32_t(static_cast<uint8_t>(s[at + 3])) << 24;
}

// A 1-bit BMP as the host makes it for the printer (a set bit is white) as a picture of ink.
bool graphicFromMonoBmp(const std::string& bmp, Graphic& out) {
    // 62 bytes are the two BMP headers (14 and 40) and a palette of two 4-byte colours, so the
    // header reads below stay inside the data.
    if (bmp.size() < 62 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const int32_t width = static_cast<int32_t>(le32(bmp, 18)), height = static_cast<int32_t>(le32(bmp, 22));
    const uint32_t offset = le32(bmp, 10);
    // A negative height, which marks a top-down BMP, is refused, as the row order below counts on
    // bottom-up storage. Byte 28 is the number of bits per pixel.
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000 || static_cast<uint8_t>(bmp[28]) != 1) return false;
    // BMP rows are padded to 4 bytes while the picture's rows are padded to 1: a width of 100
    // takes 16 bytes here and 13 in out.
    const uint32_t stride = ((uint32_t(width) + 31) / 32) * 4;
    // Added up in 64 bits, since the offset comes from the file and could make a 32-bit sum wrap
    // past this test.
    if (uint64_t(offset) + uint64_t(stride) * uint32_t(height) > bmp.size()) return false;
    out.bytesPerRow = (uint32_t(width) + 7) / 8;
    out.rows = uint32_t(height);
    out.bits.assign(size_t(out.bytesPerRow) * out.rows, 0);
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = offset + size_t(stride) * uint32_t(height - 1 - y);  // bottom-up
        for (int32_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 9 is bit 0x40 of byte 1. The padding bits
            // are not visited and so stay without ink.
            const bool white = static_cast<uint8_t>(bmp[row + x / 8]) & (0x80 >> (x % 8));
            if (!white) out.bits[size_t(y) * out.bytesPerRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return true;
}

}  // namespace

// A label without a size still gives a picture of 8 by 1 dots. The width is rounded up to whole
// bytes, so 812 dots become 102 bytes, or 816 dots.
Graphic PrintedLabel::render() const {
    Graphic page;
    page.bytesPerRow = static_cast<uint32_t>((width > 0 ? width : 8) + 7) / 8;
    page.rows = static_cast<uint32_t>(height > 0 ? height : 1);
    page.bits.assign(size_t(page.bytesPerRow) * page.rows, 0);
    for (const auto& p : graphics) {
        for (uint32_t y = 0; y < p.graphic.rows; ++y)
            for (uint32_t x = 0; x < p.graphic.bytesPerRow * 8; ++x) {
                // Signed positions let a graphic start left of or above the label; the dots that
                // fall outside are skipped.
                const long px = p.x + long(x), py = p.y + long(y);
                if (px < 0 || py < 0 || px >= long(page.bytesPerRow * 8) || py >= long(page.rows)) continue;
                // Ink is added with OR, so the white parts of a later graphic do not erase an
                // earlier one.
                if (p.graphic.ink(x, y)) page.bits[size_t(py) * page.bytesPerRow + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
            }
    }
    return page;
}

std::map<std::string, unsigned int> defaultSettingCells() {
    // The keys are the cell names as the host writes them, compared as text: "1C" and "0x1C" are
    // two different cells.
    return {{"0x0f", 127}, {"12", 15}, {"1C", 2}, {"0x18", 8}, {"0x2B", 0},  {"0x1C", 0}, {"0x1B", 800},
            {"0x1E", 1200}, {"0x01", 0}, {"0x0C", 0}, {"0x0D", 0}, {"0x48", 0}};
}

std::optional<std::string> settingReply(const std::map<std::string, unsigned int>& cells, const PrinterTexts& texts,
                                        const std::string& command) {
    if (startsWith(command, "~WN00@eep,r,")) {
        // The prefix is 12 characters long and the cell name runs to the next comma: "0x0f" with
        // the value 127 is answered with "0000007F". An unknown cell reads as zero, and no line
        // end follows, unlike in the text answers.
        const std::string cell = command.substr(12, command.find(',', 12) - 12);
        auto it = cells.find(cell);
        char text[16];
        std::snprintf(text, sizeof text, "%08X", it == cells.end() ? 0u : it->second);
        return std::string(text);
    }
    if (command == "~WN00@ini,r,PrinterName~") return texts.name + "\r\n";
    if (command == "~WN00@ini,r,Serial0~") return texts.serial + "\r\n";
    if (command == "~WN01@version~") return texts.firmware + "\r\n";
    // An empty result tells the caller to go on looking for another meaning of the command.
    return std::nullopt;
}

GvrZProfile::GvrZProfile() { m_state.cells = defaultSettingCells(); }

// The input must start with "^" or "~", which take() sees to. A result of 0 leaves the bytes
// waiting for more.
size_t GvrZProfile::commandLength(const Bytes& in) const {
    if (startsWith(in, "~DGR:")) {
        // The third comma ends the header; the total size stands behind the first comma and the
        // bytes per row behind the second.
        const size_t header = nthComma(in, 5, 3);
        if (header == std::string::npos) return 0;
        const size_t dataAt = header + 1;
        const size_t total = std::strtoul(in.c_str() + nthComma(in, 5, 1) + 1, nullptr, 10);
        // Raw graphic bytes are followed at once by the placement that recalls them.
        if (in.size() >= dataAt + total + 4 && in.compare(dataAt + total, 4, "^XGR") == 0) return dataAt + total;
        // Otherwise the data is taken as compressed hex, which ends at the next command character.
        const size_t end = in.find_first_of("^~", dataAt);
        if (end == std::string::npos) return 0;
        const uint32_t bpr = static_cast<uint32_t>(std::strtoul(in.c_str() + nthComma(in, 5, 2) + 1, nullptr, 10));
        // A raw byte may happen to be "^" or "~". If the part before it does not decode and the
        // raw size is not there yet, the command waits; once enough bytes are there it is cut here
        // and left for handle() to judge.
        if (!decodeCompressedHex(in.substr(dataAt, end - dataAt), static_cast<uint32_t>(total), bpr) &&
            in.size() < dataAt + total + 4)
            return 0;  // raw bytes still coming
        return end;
    }
    if (startsWith(in, "~DY")) {
        // The size stands behind the third comma and the data behind the fifth. Counting the bytes
        // keeps "^" and "~" inside a file from ending it.
        const size_t header = nthComma(in, 3, 5);
        if (header == std::string::npos) return 0;
        const size_t size = std::strtoul(in.c_str() + nthComma(in, 3, 3) + 1, nullptr, 10);
        return in.size() >= header + 1 + size ? header + 1 + size : 0;
    }
    if (startsWith(in, "^FD")) {
        // Field data runs up to "^FS", so a "~" in the text does not split it; "^FS" itself stays
        // in the input as the next command.
        const size_t end = in.find("^FS");
        return end == std::string::npos ? 0 : end;
    }
    if (startsWith(in, "~WN")) {
        const size_t end = in.find('~', 1);
        if (end == std::string::npos) return 0;
        // Takes the CR LF along when it is already there. If it comes later, take() drops it as
        // bytes ahead of the next command.
        return in.compare(end + 1, 2, "\r\n") == 0 ? end + 3 : end + 1;
    }
    // Nothing marks the end of these commands, so the last one in the input counts as complete and
    // a query such as "~HS" is answered without waiting for another.
    const size_t next = in.find_first_of("^~", 1);
    return next == std::string::npos ? in.size() : next;
}

std::vector<Reply> GvrZProfile::take(int, Bytes& input) {
    // Held for the whole loop. The mutex is not recursive, so handle() must not call the public
    // getters, which lock it again.
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Reply> replies;
    for (;;) {
        const size_t start = input.find_first_of("^~");
        if (start == std::string::npos) {
            input.clear();
            break;
        }
        // Drops what stands ahead of the command, such as line ends between commands.
        input.erase(0, start);
        const size_t n = commandLength(input);
        // The unfinished command stays in input, and the next call goes on with it once more bytes
        // have been added.
        if (n == 0) break;
        std::string command = input.substr(0, n);
        input.erase(0, n);
        handle(command, replies);
    }
    return replies;
}

std::string GvrZProfile::listing(const std::string& pattern) const {
    std::string out = "\x02\r\n- DIR " + pattern + "\r\n";
    auto add = [&](const std::string& name, size_t size) {
        if (glob(pattern.c_str(), name.c_str())) out += "* " + name + " " + std::to_string(size) + "\r\n";
    };
    for (const auto& [name, bytes] : m_state.files) add(name, bytes.size());
    // Graphics are listed with the size of their rebuilt bits, not the size in which they were
    // sent.
    for (const auto& [name, g] : m_graphics) add(name, g.bits.size());
    out += "- " + std::to_string(m_state.ramFree) + " bytes free R:RAM\r\n";
    out += "- " + std::to_string(m_state.flashFree) + " bytes free E:ONBOARD FLASH\r\n\x03\r\n";
    return out;
}

void GvrZProfile::handle(const std::string& raw, std::vector<Reply>& replies) {
    std::string command = raw;
    // Downloads keep their tail, because their last data bytes may well be CR or LF.
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r') && !startsWith(command, "~D"))
        command.pop_back();
    m_commands.push_back(command);
    const State& s = m_state;
    // Sends an answer together with the reports held back for it. With three held, Ahead puts all
    // three first, Around puts one first and two behind, and the other places put all three
    // behind.
    auto answer = [&](const std::string& text) {
        using Place = State::ReportPlace;
        const size_t held = m_heldReports.size();
        size_t ahead = 0;  // the held reports sent ahead of the answer
        if (s.reportsAt == Place::AheadOfNextAnswer || s.reportsAt == Place::SplitAheadOfNextAnswer) ahead = held;
        if (s.reportsAt == Place::AroundNextAnswer) ahead = std::min<size_t>(held, 1);
        for (size_t i = 0; i < ahead; ++i) {
            const std::string& report = m_heldReports[i];
            if (s.reportsAt == Place::SplitAheadOfNextAnswer && i + 1 == ahead) {
                // Only the last report ahead is split: its 19 bytes go out as 9 and 10, the second
                // piece with the pause.
                const size_t half = report.size() / 2;
                replies.push_back(Reply::text(report.substr(0, half)));
                replies.push_back(Reply::text(report.substr(half), State::kSplitPauseMs));
            } else {
                replies.push_back(Reply::text(report));
            }
        }
        // Garbage replaces the answer alone; the held reports still go out as they are.
        replies.push_back(Reply::text(s.malformed ? "#?!%&" : text));
        for (size_t i = ahead; i < held; ++i) replies.push_back(Reply::text(m_heldReports[i]));
        m_heldReports.clear();
    };

    if (startsWith(command, "~DGR:")) {
        const size_t c1 = nthComma(command, 5, 1), c2 = nthComma(command, 5, 2), c3 = nthComma(command, 5, 3);
        // The name keeps its drive, as in "R:PRNBUF0.GRF", because "^XG" looks it up in that form.
        const std::string name = command.substr(3, c1 - 3);
        const uint32_t total = static_cast<uint32_t>(std::strtoul(command.c_str() + c1 + 1, nullptr, 10));
        const uint32_t bpr = static_cast<uint32_t>(std::strtoul(command.c_str() + c2 + 1, nullptr, 10));
        const std::string data = command.substr(c3 + 1);
        Graphic g;
        // Data of exactly the announced size in whole rows is taken as raw bits; anything else
        // must decode as compressed hex. The test for bpr also keeps the remainder from dividing
        // by zero.
        if (data.size() == total && bpr > 0 && total % bpr == 0) {
            g.bytesPerRow = bpr;
            g.rows = total / bpr;
            g.bits.assign(data.begin(), data.end());
        } else if (auto decoded = decodeCompressedHex(data, total, bpr)) {
            g = *decoded;
        } else {
            m_problems.push_back("unreadable graphic " + name);
            return;
        }
        m_graphics[name] = std::move(g);
    } else if (startsWith(command, "~DY")) {
        const size_t c1 = nthComma(command, 3, 1), c2 = nthComma(command, 3, 2), c5 = nthComma(command, 3, 5);
        const std::string stem = command.substr(3, c1 - 3);
        const char kind = command[c2 + 1];
        const std::string extension = kind == 'B' ? ".BMP" : kind == 'T' ? ".TTF" : ".BIN";
        // The drive stays part of the key here, so "E:LOGO" of kind B is stored as "E:LOGO.BMP",
        // the name that "^IM" and "^HF" ask for.
        m_state.files[stem + extension] = command.substr(c5 + 1);
        m_commands.back() = command.substr(0, c5 + 1);  // the header only
    } else if (startsWith(command, "^PW")) {
        m_label.width = std::atoi(command.c_str() + 3);
    } else if (startsWith(command, "^LL")) {
        m_label.height = std::atoi(command.c_str() + 3);
    } else if (startsWith(command, "^FO")) {
        // The origin stays in force for later graphics, even on the next label, until another
        // "^FO" changes it.
        std::sscanf(command.c_str() + 3, "%d,%d", &m_originX, &m_originY);
    } else if (startsWith(command, "^XG")) {
        // The name ends at the first comma. The label gets its own copy of the graphic, so
        // deleting or replacing the stored one later does not change it.
        const std::string name = command.substr(3, command.find(',') - 3);
        auto it = m_graphics.find(name);
        if (it == m_graphics.end())
            m_problems.push_back("no graphic " + name);
        else
            m_label.graphics.push_back({m_originX, m_originY, it->second});
    } else if (startsWith(command, "^IM")) {
        const std::string name = command.substr(3);
        Graphic g;
        auto it = m_state.files.find(name);
        if (it != m_state.files.end() && graphicFromMonoBmp(it->second, g))
            m_label.graphics.push_back({m_originX, m_originY, g});
        else
            m_problems.push_back("no stored image " + name);
    } else if (startsWith(command, "^ID")) {
        const std::string pattern = command.substr(3);
        // erase() returns the next entry, which keeps the loop valid while entries go away. One
        // "^ID" clears matches from both the graphics and the files.
        for (auto it = m_graphics.begin(); it != m_graphics.end();)
            it = glob(pattern.c_str(), it->first.c_str()) ? m_graphics.erase(it) : std::next(it);
        for (auto it = m_state.files.begin(); it != m_state.files.end();)
            it = glob(pattern.c_str(), it->first.c_str()) ? m_state.files.erase(it) : std::next(it);
    } else if (startsWith(command, "^PQ")) {
        // "^PQ2,,3" means 2 sets of 3 copies, 6 labels in all; without copies the count is 1 for
        // each set. m_labels gets one entry per "^PQ", however many are made.
        std::sscanf(command.c_str() + 3, "%d,,%d", &m_label.sets, &m_label.copies);
        m_labels.push_back(m_label);
        const int made = m_label.sets * (m_label.copies > 0 ? m_label.copies : 1);
        m_state.printed += made;
        if (m_state.counting) {
            char report[32];
            // The total has already grown, so the first 6 labels report 00000005 and 06. The
            // remainder keeps the second number to two digits.
            std::snprintf(report, sizeof report, "\x02%08d,%02d,0300 \x03", m_state.printed - 1, made % 100);
            if (s.reportsAt == State::ReportPlace::OnItsOwn)
                replies.push_back(Reply::text(report, 20));
            else
                m_heldReports.push_back(report);
        }
        // The size carries over to the next label, while content and counts start empty.
        PrintedLabel next;
        next.width = m_label.width;
        next.height = m_label.height;
        m_label = next;
    } else if (startsWith(command, "^HW")) {
        answer(listing(command.substr(3)));
    } else if (startsWith(command, "^HF")) {
        auto it = m_state.files.find(command.substr(3));
        answer(it != m_state.files.end() ? it->second : std::string("^XA^XZ"));
    } else if (command == "~HS") {
        char text[2048];
        // Each of the three lines stands between STX and ETX; the order of the values in l1 and l2
        // is the order in which they are sent.
        std::snprintf(text, sizeof text,
                      "\x02%03d,%d,%d,%04d,%03d,%d,%d,%d,%03d,%d,%d,%d\x03\r\n"
                      "\x02%03d,%d,%d,%d,%d,%d,%d,%d,%08d,%d,%d\x03\r\n\x02%s\x03\r\n",
                      s.l1[0], s.l1[1], s.l1[2], s.l1[3], s.l1[4], s.l1[5], s.l1[6], s.l1[7], s.l1[8], s.l1[9],
                      s.l1[10], s.l1[11], s.l2[0], s.l2[1], s.l2[2], s.l2[3], s.l2[4], s.l2[5], s.l2[6], s.l2[7],
                      s.l2[8], s.l2[9], s.l2[10], s.l3.c_str());
        answer(text);
    } else if (command == "~HQES") {
        // A silent question does not call answer(), so held reports go on waiting as well.
        if (m_state.hqesSilences > 0)
            --m_state.hqesSilences;
        else
            answer(s.hqes);
    } else if (auto setting = settingReply(s.cells, {s.name, s.firmware, s.serial}, command)) {
        answer(*setting);
    } else if (command == "~wn25@printpcs,r") {
        answer("PrintPcsNum=" + std::to_string(s.printed) + "\r\n");
    } else if (command == "~wn25@printpcs,s,a") {
        // Switches the reports alone; labels are counted in printed either way.
        m_state.counting = true;
    } else if (command == "~wn25@printpcs,t") {
        m_state.counting = false;
    } else if (command == "~HL") {
        answer(s.rfidLog);
    } else if (!startsWith(command, "^XA") && !startsWith(command, "^XZ") && !startsWith(command, "^FS")) {
        // Other commands, unknown ones included, are kept as fields and not noted as problems.
        m_label.fields.push_back(command);
    }
}

std::vector<std::string> GvrZProfile::commands() const {
    // The getters lock and return copies, so a test can read them while take() runs on another
    // thread. A caller that still holds lock() would block itself here.
    std::lock_guard<std::mutex> g(m_lock);
    return m_commands;
}

std::vector<PrintedLabel> GvrZProfile::labels() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_labels;
}

std::map<std::string, Graphic> GvrZProfile::graphics() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_graphics;
}

std::map<std::string, std::string> GvrZProfile::files() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_state.files;
}

std::vector<std::string> GvrZProfile::problems() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_problems;
}

void GvrZProfile::clear() {
    // Forgets the logs and the label in progress, but keeps the printer state, the stored
    // graphics, the held reports and the origin.
    std::lock_guard<std::mutex> g(m_lock);
    m_commands.clear();
    m_labels.clear();
    m_problems.clear();
    m_label = PrintedLabel{};
}

}  // namespace bpeer
