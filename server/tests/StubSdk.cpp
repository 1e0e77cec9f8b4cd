/*
 * Builds an SdkApi table whose entries answer with fixed values and reach no printer. The entries
 * capture nothing, so the state they use is static: the last error, the logInfo counter and the
 * selectSucceeds switch. Returned texts are malloc copies to be given back through freeData, while
 * the last error is one shared object that must not be freed.
 */
#include "StubSdk.h"

#include <cstdlib>
#include <cstring>

namespace {

PrintLastError g_lastError{true, 0, nullptr};

void logInfoStub(int, const char*, ...) { ++StubSdk::logInfoCalls; }

}  // namespace

char* StubSdk::dupText(const char* text) {
    // One byte more than strlen counts, for the closing zero: "[]" takes 3 bytes. The text must
    // not be null. The memory comes from malloc because freeData calls free.
    char* p = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(p, text);
    return p;
}

SdkApi StubSdk::make() {
    SdkApi api;
    api.getAllPrinters = [] { return dupText("[]"); };
    api.getProtocolVersion = [] { return 1; };
    api.getPrintLastError = [] { return &g_lastError; };
    api.freeData = [](void* p) { std::free(p); };
    // The name buffer needs at least 9 bytes, for the 8 characters of K6T-stub and the closing
    // zero. On failure neither name nor port is written. The switch is read at each call, so a
    // test can flip it after make.
    api.selectPrinter = [](char* name, int* port) {
        if (!selectSucceeds) return false;
        std::strcpy(name, "K6T-stub");
        *port = 3;
        return true;
    };
    api.getConnectPrinter = []() -> char* { return nullptr; };
    api.closePrinter = [] { return false; };
    // Jobs: started, nothing printed, every progress poll empty.
    api.startJob = [](int, int, int, int, int pagesLeft, StartJobCallback, void*) { return pagesLeft > 0; };
    api.commitJob = [](const char*, const char*, ImageSdkStatus*) { return 0; };
    api.endJob = [] { return true; };
    api.pausePrint = [] { return true; };
    api.stopPrint = [] { return false; };
    api.resetPrinterStuts = [] {};
    api.updatePrintCount = [] { return true; };
    // The four outputs are left untouched, so a caller has nothing to read or free there.
    api.onPrintPageCompleted = [](int**, int**, double**, char***) { return false; };
    api.onUpdateFirmwareCompleted = []() -> int* { return nullptr; };
    api.isSupportRfid = [] { return false; };
    api.getRfidPara = []() -> char* { return nullptr; };
    // A null list is accepted: the loop is skipped and free does nothing with null. Otherwise the
    // elements go first and then the array, so all of them must come from malloc or be null.
    api.freeDatas = [](void** list, int count) {
        for (int i = 0; list && i < count; ++i) std::free(list[i]);
        std::free(list);
    };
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
    // v must point to an int, which is set on every call.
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
    // The cast gives the lambda the return type char*; with a bare nullptr it would be nullptr_t,
    // and the lambda would not convert to the function pointer.
    api.getPrinterSn = [] { return static_cast<char*>(nullptr); };
    api.getPrinterHardwareVersion = text;
    api.getPrinterSoftwareVersion = text;
    api.getPrinterTagID = text;
    api.getPrinterTimes = text;
    // The consumable record with members of the wrong types.
    api.getRfidPara = [] { return dupText("{\"parameter\":{\"UUID\":1,\"usedNumber\":\"2\",\"barcode\":\"b\"}}"); };
    api.setPrintLog = [] {};
    api.enableConsoleAllLog = [](bool) {};
    api.logInfo = &logInfoStub;
    // Raw data, files and updates: nothing to send, nothing read, no update runs.
    api.sendData = [](const unsigned char*, int) -> char* { return nullptr; };
    api.receiveData = []() -> char* { return nullptr; };
    api.readFileWithBase64 = [](const char*) -> char* { return nullptr; };
    api.updateFirmware = [](const char*, const char*, const char*, const char*, int) { return false; };
    api.updateFrontpanel = [](const char*, const char*, const char*) { return false; };
    api.cancleUpdateFirmware = [] { return false; };
    api.cancleUpdateFrontpanel = [] { return false; };
    api.initImage = [] { return true; };
    api.uninitImage = [] {};
    api.initLog = [](const char*) {};
    api.unInitLog = [] {};
    return api;
}
