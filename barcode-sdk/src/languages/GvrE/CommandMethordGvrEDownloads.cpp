// GvrE download of PCX pictures (GvrE printers take no BMP or font file).
#include "builder/CommandText.h"
#include "languages/GvrE/CommandMethordGvrE.h"

using bsdk::commandText;

int CommandMethordGvrE::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || length == 0 || !isValidFileName(name) || !isMonoPcx(bytes, length)) return 3;
    send(commandText("GK\"%s\"\r\nGM\"%s\"%u\r\n", name, name, length));
    return sendBytes(bytes, length);
}
