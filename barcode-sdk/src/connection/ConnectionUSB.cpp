/*
 * Drives a USB printer through the functions that SorvelinkLibrary binds at run time. The
 * constructor loads that library and keeps a copy of the port record; connect opens the printer
 * named there, and reads and writes then go through the stored handle. A handle of -1 marks a
 * closed port, and the transfer methods hand that state to the shared io helpers as a flag. The
 * stored timeouts apply to the open handle, so a method that shortens one for a single read puts
 * the stored pair back. Failures leave as thrown ExceptionSDK pointers, and the "out." log line is
 * then skipped.
 */
#include "valdric/ConnectionUSB.h"

#include <cstdio>
#include <cstring>

#include "connection/ConnectionIo.h"
#include "connection/PortLibraries.h"
#include "core/SdkLog.h"

using namespace bsdk;

namespace {
constexpr const char* kCls = "ConnectionUSB";
constexpr unsigned int kEnumBuffer = 1024;
constexpr size_t kNameField = 64;  // the port library takes the name through 64 bytes
}  // namespace

ConnectionUSB::ConnectionUSB(tagPortInfoUSBClass* record) {
    logIn(kCls, kCls);
    if (record) m_record = *record;
    m_library = new SorvelinkLibrary;  // code 4 leaves no object behind
    logOut(kCls, kCls);
}

ConnectionUSB::~ConnectionUSB() {
    logIn(kCls, "~ConnectionUSB");
    // The close goes through a function pointer held by the library object, so it has to come
    // before the delete.
    if (m_handle != -1) m_library->CloseUSBPrinter(m_handle);
    delete m_library;
}

void ConnectionUSB::discoverDevice(char* buffer, unsigned int size, unsigned int* length) {
    const char* op = "discoverDevice";
    logIn(kCls, op);
    if (!buffer || size == 0 || !length) failCode(kCls, op, 2);
    // The list starts zeroed and the call is told one byte less than its size, so the last byte
    // stays a terminator.
    char list[kEnumBuffer] = {};
    if (m_library->EnumUSBPrinter(list, sizeof list - 1) < 1) {
        *length = 0;
        failCode(kCls, op, 12);
    }
    const size_t n = strnlen(list, sizeof list - 1);
    *length = static_cast<unsigned int>(n + 1);
    // The needed size, terminator included, is stored before this test, so a caller with too small
    // a buffer still learns it: a list of 20 characters reports 21.
    if (size < *length) failCode(kCls, op, 10);
    std::memcpy(buffer, list, n + 1);
    // The stored port record stays as it was: discovery only reports.
    logOut(kCls, op);
}

void ConnectionUSB::connect(tagPortInfo* record) {
    const char* op = "connect";
    logIn(kCls, op);
    if (m_connected) disconnect();
    if (record) {
        // A record for another port type is refused before the stored record changes, but an
        // earlier connection is already closed by then.
        if (record->portType != PORT_TYPE_USB) failCode(kCls, op, 2);
        m_record = record->info.usb;
    }
    const std::string name =
        io::fieldText(kCls, op, "PrinterName", m_record.printerName, sizeof m_record.printerName, kNameField);
    char list[kEnumBuffer] = {};
    // Asking for the list first lets a missing printer show as code 12 instead of the open failure
    // below, code 1.
    if (m_library->EnumUSBPrinter(list, sizeof list - 1) == 0) failCode(kCls, op, 12);
    int handle = m_library->OpenUSBPrinter(name.c_str());
    if (handle == -1) fail(kCls, op, "f_OpenUSBPrinter failed.", 1);
    m_handle = handle;
    if (m_library->SetSplitASB(m_handle, 0) == 0) fail(kCls, op, "f_SetSplitASB failed.", 3);
    m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, m_readTimeout);
    setConnectedFlag(1);
    logOut(kCls, op);
}

void ConnectionUSB::read(unsigned char* buffer, unsigned int size, unsigned int* length) {
    const char* op = "read";
    logIn(kCls, op);
    io::checkRead(kCls, m_handle != -1, buffer, length);
    *length = 0;
    // A zero result is a failed read and throws; a successful call that brought no bytes returns
    // 0.
    auto readOnce = [&](unsigned char* b, unsigned int max) -> unsigned int {
        unsigned int got = 0;
        if (m_library->ReadUSBPrinterForZpl(m_handle, b, max, &got) == 0) fail(kCls, op, "ReadFile failed.", 3);
        return got;
    };
    if (size > 0) {
        io::directRead(kCls, buffer, size, length, readOnce, readOnce, true);
    } else {
        // Size 0 means "gather what comes": single reads wait with a timeout of 20 while the
        // gathering as a whole is given m_readTimeout.
        m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, 20);
        try {
            io::gatherRead(buffer, gatherRoom(), length, m_readTimeout, 10240, readOnce,
                           [&] { gatherOverflowed(kCls); });
        } catch (ExceptionSDK*) {
            // The handle outlives the error, so the stored timeouts go back before the exception
            // travels on. The catch names a pointer because raise throws one.
            m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, m_readTimeout);
            throw;
        }
        m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, m_readTimeout);
    }
    io::waitMs(m_waitAfterRead);
    logOut(kCls, op);
}

unsigned int ConnectionUSB::readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) {
    // A closed port counts as "nothing waiting" here, whereas read hands that state to checkRead.
    if (m_handle == -1) return 0;
    m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, waitMs);
    unsigned int got = 0;
    const int read = m_library->ReadUSBPrinterForZpl(m_handle, buffer, max, &got);
    // Restored before the result is tested, so that the throw below can't leave the temporary wait
    // on the handle.
    m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, m_readTimeout);
    if (read == 0) fail(kCls, "read", "ReadFile failed.", 3);
    return got;
}

void ConnectionUSB::write(const char* file_path) { io::writeFile(*this, kCls, m_handle != -1, file_path, m_waitAfterWrite); }

void ConnectionUSB::write(const unsigned char* data, unsigned int size, unsigned int* length) {
    const char* op = "write";
    logIn(kCls, op);
    io::checkWrite(kCls, m_handle != -1, data, size, length);
    // Progress is told by the byte count, not by the call's result; written starts at 0, so a
    // piece that moved nothing reports 0.
    io::writePieces(kCls, data, size, length, [&](const unsigned char* piece, unsigned int n) {
        unsigned int written = 0;
        m_library->WriteUSBPrinter(m_handle, piece, n, &written);
        return written;
    });
    io::waitMs(m_waitAfterWrite);
    logOut(kCls, op);
}

void ConnectionUSB::getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) {
    logIn(kCls, "getConnectionInfo");
    // sizeof counts the literal's terminator: 9 characters of prefix, up to 260 of name and 1 zero
    // byte make 270.
    char text[sizeof "PortName:" + 260];
    std::snprintf(text, sizeof text, "PortName:%.260s", m_record.printerName);
    io::connectionInfo(kCls, text, buffer, size, length);
    logOut(kCls, "getConnectionInfo");
}

void ConnectionUSB::setReadTimeout(unsigned int ms) {
    io::setTimeout(kCls, "setReadTimeout", m_handle != -1, ms, m_readTimeout, [&] {
        // One call sets both timeouts, so the write timeout is passed again unchanged beside the
        // new value.
        if (m_library->SetSinglePrnTimeout(m_handle, m_writeTimeout, ms) == 0)
            fail(kCls, "setReadTimeout", "f_SetSinglePrnTimeout failed.", 3);
    });
}

void ConnectionUSB::setWriteTimeout(unsigned int ms) {
    io::setTimeout(kCls, "setWriteTimeout", m_handle != -1, ms, m_writeTimeout, [&] {
        if (m_library->SetSinglePrnTimeout(m_handle, ms, m_readTimeout) == 0)
            fail(kCls, "setWriteTimeout", "f_SetSinglePrnTimeout failed.", 3);
    });
}

void ConnectionUSB::disconnect() {
    logIn(kCls, "disconnect");
    if (m_handle != -1) m_library->CloseUSBPrinter(m_handle);
    // Resetting the handle keeps a second disconnect, or the destructor, from closing it twice.
    m_handle = -1;
    setConnectedFlag(0);
    logOut(kCls, "disconnect");
}
