// The second generation's firmware update: always the path with the file CRC.
#include "src/printer/V2/cPrinterV2.h"

bool cPrinterV2::updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                                std::string strHwVersion, int nPrinterType) {
    beginFirmwareUpdate();
    forgetVersions();
    // The check asks the printer for its versions: after any attempt they are asked again.
    if (!checkFirmwareVersion(strSwVersion, strHwVersion, nPrinterType)) {
        forgetVersions();
        setPrintLastError(false, 2, "firmware version error or printer type error!");
        return false;
    }
    const bool ok = updateFirmwareWithCrc(fileName, strCrc, [&] { return qvSetUpdateFirmware(strSwVersion); });
    forgetVersions();
    return ok;
}

void cPrinterV2::forgetVersions() {
    m_softwareVersion.clear();
    m_hardwareVersion.clear();
}
