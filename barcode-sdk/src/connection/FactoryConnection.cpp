/*
 * Turns a port record into the matching Connection object. When the caller passes no record, one
 * is built from "Config.ini", with a default for each setting that is absent. The port type then
 * picks a row of kPorts, the record's size field is checked against that row, and the row's
 * function constructs the connection. The factory keeps the pointer it returns and deletes it in
 * its destructor.
 */
#include "valdric/FactoryConnection.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "connection/ConnectionIo.h"
#include "core/LibraryFolder.h"
#include "core/SdkLog.h"
#include "valdric/ConnectionCOM.h"
#include "valdric/ConnectionLPT.h"
#include "valdric/ConnectionNet.h"
#include "valdric/ConnectionUSB.h"

using namespace bsdk;

namespace {

constexpr const char* kCls = "FactoryConnection";
constexpr const char* kOp = "createConnection";
// The private address of a network printer when "Config.ini" names none.
constexpr const char* kDefaultAddress = "192.168.1.100";

// One supported port type: the size its record must announce, and the function that constructs its
// connection.
struct PortRow {
    uint32_t type;
    uint32_t size;
    Connection* (*make)(tagPortInfo* record);
};

const PortRow kPorts[] = {
    {PORT_TYPE_COM, sizeof(tagPortInfoCOM), [](tagPortInfo* r) -> Connection* { return new ConnectionCOM(&r->info.com); }},
    {PORT_TYPE_LPT, sizeof(tagPortInfoLPT), [](tagPortInfo* r) -> Connection* { return new ConnectionLPT(&r->info.lpt); }},
    {PORT_TYPE_USB, sizeof(tagPortInfoUSBClass),
     [](tagPortInfo* r) -> Connection* { return new ConnectionUSB(&r->info.usb); }},
    {PORT_TYPE_NET, sizeof(tagPortInfoNet), [](tagPortInfo* r) -> Connection* { return new ConnectionNet(&r->info.net); }},
    {PORT_TYPE_WIFI, sizeof(tagPortInfoNet),
     [](tagPortInfo* r) -> Connection* { return new ConnectionWIFI(&r->info.net); }},
};

// A settings text copied into a record field; longer than the field is code 2.
void putText(char* field, size_t fieldSize, const std::string& value, const char* key) {
    // A value as long as the field is refused too, because the terminator needs a byte: a 64-byte
    // field takes at most 63 characters.
    if (value.size() >= fieldSize) fail(kCls, kOp, std::string(key) + " is invalid.", 2);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, value.c_str(), value.size());
}

// Reading stops at the first character that is no digit, so "9600 baud" gives 9600 and a text
// without a leading number gives 0.
uint32_t number(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)); }

// The record that "Config.ini" describes (every value has its default when the file is missing).
tagPortInfo recordFromConfig() {
    tagPortInfo r{};
    // The comparison is exact: "usb" in small letters, like any unknown word, ends in the COM
    // branch.
    const std::string port = configValue("BasicSettings", "Port", "COM");
    if (port == "LPT") {
        r.portType = PORT_TYPE_LPT;
        r.info.lpt.size = sizeof(tagPortInfoLPT);
        putText(r.info.lpt.portName, sizeof r.info.lpt.portName, configValue("PortSetting.LPT", "PortName", "LPT1"),
                "PortName");
    } else if (port == "USB") {
        r.portType = PORT_TYPE_USB;
        r.info.usb.size = sizeof(tagPortInfoUSBClass);
        // The limit is 64 whatever the field's own size, matching the 64 bytes through which
        // ConnectionUSB passes the name on.
        putText(r.info.usb.printerName, 64, configValue("PortSetting.USB", "PrinterName", "KRW-D816(GvrZ)"),
                "PrinterName");
    } else if (port == "NET" || port == "WIFI") {
        // A WIFI printer is reached as a network printer.
        const char* section = port == "NET" ? "PortSetting.NET" : "PortSetting.WIFI";
        r.portType = PORT_TYPE_NET;
        r.info.net.size = sizeof(tagPortInfoNet);
        putText(r.info.net.ip, sizeof r.info.net.ip, configValue(section, "IP", kDefaultAddress), "IP");
        r.info.net.port = number(configValue(section, "PortNumber", "9100"));
    } else {
        r.portType = PORT_TYPE_COM;
        tagPortInfoCOM& c = r.info.com;
        c.size = sizeof(tagPortInfoCOM);
        putText(c.portName, sizeof c.portName, configValue("PortSetting.COM", "PortName", "COM1"), "PortName");
        c.baudRate = number(configValue("PortSetting.COM", "BitsPerSecond", "9600"));
        c.dataBits = number(configValue("PortSetting.COM", "DataBits", "8"));
        const std::string stop = configValue("PortSetting.COM", "StopBits", "1");
        // The setting becomes a code, not a count: "1.5" gives 1, "2" gives 2 and anything else,
        // "1" included, gives 0.
        c.stopBits = stop == "1.5" ? 1 : stop == "2" ? 2 : 0;
        const std::string parity = configValue("PortSetting.COM", "Parity", "n");
        c.parity = parity == "e" ? 2 : parity == "o" ? 1 : 0;
        c.flowControl = configValue("PortSetting.COM", "FlowControl", "p") == "x" ? 2 : 0;
    }
    return r;
}

}  // namespace

FactoryConnection::FactoryConnection() { logIn(kCls, kCls); }

FactoryConnection::~FactoryConnection() {
    logIn(kCls, "~FactoryConnection");
    // A pointer handed out by createConnection must not be deleted by the caller or used after
    // this.
    delete m_connection;
}

Connection* FactoryConnection::createConnection(tagPortInfo* record) {
    logIn(kCls, kOp);
    tagPortInfo fromConfig{};
    if (!record) {
        // This record lives on the stack until the function returns, so a connection has to copy
        // what it needs from it, as ConnectionUSB does.
        fromConfig = recordFromConfig();
        record = &fromConfig;
    }
    const PortRow* row = nullptr;
    for (const auto& r : kPorts)
        if (r.type == record->portType) row = &r;
    if (!row) raise(11);
    // The first four bytes of info are read as the record's size, so callers must fill in that
    // field. A record laid out with another size ends in code 15 before its other fields are used.
    if (*reinterpret_cast<const uint32_t*>(&record->info) != row->size) raise(15);
    Connection* made = row->make(record);
    // Stored after construction succeeded; if the constructor throws, the member keeps its former
    // value.
    m_connection = made;
    logOut(kCls, kOp);
    return made;
}
