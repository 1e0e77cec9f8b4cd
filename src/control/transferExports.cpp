// Raw data exports.
#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"

using namespace sdk;

extern "C" {

char* receiveData(void) {
    return withPrinter<char*>(true, {23}, nullptr,
                              [](cPrinter& p) { return reinterpret_cast<char*>(p.receiveData()); });
}

char* sendData(const unsigned char* bytes, int count) {
    return withPrinter<char*>(true, {23}, nullptr, [&](cPrinter& p) -> char* {
        if (!p.sendData(bytes, count)) return nullptr;
        return reinterpret_cast<char*>(p.receiveData());
    });
}

// Reading files for clients comes with the data transfer requests.
char* readFileWithBase64(const char*) { return nullptr; }

}  // extern "C"
