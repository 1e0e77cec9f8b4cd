// The first-generation firmware update pieces every serial printer class shares: the file and
// its CRC-32, the version check, the block frames, the printer-paced block transfer with its
// progress, and the cancel from another thread.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/FirmwareFile.h"
#include "src/printer/FirmwareFrame.h"
#include "src/printer/HexText.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

// Text before the last '.', for comparing versions by their major part.
std::string beforeLastDot(const std::string& s) {
    const auto dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// Requests a printer may make per block before the transfer is taken as stuck: resends of a
// block or two are normal, an endless stream of requests is not.
constexpr int64_t kRequestsPerBlock = 4;
// How often a cancel looks whether the transfer has ended.
constexpr uint32_t kCancelLookMs = 500;

const char kFileSizeText[] = "firmWareFile size out of range!";
const char kMissingText[] = "firmWareFile does not exist";

}  // namespace

void cPrinter::freeFirmware() {
    std::free(m_firmwareData);
    m_firmwareData = nullptr;
    m_firmwareSize = 0;
}

bool cPrinter::readFirmwareFile(const std::string& fileName, const std::string& crcText) {
    freeFirmware();
    std::vector<uint8_t> bytes;
    using Read = platform::RegularFile::Result;
    const Read read = FirmwareFile::read(fileName, bytes);
    // The block numbers travel in two bytes: a larger file could never be sent whole.
    if (read == Read::TooLarge || (read == Read::Ok && bytes.empty())) {
        setPrintLastError(false, 4, kFileSizeText);
        return false;
    }
    if (read != Read::Ok) {
        setPrintLastError(false, 4, read == Read::NotRegular   ? "firmWareFile is not a regular file!"
                                    : read == Read::Unreadable ? "firmWareFile read error!"
                                                               : kMissingText);
        return false;
    }
    m_firmwareData = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (!m_firmwareData) {
        setPrintLastError(false, 4, kFileSizeText);
        return false;
    }
    std::memcpy(m_firmwareData, bytes.data(), bytes.size());
    m_firmwareSize = static_cast<int>(bytes.size());
    return FirmwareFile::crcMatches(m_firmwareData, m_firmwareSize, crcText);
}

bool cPrinter::checkFirmwareVersion(const std::string& strSwVersion, const std::string& strHwVersion,
                                      int nPrinterType) {
    std::string model;
    getDeviceType(&model);
    if (strSwVersion.empty() || strHwVersion.empty()) return true;
    if (strSwVersion.find('.') == std::string::npos || strHwVersion.find('.') == std::string::npos) {
        setPrintLastError(false, 2, "Error hardware version format!");
        return false;
    }
    std::string hardware, software;
    getPrinterHardwareVersion(&hardware);
    getSoftwareVersion(software);
    return beforeLastDot(hardware) == beforeLastDot(strHwVersion) && m_typeCode == nPrinterType &&
           beforeLastDot(software) == beforeLastDot(strSwVersion);
}

int cPrinter::writeFirmwareFrame(const std::vector<uint8_t>& frame) {
    if (frame.empty()) {
        setPrintLastError(false, 2, "writeCrcCommand parameter error!");
        return 1;
    }
    try {
        const auto exchange = exchangeLock();
        const auto port = this->port();
        if (!port || !port->isOpen()) throw std::runtime_error("port not open");
        port->setTimeout(serial::Timeout::command(platform::Clock::scaled(50)));
        port->write(frame);
        return 0;
    } catch (const std::exception& e) {
        platform::Console::line(e.what());
        setPrintLastError(false, 6, "printer disconnect!");
        return 4;
    }
}

int cPrinter::writeCrcCommand(const uint8_t* command, const uint8_t* data, int n) {
    return writeFirmwareFrame(FirmwareFrame::build(command, data, n, FirmwareFrame::Check::Crc));
}

int cPrinter::writeXorBlockCommand(const uint8_t* command, const uint8_t* data, int n) {
    return writeFirmwareFrame(FirmwareFrame::build(command, data, n, FirmwareFrame::Check::Xor));
}

bool cPrinter::sendFirmwareData() { return sendBlocks(true); }
bool cPrinter::sendFirmwareDataXor() { return sendBlocks(false); }

bool cPrinter::sendBlocks(bool withCrc) {
    auto write = [&](const uint8_t* cmd, const uint8_t* data, int n) {
        return withCrc ? writeCrcCommand(cmd, data, n) : writeXorBlockCommand(cmd, data, n);
    };
    auto cancelled = [&] {
        m_cancelUpdate = false;
        m_updateCancelled = true;
        setPrintLastError(false, 7, "cancle update firmware!");
        return false;
    };
    unsigned char msg[kFirmwareReplySize];
    const int64_t blocks = FirmwareFile::blockCount(m_firmwareSize);
    // Each block must reach the printer at least once before its verdict means anything.
    std::vector<bool> served(static_cast<size_t>(blocks), false);
    int64_t unserved = blocks;
    const int64_t maxRequests = kRequestsPerBlock * (blocks + 1);
    for (int64_t request = 0; request < maxRequests; ++request) {
        std::memset(msg, 0, sizeof msg);
        const int read = readCommand(msg);
        // A cancel is taken at the printer's next request (or its silence): that request is read,
        // so it is not left for the next command, and nothing more is sent.
        if (m_cancelUpdate && read != kSendPortFailed) return cancelled();
        if (read != 0 || msg[2] != 0x9A) {
            setPrintLastError(false, 6, "sendFirmwareData readCommand error!");
            return false;
        }
        const int64_t block = msg[3] * 256 + msg[4];
        if (block < blocks) {
            const int64_t offset = block * int64_t{FirmwareFile::kBlockSize};
            const uint8_t cmd[3] = {0x9B, msg[3], msg[4]};
            const int n = static_cast<int>(std::min<int64_t>(FirmwareFile::kBlockSize, m_firmwareSize - offset));
            if (write(cmd, m_firmwareData + offset, n) != 0) return false;
            if (!served[static_cast<size_t>(block)]) {
                served[static_cast<size_t>(block)] = true;
                --unserved;
            }
            const int percent = static_cast<int>(offset * 100 / m_firmwareSize);
            if (percent != m_updatePercent) {
                m_updatePercent = percent;
                pushUpdateProgress(m_updatePercent);
            }
            continue;
        }
        // The printer ends the transfer by asking for the block after the last one. Any other
        // block outside the file, or that one while blocks are still unsent, means it has not
        // got the file, whatever verdict it would give.
        if (block != blocks || unserved != 0) {
            QV_LOG_ERROR << "sendFirmwareData: block " << block << " asked for, the file has " << blocks << ", "
                         << unserved << " not sent";
            setPrintLastError(false, 6, "updateFirmware data error!");
            return false;
        }
        if (m_updatePercent != 100) {
            m_updatePercent = 100;
            pushUpdateProgress(m_updatePercent);
        }
        const uint8_t done[3] = {0x9C, 0x00, 0x00};
        const uint8_t one = 0x01;
        if (write(done, &one, 1) != 0) return false;
        std::memset(msg, 0, sizeof msg);
        if (readCommand(msg) != 0 || msg[2] != 0x9D) {
            // No verdict is a failed transfer, not the success the record may still hold.
            setPrintLastError(false, 6, "sendFirmwareData readCommand error!");
            return false;
        }
        if (msg[6] == 0) {
            setPrintLastError(false, 6, "updateFirmware data error!");
            return false;
        }
        const uint8_t finish[3] = {0x92, 0x00, 0x00};
        return write(finish, &one, 1) == 0;
    }
    QV_LOG_ERROR << "sendFirmwareData: too many block requests";
    setPrintLastError(false, 6, "updateFirmware data error!");
    return false;
}

bool cPrinter::transferLoadedFirmware(bool (cPrinter::*transfer)()) {
    m_updateCancelled = false;
    m_updating = true;
    const bool ok = (this->*transfer)();
    m_updating = false;
    if (ok) m_cancelUpdate = false;
    freeFirmware();
    return ok;
}

bool cPrinter::updateFirmwareWithCrc(const std::string& fileName, const std::string& strCrc,
                                     const std::function<bool()>& announce) {
    if (!readFirmwareFile(fileName, strCrc)) {
        // A file that is there but cannot be taken keeps its own text; a missing file, like one
        // read whole, fails its checksum.
        if (m_firmwareData || LastError::text() == kMissingText) setPrintLastError(false, 4, "crc checkout error!");
        freeFirmware();
        return false;
    }
    if (!announce()) {
        freeFirmware();
        return false;
    }
    unsigned char msg[kFirmwareReplySize] = {};
    if (readCommand(msg) != 0 || msg[2] != 0x90) {
        freeFirmware();
        setPrintLastError(false, 6, "readCommand error!");
        return false;
    }
    std::vector<uint8_t> crc = hexStringToBytes(strCrc);
    if (crc.size() != 4 || writeCrcCommand(std::array<uint8_t, 3>{0x91, 0x00, 0x00}.data(), crc.data(), 4) != 0) {
        freeFirmware();
        return false;
    }
    return transferLoadedFirmware(&cPrinter::sendFirmwareData);
}

bool cPrinter::updateFirmwareNoCrc(const std::string& fileName, const std::function<bool()>& announce) {
    readFirmwareFile(fileName, "");
    if (!m_firmwareData) return false;
    if (!announce()) {
        m_updating = false;
        freeFirmware();
        return false;
    }
    return transferLoadedFirmware(&cPrinter::sendFirmwareDataXor);
}


void cPrinter::beginFirmwareUpdate() {
    // A cancel that came after the last update's final look belongs to that update.
    m_cancelUpdate = false;
}

bool cPrinter::cancelRunningUpdate(const char* notStoppedText, const char* noneText) {
    if (!m_updating) {
        setPrintLastError(false, 2, noneText);
        return false;
    }
    m_cancelUpdate = true;
    // The transfer sees the cancel at the printer's next request, which it waits for with the
    // patience of a read, however slow the printer: look until then, not a fixed few times.
    const uint64_t start = platform::Clock::tickMs();
    const uint64_t limit = 2 * uint64_t{readCommandPatienceMs()};
    while (m_updating && platform::Clock::tickMs() - start < limit) platform::Clock::sleepMs(kCancelLookMs);
    if (!m_updating && m_updateCancelled) {
        setPrintLastError(true, 0, "no error!");
        return true;
    }
    // Finished or failed before it saw the cancel (the update's own reply says which).
    setPrintLastError(false, 2, notStoppedText);
    return false;
}
