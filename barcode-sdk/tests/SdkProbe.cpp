// A program that loads the barcode printer library the way a user's program does, so that the
// library's load hook runs with the folder and the environment that a test chose. It plays one
// scenario and prints the codes it met, one per line.
#include <cstdio>
#include <cstring>
#include <string>

#include "ValdricSDKForBarcodePrinter.h"

namespace {

unsigned int codeOf(void (*f)()) {
    try {
        f();
    } catch (ExceptionSDK* e) {
        unsigned int code = e->GetErrorCode();
        delete e;
        return code;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "com-connect") {
        // A serial port that does not exist: code 1.
        std::printf("%u\n", codeOf([] {
                        tagPortInfoCOM record{sizeof(tagPortInfoCOM), "COM255", 9600, 8, 0, 0, 0};
                        ConnectionCOM com(&record);
                        com.connect(nullptr);
                    }));
    } else if (scenario == "codes") {
        // Failures that need no printer: a bad record, a bad language, a missing part.
        std::printf("%u\n", codeOf([] {
                        tagPortInfo record{};
                        record.portType = PORT_TYPE_COM;
                        record.info.com.size = 31;
                        FactoryConnection factory;
                        factory.createConnection(&record);
                    }));
        std::printf("%u\n", codeOf([] {
                        FactoryPrinter factory;
                        factory.createPrinter(nullptr, LANGUAGE_GvrZ);
                    }));
        std::printf("%u\n", codeOf([] { Printer printer(nullptr); }));
    } else {
        std::fprintf(stderr, "usage: bsdk_probe com-connect|codes\n");
        return 2;
    }
    return 0;
}
