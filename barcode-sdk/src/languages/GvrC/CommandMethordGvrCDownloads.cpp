// GvrC downloads of PCX pictures and TrueType fonts: a "! CISDF" header with the length and a
// check value, then the file bytes.
#include "builder/CommandText.h"
#include "languages/GvrC/CommandMethordGvrC.h"

using bsdk::commandText;

unsigned int CommandMethordGvrC::checkValue(const unsigned char* bytes, unsigned int length) {
    unsigned int sum = 0;
    for (unsigned int i = 0; i < length; ++i) sum = (sum + bytes[i]) & 0xFFFF;
    return (0x10000 - sum) & 0xFFFF;
}

int CommandMethordGvrC::download(const unsigned char* bytes, unsigned int length, const char* name,
                                 const char* extension) {
    if (!bytes || length == 0 || !isValidFileName(name)) return 3;
    send(commandText("! CISDF\r\n%s%s\r\n%08X\r\n%04X\r\n", name, extension, length, checkValue(bytes, length)));
    return sendBytes(bytes, length);
}

int CommandMethordGvrC::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || !isMonoPcx(bytes, length)) return 3;
    return download(bytes, length, name, ".PCX");
}

int CommandMethordGvrC::cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) {
    return download(bytes, length, name, ".TTF");
}
