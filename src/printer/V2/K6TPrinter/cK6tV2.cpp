#include "src/printer/V2/K6TPrinter/cK6tV2.h"

#include <cstdlib>

#include "src/printer/SettingExchange.h"

cK6tV2::cK6tV2() { setPrintLastError(true, 0, ""); }

cK6tV2::~cK6tV2() { dropSerial(); }

bool cK6tV2::getPrintSpeed(int* speed) {
    std::string version;
    // A version that cannot be read lets the query through.
    const bool known = versionForGate(version);
    if (!SettingExchange::firmwareAtLeast(known, version, 4.01, "softwareVersion v4.01   no support!")) return false;
    return cPrinterV2::getPrintSpeed(speed);
}

bool cK6tV2::getPrinterSn(std::string* text) { return readSerialNumber(text, 5, true); }

bool cK6tV2::updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                            std::string strHwVersion, int nPrinterType) {
    beginFirmwareUpdate();
    forgetVersions();
    const bool checked = checkFirmwareVersion(strSwVersion, strHwVersion, nPrinterType);
    forgetVersions();  // the check filled them: after any attempt they are asked again
    if (!checked) {
        setPrintLastError(false, 2, "firmware version error or printer type error!");
        return false;
    }
    const int major = std::atoi(strSwVersion.substr(0, strSwVersion.find('.')).c_str());
    const auto announce = [&] { return qvSetUpdateFirmware(strSwVersion); };
    if (major >= 2) {
        const bool ok = updateFirmwareWithCrc(fileName, strCrc, announce);
        forgetVersions();
        return ok;
    }
    // The old path: the file is loaded without a CRC to compare.
    readFirmwareFile(fileName, "");
    if (!m_firmwareData) return false;
    if (!announce()) {
        freeFirmware();
        return false;
    }
    return transferLoadedFirmware(&cK6tV2::sendFirmwareData);
}
