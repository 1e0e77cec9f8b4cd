#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/barcodePrinterPeer/GvrZProfile.h"

namespace bpeer {

// What a printer of the GvrA, GvrC, GvrE or GvrT language is and holds; each profile answers
// from it in its own shapes.
struct LineState {
    bool paperOut = false, ribbonOut = false, headOpened = false, paused = false, busy = false, headTooHot = false,
         cutterError = false, bufferFull = false;
    PrinterTexts texts;
    std::map<std::string, unsigned int> cells = defaultSettingCells();  // the GvrZ setting cells
    std::map<std::string, std::string> files;  // "LOGO.PCX" -> bytes; RAM files start with "R:"
    unsigned int ramFree = 1536000, flashFree = 6291456;  // bytes
};

// A printer of a line language: it cuts what arrives into commands (lines ended by CR LF, and
// the binary forms of its language), keeps every command, every downloaded file, the pictures
// it rebuilt (1 bit of ink, whatever the language's polarity) and the labels it printed, and
// answers its queries from the state. Subclasses say where a command ends and what it does.
class LineProfile : public PeerProfile {
public:
    std::vector<Reply> take(int endpoint, Bytes& input) override;

    LineState& state() { return m_state; }
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_lock); }

    std::vector<std::string> commands() const;
    std::vector<PrintedLabel> labels() const;
    std::map<std::string, std::string> files() const;
    std::vector<std::string> problems() const;  // data the printer could not read
    void clear();

protected:
    // The length of the complete command at the start of input, or 0 when more must come.
    virtual size_t commandLength(const Bytes& input) const;
    // Does what command says, under the lock; answers go into replies.
    virtual void handle(const std::string& command, std::vector<Reply>& replies) = 0;

    // A picture placed on the label being built; inkIsZero for the languages that print 0 bits.
    void place(int x, int y, uint32_t bytesPerRow, uint32_t rows, const std::string& raster, bool inkIsZero);
    // The label being built goes to the printed labels.
    void printLabel(int sets, int copies);
    // Names of the stored files whose name contains one of the texts.
    std::vector<std::string> fileNames(const std::vector<const char*>& kinds) const;
    std::string endLine(const std::string& command) const;

    mutable std::mutex m_lock;
    LineState m_state;
    std::vector<std::string> m_commands;
    std::vector<PrintedLabel> m_labels;
    std::vector<std::string> m_problems;
    PrintedLabel m_label;
};

// Length of the line at the start of input, CR LF included, or 0.
inline size_t lineLength(const Bytes& input) {
    const size_t end = input.find("\r\n");
    return end == Bytes::npos ? 0 : end + 2;
}
inline bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// The position after the n-th comma from from, or npos.
inline size_t afterCommas(const Bytes& input, size_t from, int n) {
    size_t at = from;
    for (int i = 0; i < n; ++i) {
        at = input.find(',', at);
        if (at == Bytes::npos) return at;
        ++at;
    }
    return at;
}

// GvrA: STX/SOH records; pictures "1Y11001" with a 20-byte header; module downloads (STX "I").
class GvrAProfile : public LineProfile {
protected:
    size_t commandLength(const Bytes& input) const override;
    void handle(const std::string& command, std::vector<Reply>& replies) override;
};

// GvrC: lines; pictures "EG" in hexadecimal; downloads "! CISDF" with their check value.
class GvrCProfile : public LineProfile {
protected:
    size_t commandLength(const Bytes& input) const override;
    void handle(const std::string& command, std::vector<Reply>& replies) override;
};

// GvrE: lines; pictures "GW" (0 is ink); downloads "GM".
class GvrEProfile : public LineProfile {
protected:
    size_t commandLength(const Bytes& input) const override;
    void handle(const std::string& command, std::vector<Reply>& replies) override;
};

// GvrT: lines; pictures "BITMAP" (0 is ink, no line end); downloads "~DY".
class GvrTProfile : public LineProfile {
protected:
    size_t commandLength(const Bytes& input) const override;
    void handle(const std::string& command, std::vector<Reply>& replies) override;
};

}  // namespace bpeer
