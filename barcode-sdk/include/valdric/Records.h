// Records that the library's user allocates and the query and format parts fill or read.
// Layouts fixed by the interface; the first field carries the record's own size.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagPrinterStatus {
    uint32_t size;  // 56
    uint32_t reserved;
    uint32_t ready;
    uint32_t paused;
    uint32_t paperOut;
    uint32_t paperNearOut;
    uint32_t headTooHot;
    uint32_t headOpened;
    uint32_t receiveBufferFull;
    uint32_t ribbonOut;
    uint32_t ribbonNearOut;
    uint32_t cutterError;
    uint32_t printerBusy;
    uint32_t otherError;
};

struct tagPrinterSetting {
    uint32_t size;  // 696
    char printerName[260];
    uint32_t printSpeed;
    int32_t printDensity;
    int32_t paperMode;
    int32_t resolution;
    int32_t sensorMode;
    int32_t labelLength;
    char firmwareVersion[128];
    char serialNumber[128];
    char sdkVersion[128];
    int32_t tearOffset;
    int32_t printMode;
    int32_t printMethod;
    int32_t verticalOffset;
    int32_t horizontalOffset;
    int32_t printDirection;
};

// One field value of a stored format; fields are numbered by their place in the array.
struct tagKeyValue {
    char key[10];      // not read
    char value[4032];  // 1 to 4031 characters, zero-terminated
};

static_assert(sizeof(tagPrinterStatus) == 56);
static_assert(sizeof(tagPrinterSetting) == 696);
static_assert(offsetof(tagPrinterSetting, printSpeed) == 264);
static_assert(offsetof(tagPrinterSetting, firmwareVersion) == 288);
static_assert(offsetof(tagPrinterSetting, tearOffset) == 672);
static_assert(sizeof(tagKeyValue) == 4042);
