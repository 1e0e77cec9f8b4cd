/*
 * Plays the generic printer: a frame goes to the dialect first, if the profile has one, and
 * otherwise through a table from command byte to handler. The page handlers share one open page:
 * beginPage empties it, setPageHeight and storeRows fill m_rows, and closePage rebuilds the image
 * and hands it over. Host mistakes are mostly noted as problems while the work goes on, so one bad
 * frame does not hide the later ones. A reply carries both the normal and the refused frame, which
 * leaves the choice between them to the caller.
 */
#include "tools/qvPrinterSim/SimFirmware.h"

#include "tools/qvPrinterSim/SimAnswerCodes.h"
#include "tools/qvPrinterSim/SimDialect.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace qvsim {
namespace {

constexpr uint8_t kNoSupport = 0x00;
constexpr uint8_t kStatusAnswer = 0xDD;
constexpr uint8_t kRfidAnswer = 0xDE;
constexpr size_t kStatusDataBytes = 10;  // the host reads the cover state and power at data bytes 8 and 9
// Row numbers come as 16 bits, but a run of up to 255 rows can end past them; storeRows keeps no
// run that ends beyond this.
constexpr int kMaxPageRows = 65535;

// Reads two bytes without a bounds check, so the handlers test the data length first.
int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

// The basic-information answers by info type (the answer's command is 0x40 + type).
using InfoReader = std::function<Bytes(const SimProfile&)>;
const std::map<uint8_t, InfoReader>& infoTable() {
    static const std::map<uint8_t, InfoReader> t = {
        {1, [](const SimProfile& p) { return Bytes{p.density}; }},
        {2, [](const SimProfile& p) { return Bytes{p.speed}; }},
        {3, [](const SimProfile& p) { return Bytes{p.labelType}; }},
        {6, [](const SimProfile& p) { return Bytes{p.language}; }},
        {7, [](const SimProfile& p) { return Bytes{p.autoOff}; }},
        {8, [](const SimProfile& p) { return p.subType ? Bytes{p.deviceType, *p.subType} : Bytes{p.deviceType}; }},
        {9, [](const SimProfile& p) { return Bytes{p.firmware[0], p.firmware[1]}; }},
        {10, [](const SimProfile& p) { return Bytes{p.power}; }},
        {11, [](const SimProfile& p) {
             size_t n = p.firmware[0] >= 5 ? 5 : 4;  // the serial number grew a byte with firmware 5
             // The min keeps a profile with a shorter serial number from being read past its end.
             return Bytes(p.serial.begin(), p.serial.begin() + std::min(n, p.serial.size()));
         }},
        {12, [](const SimProfile& p) { return Bytes{p.hardware[0], p.hardware[1]}; }},
        {13, [](const SimProfile& p) { return p.mac; }},
        {14, [](const SimProfile& p) { return Bytes{p.printMode}; }},
    };
    return t;
}

// Set bits of row bytes 0-23, 24-47 and 48 onwards, packed as the host packs them.
uint32_t packedDotCounts(const Bytes& row) {
    uint32_t c[3] = {0, 0, 0};
    // Each full group of 24 bytes counts at most 192 dots and fits its byte. A row of 50 bytes
    // 0xFF gives 192, 192 and 16, packed as 0xC0C010. A last group of more than 255 dots carries
    // into the middle byte.
    for (size_t i = 0; i < row.size(); ++i) c[i < 24 ? 0 : i < 48 ? 1 : 2] += std::popcount(row[i]);
    return (c[0] * 65536 + c[1] * 256 + c[2]) & 0xFFFFFF;
}

}  // namespace

// The dialect is chosen from m_profile, as the parameter has been moved from by then; m_profile
// must therefore stay declared before m_dialect.
SimFirmware::SimFirmware(SimProfile profile) : m_profile(std::move(profile)), m_dialect(makeDialect(m_profile)) {}

// The destructor and the move are defined here because the header only forward-declares
// SimDialect, and unique_ptr needs the whole type to delete it.
SimFirmware::~SimFirmware() = default;
SimFirmware::SimFirmware(SimFirmware&&) noexcept = default;

const std::map<uint8_t, SimFirmware::Handler>& SimFirmware::handlers() {
    static const std::map<uint8_t, Handler> t = {
        {0xC1, &SimFirmware::connect},     {0x40, &SimFirmware::basicInfo},     {0xDC, &SimFirmware::statusQuery},
        {0x01, &SimFirmware::printStart},  {0x03, &SimFirmware::pageStart},     {0x13, &SimFirmware::pageSize},
        {0x84, &SimFirmware::blankRows},   {0x85, &SimFirmware::bitmapRow},     {0x86, &SimFirmware::pauseQuestion},
        {0xE3, &SimFirmware::pageEnd},     {0xF3, &SimFirmware::printEnd},
        // settings (SimFirmwareSettings.cpp)
        {0x21, &SimFirmware::setting},     {0x22, &SimFirmware::setting},       {0x23, &SimFirmware::setting},
        {0x26, &SimFirmware::setting},     {0x27, &SimFirmware::setting},       {0x8E, &SimFirmware::setting},
        {0x28, &SimFirmware::reset},
        // firmware update (SimFirmwareSettings.cpp)
        {0xF5, &SimFirmware::updateStart}, {0x91, &SimFirmware::updateCrc},     {0x9B, &SimFirmware::updateBlock},
        {0x9C, &SimFirmware::updateEnd},   {0x92, &SimFirmware::updateFinish},
    };
    return t;
}

std::optional<SimFirmware::Reply> SimFirmware::handle(const SimFrame& f) {
    // Set before any handler runs, since beginPage and strayPageEnd read it to tell a repeated
    // request from a host mistake.
    m_repeat = f.askedAgain;
    // A command frame in the middle of an update: the host has given it up.
    if (!f.block && m_update.check() != SimUpdate::Check::None && f.command != 0xF5) m_update.abandon();
    if (m_dialect) {
        // A handled answer without a reply is silence on purpose and must not fall through to the
        // generic printer.
        SimDialect::Answer a = m_dialect->handle(*this, f);
        if (a.handled) return a.reply;
    }
    return handleGeneric(f);
}

// Goes straight to the table and never back to the dialect, so a dialect can call it from its own
// handle without recursion.
std::optional<SimFirmware::Reply> SimFirmware::handleGeneric(const SimFrame& f) {
    auto it = handlers().find(f.command);
    if (it == handlers().end()) return noSupport(f.command);
    return (this->*(it->second))(f);
}

void SimFirmware::tick(uint64_t nowMs, std::vector<Bytes>& out) {
    if (m_dialect) m_dialect->tick(*this, nowMs, out);
}

// Drops an open page without noting a problem. The page height and width stay until beginPage
// resets them, and the profile and a running update are not touched.
void SimFirmware::clear() {
    m_pages.clear();
    m_problems.clear();
    m_inPage = false;
    m_rows.clear();
    m_repeat = false;
}

void SimFirmware::problem(std::string text) { m_problems.push_back(std::move(text)); }

void SimFirmware::strayPageEnd() {
    if (!m_repeat) problem("page end outside a page");
}

SimFirmware::Reply SimFirmware::acknowledge(uint8_t command) {
    // The host reads only the status byte of these answers; the printer answers command + 1.
    uint8_t code = static_cast<uint8_t>(command + 1);
    return {SimFrame::build(code, {1}), SimFrame::build(code, {0})};
}

SimFirmware::Reply SimFirmware::acknowledgeOpen(uint8_t command, uint8_t today) const {
    const uint8_t code = openAnswerCode(m_profile, command, today);
    return {SimFrame::build(code, {1}), SimFrame::build(code, {0})};
}

SimFirmware::Reply SimFirmware::noSupport(const SimProfile& p, uint8_t command) {
    return {SimFrame::build(kNoSupport, {noSupportByte(p, command)}), {}};
}

SimFirmware::Reply SimFirmware::pause(int lastRow) {
    // The row goes out high byte first: the window ending at row 199 is answered 00 C7 01. The
    // last byte tells the answers apart: 1 here, 0 for the refusal, 2 in resendAnswer.
    Bytes d = {static_cast<uint8_t>(lastRow >> 8), static_cast<uint8_t>(lastRow), 1};
    Bytes busy = d;
    busy[2] = 0;
    return {SimFrame::build(kPauseAnswer, d), SimFrame::build(kPauseAnswer, busy)};
}

Bytes SimFirmware::resendAnswer(int row) {
    return SimFrame::build(kPauseAnswer, {static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(row), 2});
}

void SimFirmware::forgetRowsFrom(int row) {
    // Rows are emptied, not erased: m_rows keeps its length, storeRows takes them again without a
    // "twice" problem, and closePage counts those that never come back as missing.
    for (size_t r = static_cast<size_t>(std::max(row, 0)); r < m_rows.size(); ++r) m_rows[r].reset();
}

std::optional<SimFirmware::Reply> SimFirmware::connect(const SimFrame&) {
    // The normal answer carries the protocol generation where the refusal has 0.
    return Reply{SimFrame::build(0xC2, {m_profile.protocol}), SimFrame::build(0xC2, {0})};
}

std::optional<SimFirmware::Reply> SimFirmware::basicInfo(const SimFrame& f) {
    if (f.data.size() != 1) return noSupport(f.command);
    auto it = infoTable().find(f.data[0]);
    if (it == infoTable().end()) return noSupport(f.command);
    // Type 9, the firmware version, is answered with command 0x49. Types without a row in the
    // table got the no-support frame above.
    return Reply{SimFrame::build(static_cast<uint8_t>(0x40 + f.data[0]), it->second(m_profile)), {}};
}

std::optional<SimFirmware::Reply> SimFirmware::statusQuery(const SimFrame& f) {
    // Types 1 and 2 share the answer with cover state and power; type 3 asks for the RFID state
    // and has an answer command of its own.
    if (f.data.size() != 1 || f.data[0] < 1 || f.data[0] > 3) return noSupport(f.command);
    Bytes d(kStatusDataBytes, 0);
    if (f.data[0] == 3) {
        d[8] = m_profile.rfid ? 1 : 0;
        return Reply{SimFrame::build(kRfidAnswer, d), {}};
    }
    d[8] = m_profile.capStatus;
    d[9] = m_profile.power;
    return Reply{SimFrame::build(kStatusAnswer, d), {}};
}

// The page commands' answers are judged by their status byte; their code is left open.
std::optional<SimFirmware::Reply> SimFirmware::printStart(const SimFrame& f) { return ackOpen(f.command); }

void SimFirmware::beginPage() {
    // The dropped page never reaches m_pages. A repeated page start empties the page too, but
    // without a problem.
    if (m_inPage && !m_repeat) problem("page start inside a page: the unfinished page is dropped");
    m_inPage = true;
    m_height = 0;
    // The width goes back to 0 here, so setPageWidth has to come after beginPage.
    m_bytesPerRow = 0;
    m_rows.clear();
}

void SimFirmware::setPageHeight(int rows) {
    if (!m_inPage) problem("page size outside a page");
    m_height = rows;
    // Grows only: rows sent before a smaller height was announced are kept, and closePage counts
    // them in.
    if (m_rows.size() < size_t(m_height)) m_rows.resize(m_height);
}

std::optional<SimFirmware::Reply> SimFirmware::pageStart(const SimFrame& f) {
    beginPage();
    return ackOpen(f.command);
}

std::optional<SimFirmware::Reply> SimFirmware::pageSize(const SimFrame& f) {
    Reply r = ackOpen(f.command);
    if (f.data.size() != 2) {
        problem("page size with " + std::to_string(f.data.size()) + " data bytes");
        // The refusal stands in both places, so the answer has status 0 even when no refusal was
        // asked for. The height stays as it was.
        return Reply{r.refusal, r.refusal};
    }
    setPageHeight(be16(f.data, 0));
    return r;
}

// Apart from an empty run, mistakes are noted and do not stop the run from being stored.
bool SimFirmware::storeRows(const char* what, int row, int count, const Bytes* bytes) {
    const std::string at = std::string(what) + " at row " + std::to_string(row);
    if (!m_inPage) problem(at + " outside a page");
    if (count < 1) {
        problem(at + " covering no row");
        return false;
    }
    const int end = row + count;
    // A height of 0 means none has been announced yet, so there is nothing to check against.
    if (m_height > 0 && end > m_height) problem(at + " beyond the page height " + std::to_string(m_height));
    // Rows 190 to 199 lie in window 0; a run of 20 from row 190 ends at row 209, in window 1, and
    // is reported.
    if (row / kWindowRows != (end - 1) / kWindowRows) problem(at + " crosses a 200-row window");
    if (end <= kMaxPageRows) {
        if (m_rows.size() < size_t(end)) m_rows.resize(end);
        for (int r = row; r < end; ++r) {
            if (m_rows[r]) problem(at + " sends row " + std::to_string(r) + " twice");
            // A blank row is stored as empty Bytes, which differs from an empty optional, a row
            // never sent; closePage tells missing rows by this. A row sent twice keeps the later
            // bytes.
            m_rows[r] = bytes ? *bytes : Bytes();
        }
        // The page widens to its longest row, because closePage copies each row whole into a slot
        // of m_bytesPerRow bytes.
        if (bytes && int(bytes->size()) > m_bytesPerRow) m_bytesPerRow = int(bytes->size());
    }
    return true;
}

std::optional<SimFirmware::Reply> SimFirmware::putRows(const char* what, int row, int count, const Bytes* bytes) {
    if (!storeRows(what, row, count, bytes)) return std::nullopt;
    const int end = row + count;
    // Ten rows from row 190 end at 200 and get the pause answer for row 199. With
    // pauseOnlyWhenAsked the host gets it through pauseQuestion instead.
    if (end % kWindowRows == 0 && !m_profile.pauseOnlyWhenAsked) return pause(end - 1);
    return std::nullopt;
}

std::optional<SimFirmware::Reply> SimFirmware::blankRows(const SimFrame& f) {
    if (f.data.size() != 3) {
        problem("blank rows with " + std::to_string(f.data.size()) + " data bytes");
        return std::nullopt;
    }
    return putRows("blank run", be16(f.data, 0), f.data[2], nullptr);
}

std::optional<SimFirmware::Reply> SimFirmware::bitmapRow(const SimFrame& f) {
    // Two bytes of row number, three of dot counts and one saying how many rows repeat the same
    // bytes; the dots follow from byte 6 and may be absent.
    if (f.data.size() < 6) {
        problem("bitmap row with " + std::to_string(f.data.size()) + " data bytes");
        return std::nullopt;
    }
    const int row = be16(f.data, 0);
    const uint32_t counts = uint32_t(f.data[2]) << 16 | f.data[3] << 8 | f.data[4];
    const Bytes bytes(f.data.begin() + 6, f.data.end());
    // A wrong count is only noted; the row is stored with the bytes that came.
    if (counts != packedDotCounts(bytes))
        problem("bitmap row at row " + std::to_string(row) + ": dot counts do not match the row bytes");
    return putRows("bitmap row", row, f.data[5], &bytes);
}

std::optional<SimFirmware::Reply> SimFirmware::pauseQuestion(const SimFrame& f) {
    if (f.data.size() != 3) return noSupport(f.command);
    // Answers for the row named in the question, without looking at which rows have arrived.
    return pause(be16(f.data, 0));
}

std::optional<SimFirmware::Reply> SimFirmware::pageEnd(const SimFrame& f) {
    // The answer is the same with or without an open page. When the host repeats a page end, the
    // first one has already stored the page, so none is added twice.
    if (auto page = closePage()) {
        m_pages.push_back(std::move(*page));
    } else {
        strayPageEnd();
    }
    return ackOpen(f.command);
}

std::optional<SimPage> SimFirmware::closePage() {
    if (!m_inPage) return std::nullopt;
    SimPage page;
    // Rows beyond the announced height are kept in the image, so the page is as tall as the larger
    // of the two.
    page.rows = std::max<int>(m_height, int(m_rows.size()));
    page.bytesPerRow = m_bytesPerRow;
    // Zero-filled first, so blank rows, missing rows and the tail of short rows come out as zeros.
    page.data.assign(size_t(page.rows) * page.bytesPerRow, 0);
    int missing = 0;
    for (int r = 0; r < page.rows; ++r) {
        if (r >= int(m_rows.size()) || !m_rows[r]) {
            ++missing;
            continue;
        }
        std::copy(m_rows[r]->begin(), m_rows[r]->end(), page.data.begin() + size_t(r) * page.bytesPerRow);
    }
    if (missing) problem("page ended with " + std::to_string(missing) + " rows never sent");
    m_inPage = false;
    m_rows.clear();
    return page;
}

std::optional<SimFirmware::Reply> SimFirmware::printEnd(const SimFrame& f) {
    // The page stays open after this, so a later page end can still deliver it.
    if (m_inPage) problem("print end inside a page");
    return ackOpen(f.command);
}

}  // namespace qvsim
