#include "server/cQvPrinterService.h"

#include <cstring>

#include "server/PrinterSelectionApi.h"
#include "unit/log/LogUnit.h"

bool cQvPrinterService::initService() {
    // The server's log comes first: it owns the shared glog, so the library's own log set-up
    // and shut-down leave it alone.
    qvlog::LogUnit::init(kLogFolder);
    const bool bound = m_sdkBinding.load();
    m_sdk = m_sdkBinding.api();
    return bound;
}

void cQvPrinterService::setReplyPath(ReplySink sink, void* connection) {
    std::lock_guard<std::mutex> lk(m_replyLock);
    m_replySink = sink;
    m_replyConnection = connection;
}

void cQvPrinterService::sendReply(const std::string& text) {
    ReplySink sink;
    void* connection;
    {
        std::lock_guard<std::mutex> lk(m_replyLock);
        sink = m_replySink;
        connection = m_replyConnection;
    }
    if (!sink) return;
    platform::MutexLock send(hMutexSend);
    sink(connection, text.data(), static_cast<int>(text.size()));
}

bool cQvPrinterService::autoConnectPrinter(ReplySink sink, void* connection) {
    setReplyPath(sink, connection);
    if (char* list = m_sdk.getAllPrinters()) m_sdk.freeData(list);
    char name[kSelectPrinterNameCapacity] = {};
    int port = -1;
    const bool selected = m_sdk.selectPrinter(name, &port);
    resetJob();
    if (!selected) return false;
    name[sizeof(name) - 1] = '\0';  // the library writes the name back; never read past the buffer
    printerSelected = true;
    selectedPrinterName = name;
    selectedPrinterPort = port;
    m_sdk.getProtocolVersion();
    return true;
}

void cQvPrinterService::resetJob() {
    // Frees only the mutexes the calling thread holds.
    hMutexCommit.release();
    hMutexPause.release();
    hMutexTask.release();
    hMutexSend.release();
    printerFree = true;
}

std::string cQvPrinterService::closePrinterApi() { return PrinterSelectionApi::closePrinter(*this); }
