#pragma once
// The function interface of the printer library qvPrinterSdk: 69 exports with plain arguments.
// Texts and arrays the library returns belong to the caller, who gives them back with freeData
// (one block) or freeDatas (an array of blocks); the buffers of receiveData and sendData and the
// last-error record belong to the library. Every export runs on its caller's thread and reports
// its outcome in the last-error record read with getPrintLastError.
#include <cstddef>
#include <cstdint>

#include "standins/qvImageSdk/qvImageSdkApi.h"
#include "src/control/PrintLastError.h"

#define QV_SDK_EXPORT __attribute__((visibility("default")))

// selectPrinter writes a name back into its caller's buffer (when asked for the first printer)
// and assumes the buffer holds this many bytes: longer names are cut to fit with their zero.
inline constexpr size_t kSelectPrinterNameCapacity = 128;

extern "C" {

// The page record commitJobNoDraw reads.
struct NoDrawJob {
    int32_t quantity;
    int32_t density;
    int32_t labelType;
    int32_t arg1;
    double arg2;
    double arg3;
    int32_t arg4;
    int32_t arg5;
    int32_t orientation;
    double marginTop;
    double marginBottom;
    double marginLeft;
    double marginRight;
    double blackPaperLength;  // set to 0.0 by commitJobNoDraw unless labelType is 2
    int32_t threshold;
};

// Hands a refused job's result text back on the caller's thread: (context, text, length).
typedef void (*StartJobCallback)(void* context, const char* text, int length);

QV_SDK_EXPORT bool cancleUpdateFirmware(void);
QV_SDK_EXPORT bool cancleUpdateFrontpanel(void);
QV_SDK_EXPORT bool checkPrinterStatus(const char* name, int comPort);
QV_SDK_EXPORT bool closePrinter(void);
QV_SDK_EXPORT int commitJob(const char* printData, const char* jobText, ImageSdkStatus* status);
QV_SDK_EXPORT int commitJobEx(const char* printData, const char* jobText, int defaultPage, int defaultQuantity);
QV_SDK_EXPORT bool commitJobNoDraw(NoDrawJob* job, int extra);
QV_SDK_EXPORT bool drawImageNoDraw(int32_t a1, double a2, double a3, int32_t a4, int32_t a5, int32_t orientation,
                                   double marginTop, double marginBottom, double marginLeft, double marginRight,
                                   double blackPaperLength, int32_t threshold, int32_t extra);
QV_SDK_EXPORT void enableConsoleAllLog(bool enable);
QV_SDK_EXPORT bool endJob(void);
QV_SDK_EXPORT bool endPage(void);
QV_SDK_EXPORT void freeData(void* p);
QV_SDK_EXPORT void freeDatas(void** list, int count);
QV_SDK_EXPORT char* getAllPrinters(void);
QV_SDK_EXPORT char* getConnectPrinter(void);
QV_SDK_EXPORT char* getDensityScope(void);
QV_SDK_EXPORT char* getMacAddress(void);
QV_SDK_EXPORT bool getPower(int* level);
QV_SDK_EXPORT bool getPrintDensity(int* density);
QV_SDK_EXPORT bool getPrintLabelType(int* labelType);
QV_SDK_EXPORT PrintLastError* getPrintLastError(void);
QV_SDK_EXPORT bool getPrintMode(int* mode);
QV_SDK_EXPORT bool getPrintSpeed(int* speed);
QV_SDK_EXPORT bool getPrinterAutoShutDownTime(int* time);
QV_SDK_EXPORT float getPrinterDpi(void);
QV_SDK_EXPORT char* getPrinterHardwareVersion(void);
QV_SDK_EXPORT char* getPrinterHighLevelInfo(void);
QV_SDK_EXPORT bool getPrinterLanguageType(int* language);
QV_SDK_EXPORT char* getPrinterSn(void);
QV_SDK_EXPORT char* getPrinterSoftwareVersion(void);
QV_SDK_EXPORT char* getPrinterTagID(void);
QV_SDK_EXPORT char* getPrinterTimes(void);
QV_SDK_EXPORT bool getPrinterType(int* typeCode);
QV_SDK_EXPORT int getProtocolVersion(void);
QV_SDK_EXPORT char* getRfidPara(void);
QV_SDK_EXPORT char* getSpeedScope(void);
QV_SDK_EXPORT bool initImage(void);
QV_SDK_EXPORT bool initImageProcessing(const char* fontFamilyPath, const char* defaultFontDir, ImageSdkStatus* status);
QV_SDK_EXPORT void initLog(const char* folder);
QV_SDK_EXPORT bool isSupportRfid(void);
QV_SDK_EXPORT void logInfo(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
QV_SDK_EXPORT bool onPrintPageCompleted(int** pages, int** pageNumbers, double** lengths, char*** epcCodes);
QV_SDK_EXPORT double* onPrintPageLengthCompleted(void);
QV_SDK_EXPORT int* onUpdateFirmwareCompleted(void);
QV_SDK_EXPORT bool pausePrint(void);
QV_SDK_EXPORT char* readFileWithBase64(const char* path);
QV_SDK_EXPORT char* receiveData(void);
QV_SDK_EXPORT void resetPrinterStuts(void);
QV_SDK_EXPORT bool resumePrint(void);
// name: in, the printer to select (or empty); out, the first printer's name when name is empty
// and *index is -1, at most kSelectPrinterNameCapacity bytes with the zero. index: the COM port.
QV_SDK_EXPORT bool selectPrinter(char* name, int* index);
QV_SDK_EXPORT char* sendData(const unsigned char* bytes, int count);
QV_SDK_EXPORT bool setPrintDensity(int density);
QV_SDK_EXPORT bool setPrintLabelType(int labelType);
QV_SDK_EXPORT void setPrintLog(void);
QV_SDK_EXPORT bool setPrintMode(int mode);
QV_SDK_EXPORT bool setPrintPaper(int paper);
QV_SDK_EXPORT bool setPrintSpeed(int speed);
QV_SDK_EXPORT bool setPrinterAutoShutDownTime(int time);
QV_SDK_EXPORT bool setPrinterLanguageType(int language);
QV_SDK_EXPORT bool setPrinterReset(void);
QV_SDK_EXPORT bool startJob(int labelType, int density, int printMode, int pageCounter, int pagesLeft,
                            StartJobCallback fn, void* context);
QV_SDK_EXPORT bool startJobEx(int labelType, int density, int printMode, int pageCounter, int pagesLeft);
QV_SDK_EXPORT bool startPage(void);
QV_SDK_EXPORT bool stopPrint(void);
QV_SDK_EXPORT void unInitLog(void);
QV_SDK_EXPORT void uninitImage(void);
QV_SDK_EXPORT bool updateFirmware(const char* fileName, const char* swVersion, const char* crc, const char* hwVersion,
                                  int printerType);
QV_SDK_EXPORT bool updateFrontpanel(const char* fileName, const char* version, const char* crc);
QV_SDK_EXPORT bool updatePrintCount(void);

}  // extern "C"
