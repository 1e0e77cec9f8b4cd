#include "StubSdk.h"

#include <cstdlib>
#include <cstring>

namespace {

PrintLastError g_lastError{true, 0, nullptr};

char* dupText(const char* text) {
    char* p = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(p, text);
    return p;
}

void logInfoStub(int, const char*, ...) { ++StubSdk::logInfoCalls; }

}  // namespace

SdkApi StubSdk::make() {
    SdkApi api;
    api.getAllPrinters = [] { return dupText("[]"); };
    api.getProtocolVersion = [] { return 1; };
    api.getPrintLastError = [] { return &g_lastError; };
    api.freeData = [](void* p) { std::free(p); };
    api.selectPrinter = [](char* name, int* port) {
        if (!selectSucceeds) return false;
        std::strcpy(name, "K6T-stub");
        *port = 3;
        return true;
    };
    api.getConnectPrinter = []() -> char* { return nullptr; };
    api.closePrinter = [] { return false; };
    // Settings refuse, integer getters answer 3, text getters answer a text (the consumable record
    // with members of the wrong types).
    const auto refuse = [](int) { return false; };
    api.setPrintDensity = refuse;
    api.setPrintSpeed = refuse;
    api.setPrintLabelType = refuse;
    api.setPrinterLanguageType = refuse;
    api.setPrinterAutoShutDownTime = refuse;
    api.setPrintMode = refuse;
    api.setPrintPaper = refuse;
    api.setPrinterReset = [] { return true; };
    const auto three = [](int* v) {
        *v = 3;
        return true;
    };
    api.getPower = three;
    api.getPrintDensity = three;
    api.getPrintLabelType = three;
    api.getPrintMode = three;
    api.getPrintSpeed = three;
    api.getPrinterAutoShutDownTime = three;
    api.getPrinterLanguageType = three;
    api.getPrinterType = three;
    const auto text = [] { return dupText("{\"capStatus\":1,\"power\":2}"); };
    api.getDensityScope = text;
    api.getSpeedScope = text;
    api.getPrinterHighLevelInfo = text;
    api.getMacAddress = text;
    api.getPrinterSn = [] { return static_cast<char*>(nullptr); };
    api.getPrinterHardwareVersion = text;
    api.getPrinterSoftwareVersion = text;
    api.getPrinterTagID = text;
    api.getPrinterTimes = text;
    api.getRfidPara = [] { return dupText("{\"parameter\":{\"UUID\":1,\"usedNumber\":\"2\",\"barcode\":\"b\"}}"); };
    api.setPrintLog = [] {};
    api.enableConsoleAllLog = [](bool) {};
    api.logInfo = &logInfoStub;
    api.initImage = [] { return true; };
    api.uninitImage = [] {};
    api.initLog = [](const char*) {};
    api.unInitLog = [] {};
    return api;
}
