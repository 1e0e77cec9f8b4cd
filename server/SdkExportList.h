#pragma once
// The exports of the printer library that the server binds by name, in the order it binds them.
#define QV_SDK_BOUND_EXPORTS(X)                                                                        \
    X(getAllPrinters) X(getProtocolVersion) X(pausePrint) X(resumePrint) X(stopPrint) X(getRfidPara)   \
    X(getPrinterTagID) X(getPrinterTimes) X(getPrintLastError) X(freeData) X(selectPrinter)            \
    X(setPrintDensity) X(setPrintSpeed) X(setPrintLabelType) X(setPrinterLanguageType)                 \
    X(setPrinterAutoShutDownTime) X(setPrinterReset) X(setPrintMode) X(getPrintSpeed)                  \
    X(getPrintLabelType) X(getPrintDensity) X(getPrinterLanguageType) X(getPrinterAutoShutDownTime)    \
    X(getPrinterSn) X(getPrinterHardwareVersion) X(getPrinterSoftwareVersion) X(initImage)             \
    X(uninitImage) X(sendData) X(receiveData) X(getPrinterHighLevelInfo) X(readFileWithBase64)         \
    X(getSpeedScope) X(getDensityScope) X(closePrinter) X(checkPrinterStatus) X(startJob) X(commitJob) \
    X(endJob) X(onPrintPageCompleted) X(getConnectPrinter) X(initLog) X(unInitLog) X(logInfo)          \
    X(enableConsoleAllLog) X(updateFirmware) X(onUpdateFirmwareCompleted) X(cancleUpdateFirmware)      \
    X(onPrintPageLengthCompleted) X(getPower) X(getPrintMode) X(getPrinterType) X(updateFrontpanel)    \
    X(cancleUpdateFrontpanel) X(initImageProcessing) X(getMacAddress) X(setPrintPaper) X(setPrintLog)  \
    X(freeDatas) X(isSupportRfid) X(resetPrinterStuts) X(getPrinterDpi) X(updatePrintCount)            \
    X(startJobEx) X(commitJobEx)
