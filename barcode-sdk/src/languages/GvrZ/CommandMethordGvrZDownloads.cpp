// GvrZ downloads of pictures and fonts, stored with "~DY" (GvrZ printers take no PCX file).
#include "builder/DyDownload.h"
#include "languages/GvrZ/CommandMethordGvrZ.h"

int CommandMethordGvrZ::cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode,
                                       int threshold) {
    return bsdk::downloadBmpAsDY(*this, bmp, size, name, mode, threshold);
}

int CommandMethordGvrZ::cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) {
    return bsdk::downloadAsDY(*this, name, "b,T", bytes, length);
}
