#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/barcodePrinterPeer/BarcodePrinterPeer.h"
#include "tools/barcodePrinterPeer/GraphicDecoder.h"

namespace bpeer {

// A printed label as the printer rebuilt it: its size and the graphics placed on it.
struct PrintedLabel {
    struct Placement {
        int x = 0, y = 0;
        Graphic graphic;
    };
    int width = 0;   // ^PW
    int height = 0;  // ^LL
    int sets = 0, copies = 0;
    std::vector<Placement> graphics;
    std::vector<std::string> fields;  // every other field command of the label, as sent
    // The label as one 1-bit picture (graphics drawn where they were placed).
    Graphic render() const;
};

// The setting cells of a 203-dpi printer: 5 ips, darkness 15, gap media, tear-off.
std::map<std::string, unsigned int> defaultSettingCells();
// The printer's texts, asked for by name in the GvrZ way.
struct PrinterTexts {
    std::string name = "KRW-D816", firmware = "V2.31.7", serial = "D816A0012345";
};
// The answer to a GvrZ text or setting-cell query ("~WN..." without its line end), or nothing
// for another command. GvrC, GvrE and GvrT printers answer these the same way.
std::optional<std::string> settingReply(const std::map<std::string, unsigned int>& cells, const PrinterTexts& texts,
                                        const std::string& command);

// A GvrZ printer: answers the host status ("~HS", "~HQES"), setting cells ("~WN00@eep,r,..."),
// texts (name, firmware, serial), file listings ("^HW") and stored formats ("^HF"), label and
// RFID counters, and keeps what it is sent: every command, downloaded files ("~DY"), graphics
// ("~DGR", compressed or raw) and the labels it printed with their graphics placed.
class GvrZProfile : public PeerProfile {
public:
    GvrZProfile();
    std::vector<Reply> take(int endpoint, Bytes& input) override;

    // The printer's state; change it under lock() before the host asks.
    struct State {
        int l1[12] = {30, 0, 0, 1245, 0, 0, 0, 0, 0, 0, 0, 0};  // host status, line 1
        int l2[11] = {0, 0, 0, 0, 0, 2, 4, 0, 0, 0, 0};         // host status, line 2
        std::string l3 = "1234,0";                              // host status, line 3
        std::string hqes = std::string(1, '\0');                // the extended status reply
        int hqesSilences = 0;                                   // "~HQES" questions left unanswered
        std::map<std::string, unsigned int> cells;              // "0x0f" -> value of "~WN00@eep,r,0x0f,..."
        std::string name = "KRW-D816", firmware = "V2.31.7", serial = "D816A0012345";
        std::map<std::string, std::string> files;  // "E:LOGO.BMP" -> bytes
        unsigned int ramFree = 1536000, flashFree = 6291456;
        int printed = 0;        // labels printed (for "PrintPcsNum=")
        bool counting = false;  // "~wn25@printpcs,s,a": a report after every printed label
        // Where a counting printer puts a label's report: on its own just after the label
        // (between answers), or held for its next answer and sent just ahead of it, right behind
        // it, or the first held one ahead and the others behind (Around), in the same burst; or
        // ahead of it with the last held one sent in two pieces kSplitPauseMs apart, so that a
        // read of the host may end inside that report (SplitAhead).
        enum class ReportPlace { OnItsOwn, AheadOfNextAnswer, BehindNextAnswer, AroundNextAnswer, SplitAheadOfNextAnswer };
        static constexpr uint32_t kSplitPauseMs = 600;
        ReportPlace reportsAt = ReportPlace::OnItsOwn;
        std::string rfidLog = "RFID OK\r\n";
        bool malformed = false;  // answer every query with garbage
    };
    State& state() { return m_state; }
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_lock); }

    std::vector<std::string> commands() const;
    std::vector<PrintedLabel> labels() const;
    std::map<std::string, Graphic> graphics() const;  // "R:PRNBUF0.GRF" -> rebuilt picture
    std::map<std::string, std::string> files() const;
    std::vector<std::string> problems() const;       // data the printer could not read
    void clear();

private:
    // One complete command at the start of input: its length, or 0 when more bytes must come.
    size_t commandLength(const Bytes& input) const;
    void handle(const std::string& command, std::vector<Reply>& replies);
    std::string listing(const std::string& pattern) const;

    mutable std::mutex m_lock;
    State m_state;
    std::vector<std::string> m_commands;
    std::vector<PrintedLabel> m_labels;
    std::map<std::string, Graphic> m_graphics;
    std::vector<std::string> m_problems;
    PrintedLabel m_label;
    int m_originX = 0, m_originY = 0;
    std::vector<std::string> m_heldReports;  // reports waiting for the next answer
};

}  // namespace bpeer
