// Bodies that the printer classes of the maker's frame protocols share: print mode, raw data,
// the fixed scopes and the page raster.
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/Clock.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

// Writes the fixed range 1 to 5 under the caller's two keys. A null text is accepted and still
// yields true.
bool scopeDocument(const char* minKey, const char* maxKey, std::string* text) {
    Json::Value doc;
    doc[minKey] = 1;
    doc[maxKey] = 5;
    if (text) *text = styledJson(doc);
    return true;
}

constexpr uint32_t kRawTimeoutMs = 50;

}  // namespace

// Nothing is stored here, because 1 is the only mode taken. That is why reportModeOne can answer
// with a constant.
bool cPrinter::takeModeOne(int mode) {
    if (mode == 1) return true;
    setPrintLastError(false, -3, "no support!");
    return false;
}

bool cPrinter::reportModeOne(int* mode) {
    if (mode) *mode = 1;
    return true;
}

bool cPrinter::fixedSpeedScope(std::string* text) { return scopeDocument("speedMin", "speedMax", text); }
bool cPrinter::fixedDensityScope(std::string* text) { return scopeDocument("densityMin", "densityMax", text); }

// The result points into m_recvBuffer itself, so the next call wipes it and the caller must not
// free it. Null means error 22 for silence or 23 for a closed or failing port.
unsigned char* cPrinter::receiveRawData() {
    std::memset(m_recvBuffer, 0, kRecvBufferSize);
    try {
        // Held across both reads, so no other exchange can take bytes between them.
        const auto exchange = exchangeLock();
        // This copy of the shared pointer keeps the port object alive even if dropSerial empties
        // the member meanwhile.
        const auto port = this->port();
        if (!port || !port->isOpen()) throw std::runtime_error("port not open");
        port->setTimeout(serial::Timeout::command(platform::Clock::portWaitMs(kRawTimeoutMs)));
        std::string got = port->read(kRecvBufferSize);
        // An empty first read is only a timeout, so the printer gets one more waiting period
        // before error 22.
        if (got.empty()) got = port->read(kRecvBufferSize);
        if (got.empty()) {
            setPrintLastError(false, 22, "error:receiveData!");
            return nullptr;
        }
        std::memcpy(m_recvBuffer, got.data(), std::min<size_t>(got.size(), kRecvBufferSize));
        return m_recvBuffer;
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        setPrintLastError(false, 23, "error:printer disconnect!");
        return nullptr;
    }
}

bool cPrinter::sendRawData(const unsigned char* data, int length) {
    // Must come before the vector is built from data + length. Null data is accepted with length
    // 0, which then writes nothing but still needs an open port.
    if (length < 0 || (length > 0 && !data)) {
        setPrintLastError(false, -3, "sendData parameter error!");
        return false;
    }
    try {
        const auto exchange = exchangeLock();
        const auto port = this->port();
        if (!port || !port->isOpen()) throw std::runtime_error("port not open");
        const std::vector<uint8_t> bytes(data, data + length);
        port->setTimeout(serial::Timeout::command(platform::Clock::scaled(kRawTimeoutMs)));
        if (!bytes.empty()) port->write(bytes);
        return true;
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        setPrintLastError(false, 23, "error:printer disconnect!");
        return false;
    }
}

// Takes ownership of raster on every path: it is freed on refusal, otherwise held until
// releasePageRaster. It must therefore come from malloc, not new.
bool cPrinter::keepPageRaster(unsigned char* raster, int32_t rows, int32_t width) {
    if (m_pictureData) {
        std::free(raster);
        setPrintLastError(false, 22, "startPage first!");
        return false;
    }
    if (!raster || rows <= 0 || width <= 0 || rows > kMaxPageRows) {
        std::free(raster);
        setPrintLastError(false, 24, "wrong page size!");
        return false;
    }
    m_pictureData = raster;
    m_pageRows = rows;
    m_pageWidth = width;
    return true;
}

void cPrinter::releasePageRaster() {
    std::free(m_pictureData);
    // The null pointer is what lets keepPageRaster accept the next page, and it makes a second
    // release harmless.
    m_pictureData = nullptr;
}

// Works from m_pageWidth, so it is meaningful only after keepPageRaster has accepted a page.
bool cPrinter::pageRowsFitFrames() {
    const size_t stride = printRowStride(m_pageWidth);
    if (stride <= static_cast<size_t>(kMaxRowBytes)) return true;
    QV_LOG_ERROR << "row of " << stride << " bytes too long for a frame";
    setPrintLastError(false, -1, "frame too long!");
    return false;
}

// Dots per millimetre: 300 / 25.4 is about 11.81.
float cPrinter::dpi300() { return 11.81f; }
