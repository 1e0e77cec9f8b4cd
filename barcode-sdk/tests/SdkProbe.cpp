// A program that loads the barcode printer library the way a user's program does, so that the
// library's load hook runs with the folder and the environment that a test chose. It plays one
// scenario and prints the codes it met, one per line.
#include <cstdio>
#include <cstdlib>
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
                        tagPortInfoCOM record{.size = sizeof(tagPortInfoCOM), .portName = "COM255", .baudRate = 9600,
                                              .dataBits = 8, .stopBits = 0, .parity = 0, .flowControl = 0};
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
    } else if (scenario == "label-checks" && argc > 2) {
        // Label editing refusals on GvrZ and GvrA printers of a network peer at 127.0.0.1:<port>.
        tagPortInfoNet record{sizeof(tagPortInfoNet), "127.0.0.1", static_cast<unsigned int>(std::atoi(argv[2]))};
        static ConnectionNet* net = nullptr;
        net = new ConnectionNet(&record);
        net->connect(nullptr);
        static FactoryPrinter* z = new FactoryPrinter;
        static FactoryPrinter* a = new FactoryPrinter;
        static LabelEdit* zEdit = z->createPrinter(net, LANGUAGE_GvrZ)->getLabelEdit();
        static LabelEdit* aEdit = a->createPrinter(net, LANGUAGE_GvrA)->getLabelEdit();
        std::printf("%u\n", codeOf([] { zEdit->printText(0, 0, "", "x", 1, 0, 1, 1, 0); }));
        std::printf("%u\n", codeOf([] { zEdit->printText(0, 0, nullptr, nullptr, 1, 0, 1, 1, 0); }));
        std::printf("%u\n", codeOf([] { zEdit->printImage(0, 0, "/no/such/picture.png"); }));
        std::printf("%u\n", codeOf([] { aEdit->endFormat(); }));
        delete a;
        delete z;
        delete net;
    } else {
        std::fprintf(stderr, "usage: bsdk_probe com-connect|codes|label-checks PORT\n");
        return 2;
    }
    return 0;
}
