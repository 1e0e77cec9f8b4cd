#pragma once
#include "src/printer/V2/cPrinterV2.h"

// The K6T printer (and its variant V9) when it speaks the second protocol generation. Against the
// base: the speed is read only from firmware 4.01 on, the five-byte serial number is asked once
// per object, and an update to firmware major 1 or below takes the old path. setPrintSpeed and
// getMacAddress are the base's.
class cK6tV2 : public cPrinterV2 {
public:
    cK6tV2();
    ~cK6tV2() override;

    bool getPrintSpeed(int* speed) override;
    bool getPrinterSn(std::string* serialNumber) override;
    // Firmware major 2 or more: the base's update; 1 or less (an empty version included): the old
    // path, CRC-checked blocks right after the announcement, without 0x90 and the file CRC.
    bool updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                        std::string strHwVersion, int nPrinterType) override;
};
