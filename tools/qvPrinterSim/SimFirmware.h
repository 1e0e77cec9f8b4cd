#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/qvPrinterSim/SimFrame.h"
#include "tools/qvPrinterSim/SimPage.h"
#include "tools/qvPrinterSim/SimProfile.h"
#include "tools/qvPrinterSim/SimUpdate.h"

namespace qvsim {

class SimDialect;

// The protocol side of a simulated printer, without any I/O: it takes the frames of the host one
// at a time, keeps the page being printed, and says what the printer answers. The generic
// printer is the first generation's: one answer per request; row frames are answered only when
// they finish a 200-row window. A family with its own protocol (SimDialect, chosen from the
// profile) answers first and may send frames unasked as time passes.
class SimFirmware {
public:
    struct Reply {
        Bytes answer;   // the normal answer frame
        Bytes refusal;  // the same answer with status 0, or empty where a refusal means nothing
        Bytes followUp{};  // sent unasked a little after the answer (the first message of an update)
    };

    explicit SimFirmware(SimProfile profile);
    ~SimFirmware();
    SimFirmware(SimFirmware&&) noexcept;

    // The reply to a frame, or nothing for a frame that gets no answer.
    std::optional<Reply> handle(const SimFrame& frame);
    // Frames the printer sends unasked at nowMs (its dialect's page counters and reports).
    void tick(uint64_t nowMs, std::vector<Bytes>& out);
    // The generic printer's own answer, whatever the dialect says (for dialects that add to it).
    std::optional<Reply> handleGeneric(const SimFrame& frame);

    SimProfile& profile() { return m_profile; }
    const SimProfile& profile() const { return m_profile; }
    const std::vector<SimPage>& pages() const { return m_pages; }
    void addPage(SimPage page) { m_pages.push_back(std::move(page)); }
    // What the host did wrong while sending pages (rows outside the page, wrong dot counts,
    // runs across a 200-row window, ...), one text each.
    const std::vector<std::string>& problems() const { return m_problems; }
    void clear();
    const SimUpdate& update() const { return m_update; }
    // The check of the host's block frames while an update runs: 4 (CRC-32), 1 (XOR) or 0.
    int blockCheckBytes() const;
    // The host did not take the announcement (a fault replaced the answer).
    void abandonUpdate() { m_update.abandon(); }

    static constexpr int kWindowRows = 200;

    // --- pieces the dialects build their answers from ---
    static Reply acknowledge(uint8_t command);
    // The same where the protocol leaves the answer's code open: the code the profile's
    // answer-code option gives (openAnswerCode), today's being today.
    Reply acknowledgeOpen(uint8_t command, uint8_t today) const;
    // The no-support frame to the command, its data byte as the profile's option says
    // (noSupportByte).
    Reply noSupport(uint8_t command) const { return noSupport(m_profile, command); }
    static Reply noSupport(const SimProfile& p, uint8_t command);
    // The 200-row pause answer for the window whose last row is lastRow.
    static Reply pause(int lastRow);
    static constexpr uint8_t kPauseAnswer = 0xD3;
    // The pause answer that asks for the rows again from row (D3 [row, 02]).
    static Bytes resendAnswer(int row);
    // Drops the rows of the open page from row on: the host sends them again.
    void forgetRowsFrom(int row);
    void problem(std::string text);
    // A page end with no page open, as a problem; the host asking again for the page end right
    // before it (SimFrame::askedAgain) is none.
    void strayPageEnd();
    // Starts a page (a page start inside a page drops the unfinished one, as a problem, unless
    // the host asks again for the page start right before it: SimFrame::askedAgain).
    void beginPage();
    // The page height the host announced (rows), and whether a page is open.
    void setPageHeight(int rows);
    int pageHeight() const { return m_height; }
    // The page width the host announced (dots): the rebuilt page is that wide even when blank.
    void setPageWidth(int dots) { m_bytesPerRow = (dots + 7) / 8; }
    bool inPage() const { return m_inPage; }
    // Keeps rows [row, row + count) of the open page (bytes null: blank rows), noting host
    // mistakes; false when nothing could be kept (count below 1).
    bool storeRows(const char* what, int row, int count, const Bytes* bytes);
    // Closes the open page and gives it, rebuilt from its rows (missing rows noted); nothing
    // when no page is open.
    std::optional<SimPage> closePage();
    // Keeps rows as storeRows does and answers with the 200-row word when they end a window.
    std::optional<Reply> putRows(const char* what, int row, int count, const Bytes* bytes);
    // Starts an update for the program of the frame's command (2 version bytes): the answer
    // command + 1 with status 1, then the update's first message unasked.
    std::optional<Reply> startUpdate(const SimFrame& f);

private:
    using Handler = std::optional<Reply> (SimFirmware::*)(const SimFrame&);
    static const std::map<uint8_t, Handler>& handlers();

    // The generic printer's answer with an open code: today the next code.
    Reply ackOpen(uint8_t command) const { return acknowledgeOpen(command, static_cast<uint8_t>(command + 1)); }
    std::optional<Reply> connect(const SimFrame& f);
    std::optional<Reply> basicInfo(const SimFrame& f);
    std::optional<Reply> statusQuery(const SimFrame& f);
    std::optional<Reply> printStart(const SimFrame& f);
    std::optional<Reply> pageStart(const SimFrame& f);
    std::optional<Reply> pageSize(const SimFrame& f);
    std::optional<Reply> blankRows(const SimFrame& f);
    std::optional<Reply> bitmapRow(const SimFrame& f);
    std::optional<Reply> pauseQuestion(const SimFrame& f);
    std::optional<Reply> pageEnd(const SimFrame& f);
    std::optional<Reply> printEnd(const SimFrame& f);
    std::optional<Reply> setting(const SimFrame& f);
    std::optional<Reply> reset(const SimFrame& f);
    std::optional<Reply> updateStart(const SimFrame& f);
    std::optional<Reply> updateCrc(const SimFrame& f);
    std::optional<Reply> updateBlock(const SimFrame& f);
    std::optional<Reply> updateEnd(const SimFrame& f);
    std::optional<Reply> updateFinish(const SimFrame& f);


    SimProfile m_profile;
    std::unique_ptr<SimDialect> m_dialect;
    bool m_inPage = false;
    int m_height = 0;
    int m_bytesPerRow = 0;
    std::vector<std::optional<Bytes>> m_rows;  // a row not sent yet is empty
    std::vector<SimPage> m_pages;
    std::vector<std::string> m_problems;
    SimUpdate m_update;
    // The frame being handled asks again for the one before it.
    bool m_repeat = false;
};

}  // namespace qvsim
