// GvrT downloads: pictures and fonts as "~DY" files, as GvrZ printers store them, and PCX pictures.
#include "builder/DyDownload.h"
#include "languages/GvrT/CommandMethordGvrT.h"

int CommandMethordGvrT::cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode,
                                       int threshold) {
    return bsdk::downloadBmpAsDY(*this, bmp, size, name, mode, threshold);
}

int CommandMethordGvrT::cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) {
    return bsdk::downloadAsDY(*this, name, "b,T", bytes, length);
}

int CommandMethordGvrT::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || !isMonoPcx(bytes, length)) return 3;
    return bsdk::downloadAsDY(*this, name, "B,X", bytes, length);
}
