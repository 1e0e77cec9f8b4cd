// Frames and the command exchange of cPrinter.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/FrameSplitter.h"
#include "src/printer/HexText.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

constexpr int kMaxReReads = cPrinter::kExchangeReads - 1;  // further reads until an answer is whole
constexpr int kMaxDrainReads = 16;  // a printer that never stops sending cannot hold a command back
constexpr int kReadCommandTries = 50;
constexpr uint32_t kReadCommandTimeoutMs = 50;
constexpr uint32_t kReadCommandPauseMs = 40;
constexpr size_t kReadCommandSize = 128;

serial::Timeout commandTimeout(int timeoutMs) {
    return serial::Timeout::command(platform::Clock::portWaitMs(static_cast<uint32_t>(std::max(timeoutMs, 0))));
}

void recordDisconnect() { cPrinter::setPrintLastError(false, 23, "printer disconnect!"); }

size_t findMarker(const std::string& bytes, size_t from, uint8_t value) {
    return ReplyJudge::findMarker(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), from, value);
}

// A frame beyond the builder's area would overrun the printer's receive buffer.
bool frameTooLong(const std::vector<uint8_t>& frame) {
    if (frame.size() <= cPrinter::kMaxFrameSize) return false;
    QV_LOG_ERROR << "frame too long:" << frame.size();
    cPrinter::setPrintLastError(false, -1, "frame too long!");
    return true;
}

}  // namespace

std::shared_ptr<serial::Serial> cPrinter::port() const {
    std::lock_guard<std::mutex> lk(m_portLock);
    return m_serial;
}

void cPrinter::setPort(std::shared_ptr<serial::Serial> port) {
    std::lock_guard<std::mutex> lk(m_portLock);
    m_serial = std::move(port);
}

bool cPrinter::hasOpenPort() const {
    const auto p = port();
    return p && p->isOpen();
}

void cPrinter::dropSerial() {
    std::shared_ptr<serial::Serial> old;
    {
        std::lock_guard<std::mutex> lk(m_portLock);
        old.swap(m_serial);
    }
    // The last holder's release closes the device (the port's destructor), here or on the thread
    // still using it. A use count read here would not order that thread's last use before a close.
}

std::vector<uint8_t>& cPrinter::buildPacket(std::vector<uint8_t>& out, const uint16_t* command, const uint8_t* data,
                                            int n) {
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    out.clear();
    out.reserve(count + 8);
    out.push_back(0x55);
    out.push_back(0x55);
    out.push_back(static_cast<uint8_t>(command ? (*command & 0xFF) : 0));
    if (count <= 255) {
        out.push_back(static_cast<uint8_t>(count));
    } else {
        // The shortest big-endian form with an even number of hex digits.
        char hex[16];
        int len = std::snprintf(hex, sizeof hex, "%zX", count);
        std::string digits = len % 2 ? std::string("0") + hex : std::string(hex);
        std::vector<uint8_t> length(digits.size() / 2);
        hexToBytes(digits.c_str(), length.data(), static_cast<int>(digits.size()));
        out.insert(out.end(), length.begin(), length.end());
    }
    if (count) out.insert(out.end(), data, data + count);
    out.push_back(xorCheckByte(std::vector<uint8_t>(out.begin() + 2, out.end())));
    out.push_back(0xAA);
    out.push_back(0xAA);
    return out;
}

uint8_t cPrinter::xorCheckByte(const std::vector<uint8_t>& bytes) {
    uint8_t x = 0;
    for (uint8_t b : bytes) x ^= b;
    return x;
}

int cPrinter::qvPrintSendCommand(const std::vector<uint8_t>& frame, unsigned char* reply, size_t replyCapacity,
                                 int readSize, int timeoutMs, const AnswerRule& answer) {
    const auto exchange = exchangeLock();
    const int pending = LastError::code();
    const auto port = this->port();
    if (pending != 0 || !port || !port->isOpen()) {
        QV_LOG_ERROR << "error code:" << pending;
        if (pending == 0) recordDisconnect();
        return kSendRefused;
    }
    if (frameTooLong(frame)) return kSendRefused;
    m_behindAnswer.clear();
    const size_t size = readSize > 0 ? static_cast<size_t>(readSize) : 0;
    std::string received;
    // A report cut at the end of what this exchange read belongs to the report inbox, whichever
    // way the exchange ends.
    struct CutReport {
        cPrinter* printer;
        std::string* received;
        bool setAside = false;  // on the answer's way, before the bytes behind the cut were read
        ~CutReport() {
            if (!setAside) printer->setAsideReports(*received, true);
        }
    } cutReport{this, &received};
    try {
        port->setTimeout(serial::Timeout{0xFFFFFFFFu, 0, 0, 0, 0});
        if (m_drainBeforeCommand) {
            // What waits in the port was said before this command: thrown away (reports set
            // aside), so that nothing earlier is read as its answer.
            for (int i = 0; i < kMaxDrainReads && !readSettingAside(*port, size).empty(); ++i) {
            }
        } else {
            // Bytes already waiting stay in front of the answer: an error frame among them is the
            // printer's word on the job and must reach this command.
            received = readSettingAside(*port, size);
        }
        port->setTimeout(commandTimeout(timeoutMs));
        if (port->write(frame) != frame.size()) {
            QV_LOG_ERROR << "short write of " << frame.size() << " bytes";
            recordDisconnect();
            return kSendPortFailed;
        }
        const auto readMore = [&] {
            received += port->read(size);
            setAsideReports(received, false);
        };
        const auto picked = [&] {
            return ReplyJudge::pick(reinterpret_cast<const uint8_t*>(received.data()), received.size(), answer);
        };
        readMore();
        // Read on until an answer is whole (line noise, a cut frame or another command's answer
        // is none), within the re-read bound: without one the command meets what silence gives.
        ReplyJudge::Picked v = picked();
        for (int i = 0; v.pick == ReplyJudge::Pick::None; v = picked()) {
            if (received.size() > 2 && findMarker(received, 0, 0x55) == received.size()) {
                QV_LOG_ERROR << "没有帧头:" << toHexString(received);
                return kSendNoFrame;
            }
            if (i++ == kMaxReReads) {
                const size_t head = findMarker(received, 0, 0x55);
                if (head == received.size()) return kSendNoFrame;
                if (findMarker(received, head + 2, 0xAA) == received.size())
                    QV_LOG_ERROR << "没有找到帧尾";
                else
                    QV_LOG_ERROR << "no answer:" << toHexString(received);
                return kSendNoFrame;
            }
            readMore();
        }

        setAsideReports(received, true);
        cutReport.setAside = true;  // again, the answer left in received would be taken as the cut's tail
        v = ReplyJudge::copyAnswer(reinterpret_cast<const uint8_t*>(received.data()), received.size(), answer, reply,
                                   replyCapacity);
        if (v.pick == ReplyJudge::Pick::None) return kSendNoFrame;
        if (const size_t head = findMarker(received, v.span.end, 0x55); head < received.size())
            m_behindAnswer = received.substr(head);
        if (v.pick == ReplyJudge::Pick::ErrorFrame) {
            setPrinterStatusError(v.status);
            QV_LOG_ERROR << toHexString(received);
            QV_LOG_ERROR << "----->error code:" << std::hex << LastError::code();
            return kSendRefused;
        }
        if (v.pick == ReplyJudge::Pick::NoSupport) {
            QV_LOG_ERROR << "----->error no support";
            return kSendNoSupport;
        }
        return kSendOk;
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        recordDisconnect();
        return kSendPortFailed;
    }
}

bool cPrinter::writeCommand(const std::vector<uint8_t>& frame, unsigned char*, int, int timeoutMs) {
    const auto exchange = exchangeLock();
    const auto port = this->port();
    if (!port || !port->isOpen()) {
        recordDisconnect();
        return false;
    }
    if (frameTooLong(frame)) return false;
    try {
        port->setTimeout(commandTimeout(timeoutMs));
        if (port->write(frame) != frame.size()) {
            platform::Console::line("short write of " + std::to_string(frame.size()) + " bytes");
            recordDisconnect();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        platform::Console::line(e.what());
        recordDisconnect();
        return false;
    }
}

uint32_t cPrinter::readCommandPatienceMs() {
    using platform::Clock;
    return kReadCommandTries * (Clock::portWaitMs(kReadCommandTimeoutMs) + Clock::scaled(kReadCommandPauseMs));
}

int cPrinter::readCommand(unsigned char* reply, size_t replyCapacity) {
    const auto port = this->port();
    if (!port || !port->isOpen()) {
        recordDisconnect();
        return kSendPortFailed;
    }
    try {
        std::string data;
        {
            const auto exchange = exchangeLock();
            data.swap(m_behindAnswer);
        }
        for (int i = 0; data.empty() && i < kReadCommandTries; ++i) {
            {
                // Each look holds the port alone; the pause between looks lets other exchanges in.
                const auto exchange = exchangeLock();
                port->setTimeout(commandTimeout(kReadCommandTimeoutMs));
                data = port->read(kReadCommandSize);
            }
            if (!data.empty()) break;
            platform::Clock::sleepMs(kReadCommandPauseMs);
        }
        if (data.empty()) {
            setPrintLastError(false, 6, "read data timeout!");
            return kSendNoFrame;
        }
        if (reply) std::memcpy(reply, data.data(), std::min(data.size(), replyCapacity));
        return kSendOk;
    } catch (const std::exception& e) {
        platform::Console::line(e.what());
        setPrintLastError(false, 6, "printer disconnect!");
        return kSendPortFailed;
    }
}

namespace {
constexpr size_t kInboxLimit = 4096;  // a printer that reports with nobody waiting cannot grow it further
constexpr size_t kReportOverhead = 7;  // head 2, command, length, check byte, tail 2
}  // namespace

void cPrinter::setUnaskedReportCommand(int command) { m_reportCommand.store(command); }

void cPrinter::takeUnaskedReports(std::vector<uint8_t>& out) {
    std::lock_guard<std::mutex> lk(m_inboxLock);
    out.insert(out.end(), m_inbox.begin(), m_inbox.end());
    m_inbox.clear();
    // A cut report now continues in out: the caller's next read brings its tail.
    m_inboxCut = 0;
}

void cPrinter::clearUnaskedReports() {
    std::lock_guard<std::mutex> lk(m_inboxLock);
    m_inbox.clear();
    m_inboxCut = 0;
}

bool cPrinter::readUnaskedReports(std::vector<uint8_t>& out, size_t n, uint32_t timeoutMs) {
    const auto exchange = exchangeLock();
    takeUnaskedReports(out);
    const auto port = this->port();
    if (!port || !port->isOpen()) return false;
    port->setTimeout(timeoutMs ? serial::Timeout::command(timeoutMs) : serial::Timeout{0xFFFFFFFFu, 0, 0, 0, 0});
    const std::string got = port->read(n);
    out.insert(out.end(), got.begin(), got.end());
    return true;
}

std::string cPrinter::readSettingAside(serial::Serial& port, size_t n) {
    std::string got = port.read(n);
    setAsideReports(got, false);
    return got;
}

void cPrinter::setAsideReports(std::string& received, bool atEnd) {
    const int command = m_reportCommand.load();
    if (command < 0 || received.empty()) return;
    std::lock_guard<std::mutex> lk(m_inboxLock);
    // The tail of a report cut at the end of an earlier read comes first: its head, then its
    // length byte, tells how many bytes are missing.
    while (m_inboxCut > 0 && !received.empty()) {
        const size_t start = m_inbox.size() - m_inboxCut;
        const size_t whole = m_inboxCut < 4 ? 4 : m_inbox[start + 3] + kReportOverhead;
        const size_t n = std::min(whole - m_inboxCut, received.size());
        m_inbox.insert(m_inbox.end(), received.begin(), received.begin() + static_cast<std::ptrdiff_t>(n));
        received.erase(0, n);
        m_inboxCut += n;
        if (m_inboxCut >= 4 && m_inboxCut == m_inbox[start + 3] + kReportOverhead) m_inboxCut = 0;
    }
    for (size_t p = 0; (p = received.find("\x55\x55", p)) != std::string::npos;) {
        if (p + 2 >= received.size()) break;
        if (static_cast<uint8_t>(received[p + 2]) != command) {
            ++p;
            continue;
        }
        const size_t have = received.size() - p;
        // A length no report has: noise (a stray "55 55 E0"), which must not swallow the answer
        // behind it as the rest of a cut report.
        if (have >= 4 && static_cast<uint8_t>(received[p + 3]) > kReportDataMax) {
            ++p;
            continue;
        }
        const size_t whole = have < 4 ? 0 : static_cast<uint8_t>(received[p + 3]) + kReportOverhead;
        if (whole == 0 || whole > have) {
            if (atEnd) {
                m_inbox.insert(m_inbox.end(), received.begin() + static_cast<std::ptrdiff_t>(p), received.end());
                m_inboxCut = have;
                received.erase(p);
            }
            break;
        }
        if (received[p + whole - 2] != '\xAA' || received[p + whole - 1] != '\xAA') {
            ++p;
            continue;
        }
        m_inbox.insert(m_inbox.end(), received.begin() + static_cast<std::ptrdiff_t>(p),
                       received.begin() + static_cast<std::ptrdiff_t>(p + whole));
        received.erase(p, whole);
    }
    if (m_inbox.size() > kInboxLimit && m_inboxCut == 0)
        m_inbox.erase(m_inbox.begin(), m_inbox.end() - static_cast<std::ptrdiff_t>(kInboxLimit));
}

void cPrinter::checkErrorReply(const unsigned char* reply) {
    if (reply && reply[2] == 0xDB) setPrinterStatusError(reply[4]);
}

void cPrinter::logSentBytes(const std::string& prefix, const std::vector<uint8_t>& bytes) const {
    if (m_printLog && !bytes.empty()) QV_LOG_INFO << prefix << serial::hexPairs(bytes.data(), bytes.size());
}

void cPrinter::logReceivedBytes(const std::string& prefix, const unsigned char* reply, size_t replyCapacity) const {
    if (m_printLog && reply) QV_LOG_INFO << prefix << serial::hexPairs(reply, std::min(replyCapacity, kLoggedReplyBytes));
}
