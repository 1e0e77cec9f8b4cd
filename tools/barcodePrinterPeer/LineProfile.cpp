/*
 * Cuts what a printer receives into commands and keeps what they produce for later reading. take()
 * holds m_lock while it removes each whole command from input and passes it to the subclass's
 * handle(). place() and printLabel() take no lock themselves, because they are meant to run inside
 * handle(); m_lock is not recursive. The public readers take the lock and return copies.
 */
#include "tools/barcodePrinterPeer/LineProfile.h"

namespace bpeer {

size_t LineProfile::commandLength(const Bytes& input) const { return lineLength(input); }

std::vector<Reply> LineProfile::take(int, Bytes& input) {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Reply> replies;
    while (!input.empty()) {
        const size_t n = commandLength(input);
        // Zero means the command is still incomplete: its bytes stay in input for a later call,
        // when more has arrived.
        if (n == 0) break;
        const std::string command = input.substr(0, n);
        input.erase(0, n);
        handle(command, replies);
    }
    return replies;
}

std::string LineProfile::endLine(const std::string& command) const {
    std::string c = command;
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
    return c;
}

void LineProfile::place(int x, int y, uint32_t bytesPerRow, uint32_t rows, const std::string& raster, bool inkIsZero) {
    // The product is widened to size_t before multiplying; 2 bytes per row and 3 rows need exactly
    // 6 bytes.
    if (bytesPerRow == 0 || rows == 0 || raster.size() != size_t(bytesPerRow) * rows) {
        m_problems.push_back("unreadable picture at " + std::to_string(x) + "," + std::to_string(y));
        return;
    }
    Graphic g;
    g.bytesPerRow = bytesPerRow;
    g.rows = rows;
    g.bits.assign(raster.begin(), raster.end());
    // Stored pictures have 1 for ink, so 0xF0 from a 0-is-ink language becomes 0x0F.
    if (inkIsZero)
        for (auto& b : g.bits) b = static_cast<uint8_t>(~b);
    m_label.graphics.push_back({x, y, std::move(g)});
}

void LineProfile::printLabel(int sets, int copies) {
    m_label.sets = sets;
    m_label.copies = copies;
    m_labels.push_back(m_label);
    // The next label inherits only width and height; pictures, sets and copies start again from
    // their defaults.
    PrintedLabel next;
    next.width = m_label.width;
    next.height = m_label.height;
    m_label = next;
}

std::vector<std::string> LineProfile::fileNames(const std::vector<const char*>& kinds) const {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : m_state.files)
        for (const char* k : kinds)
            if (name.find(k) != std::string::npos) {
                out.push_back(name);
                // Stops at the first match, so a name that contains two of the kinds is listed
                // once.
                break;
            }
    return out;
}

std::vector<std::string> LineProfile::commands() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_commands;
}

std::vector<PrintedLabel> LineProfile::labels() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_labels;
}

std::map<std::string, std::string> LineProfile::files() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_state.files;
}

std::vector<std::string> LineProfile::problems() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_problems;
}

void LineProfile::clear() {
    std::lock_guard<std::mutex> g(m_lock);
    m_commands.clear();
    m_labels.clear();
    m_problems.clear();
    m_label = PrintedLabel{};
}

}  // namespace bpeer
