// The port records a caller hands to FactoryConnection::createConnection and Connection::connect.
// Byte layouts fixed by the library's interface: little-endian, no gaps, each port record begins
// with its own size field. Texts are zero-terminated within their field.
#pragma once
#include <cstddef>
#include <cstdint>

enum tagPortType : uint32_t {
    PORT_TYPE_COM = 1,
    PORT_TYPE_LPT = 2,
    PORT_TYPE_USB = 3,
    PORT_TYPE_NET = 4,
    PORT_TYPE_WIFI = 5,
};

struct tagPortInfoCOM {
    uint32_t size;         // 32
    char portName[8];      // "COM1"
    uint32_t baudRate;     // 9600
    uint32_t dataBits;     // 5 to 8
    uint32_t stopBits;     // 0 one, 1 one and a half, 2 two
    uint32_t parity;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint32_t flowControl;  // 0 DTR on, 1 RTS/CTS, 2 XON/XOFF, 3 none
};

struct tagPortInfoLPT {
    uint32_t size;     // 12
    char portName[8];  // "LPT1"
};

struct tagPortInfoUSBClass {
    uint32_t size;          // 264
    char printerName[260];  // at most 63 characters reach the port library
};

struct tagPortInfoNet {
    uint32_t size;   // 72
    char ip[64];     // dotted IPv4 text
    uint32_t port;   // TCP port, 9100 for raw printing
};

struct tagPortInfoBlue {
    char data[64];
    uint32_t value;
};

struct tagPortInfo {
    uint32_t portType;  // tagPortType
    union {
        tagPortInfoCOM com;
        tagPortInfoLPT lpt;
        tagPortInfoUSBClass usb;
        tagPortInfoNet net;
        tagPortInfoBlue blue;
    } info;
};

static_assert(sizeof(tagPortInfoCOM) == 32);
static_assert(sizeof(tagPortInfoLPT) == 12);
static_assert(sizeof(tagPortInfoUSBClass) == 264);
static_assert(sizeof(tagPortInfoNet) == 72);
static_assert(offsetof(tagPortInfoNet, port) == 68);
static_assert(sizeof(tagPortInfoBlue) == 68);
static_assert(offsetof(tagPortInfo, info) == 4);
static_assert(sizeof(tagPortInfo) == 268);
