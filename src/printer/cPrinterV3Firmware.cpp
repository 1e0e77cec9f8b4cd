// The third generation's firmware update: the version check, the file and its CRC, the start
// command (0xF5), then the printer core's block transfer that the printer paces.
#include "src/printer/cPrinterV3.h"

bool cPrinterV3::updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                                std::string strHwVersion, int nPrinterType) {
    beginFirmwareUpdate();
    // The checks below ask the printer afresh.
    m_softwareVersion.clear();
    m_hardwareVersion.clear();
    if (!checkFirmwareVersion(strSwVersion, strHwVersion, nPrinterType)) {
        setPrintLastError(false, 2, "firmware version error or printer type error!");
        return false;
    }
    // Every update reports its progress from its first block on, 0 included.
    m_updatePercent = -1;
    return updateFirmwareWithCrc(fileName, strCrc, [&] { return qvSetUpdateFirmware(strSwVersion); });
}

bool cPrinterV3::cancleUpdateFirmware() { return cancelRunningUpdate("updateFirmware error!"); }
