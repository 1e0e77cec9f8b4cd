// GvrA downloads of BMP and PCX pictures into the module of the stored name's drive.
#include <string>

#include "builder/CommandText.h"
#include "core/MallocBuffer.h"
#include "languages/GvrA/CommandMethordGvrA.h"

using bsdk::commandText;

namespace {

// The module letter of a stored name's drive: A for R, B for E. 0 or the split's error.
int moduleOf(const char* path, char* module, std::string& name) {
    std::string drive;
    if (int r = CommandMethordLanguage::storedName(path, drive, name)) return r;
    *module = drive == "R" ? 'A' : 'B';
    return 0;
}

}  // namespace

int CommandMethordGvrA::cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode,
                                       int threshold) {
    if (!bmp || size == 0) return 3;
    char module = 0;
    std::string file;
    if (int r = moduleOf(name, &module, file)) return r;
    unsigned char* mono = nullptr;
    unsigned int monoSize = 0;
    if (int r = convertBmpForPrinter(bmp, size, &mono, &monoSize, mode, threshold)) return r;
    bsdk::MallocBuffer owned(mono);
    send(commandText("\x01" "D\r\n\x02I%cB%s\r", module, file.c_str()));
    sendBytes(mono, monoSize);
    return send("\x02H\r\n");
}

int CommandMethordGvrA::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || length == 0 || !isMonoPcx(bytes, length)) return 3;
    char module = 0;
    std::string file;
    if (int r = moduleOf(name, &module, file)) return r;
    send(commandText("\x01" "D\r\n\x02I%cP%s\r", module, file.c_str()));
    sendBytes(bytes, length);
    return send("\x02H\r\n");
}
