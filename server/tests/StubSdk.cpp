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
    api.logInfo = &logInfoStub;
    api.initImage = [] { return true; };
    api.uninitImage = [] {};
    api.initLog = [](const char*) {};
    api.unInitLog = [] {};
    return api;
}
