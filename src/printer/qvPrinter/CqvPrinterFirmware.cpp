// Firmware update of a first-generation printer: the file is checked by CRC-32, announced, and
// sent block by block as the printer asks for them (the shared pieces are in cPrinter).
#include <cstdlib>
#include <string>

#include "src/printer/qvPrinter/CqvPrinter.h"

bool CqvPrinter::updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                                std::string strHwVersion, int nPrinterType) {
    beginFirmwareUpdate();
    m_softwareVersion.clear();
    m_hardwareVersion.clear();
    if (!checkFirmwareVersion(strSwVersion, strHwVersion, nPrinterType)) {
        setPrintLastError(false, 2, "firmware version error or printer type error!");
        return false;
    }
    const long major = std::strtol(strSwVersion.c_str(), nullptr, 10);
    if (major > 1) return updateFirmwareWithCrc(fileName, strCrc, [&] { return qvSetUpdateFirmware(strSwVersion); });
    return updateFirmwareNoCrc(fileName, [&] { return qvSetUpdateFirmware(strSwVersion); });
}

bool CqvPrinter::cancleUpdateFirmware() { return cancelRunningUpdate("updateFirmware error!"); }
