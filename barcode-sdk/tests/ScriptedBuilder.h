// A builder double for the part tests: it records every call the parts make (one text per call)
// and answers from a script (listed names, texts, values, a result code, an exception), sending
// nothing. Parts of any language get it through the builder cache's test seam.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GvrZRig.h"
#include "valdric/CommandMethordLanguage.h"

namespace bsdktest {

class ScriptedBuilder : public CommandMethordLanguage {
public:
    explicit ScriptedBuilder(Printer* p) : CommandMethordLanguage(p, LANGUAGE_GvrZ) {}

    std::vector<std::string> calls;
    // The script.
    std::vector<std::string> names;   // listed by every name-list operation
    std::string text = "TEXT";        // every text query's reply
    int value = 0;                    // every setting read
    int result = 0;                   // what every other operation returns
    unsigned int throwCode = 0;       // non-zero: every operation throws this code instead
    // What the downloads were handed.
    std::vector<unsigned char> bytes;
    std::vector<tagKeyValue> fields;

    int cmdGetPrinterStatus(tagPrinterStatus* s) override;
    int cmdGetFormatFileName(char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) override;
    int cmdGetImageFileName(char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) override;
    int cmdGetFontFileName(char* d, unsigned int cap, unsigned int* count, unsigned int* bytes) override;
    int cmdGetFormatFileContent(const char* name, char* d, unsigned int cap, unsigned int* length,
                                unsigned int* bytes) override;
    int cmdGetPrinterName(char* b, unsigned int size) override { return reply("name", b, size); }
    int cmdGetFirmwareVersion(char* b, unsigned int size) override { return reply("firmware", b, size); }
    int cmdGetSerialNumber(char* b, unsigned int size) override { return reply("serial", b, size); }
    int cmdGetPrintSpeed() override { return read("speed"); }
    int cmdGetPrintDirection() override { return read("direction"); }
    int cmdRestoreDefaults() override { return note("restoreDefaults"); }
    int cmdDeleteFile(const char* name) override { return note("delete " + std::string(name)); }
    int cmdSetClock(int mo, int d, int y, int h, int mi, int s) override;
    int cmdSetTearOffset(int offset) override { return note("tear " + std::to_string(offset)); }
    int cmdSetPrintPara(int mode, int method) override;
    int cmdSetPrintParaValue(int value) override { return note("paraValue " + std::to_string(value)); }
    int cmdSetLabelOffset(int shift, int top) override;
    int cmdStartingCounter(int flag) override { return note("counter " + std::to_string(flag)); }
    int cmdPrintStoredFormat(const char* name, const tagKeyValue* f, unsigned int count) override;
    int cmdDownloadTTF(const unsigned char* b, unsigned int n, const char* name) override;
    int cmdDownloadBMP(const unsigned char* b, unsigned int n, const char* name, int mode, int threshold) override;
    int cmdDownloadPCX(const unsigned char* b, unsigned int n, const char* name) override;
    int cmdRfidRetriesNum(int retries) override { return note("retries " + std::to_string(retries)); }

private:
    int note(const std::string& call);
    int reply(const char* call, char* buffer, unsigned int size);
    int read(const char* call);
    int list(const char* call, char* d, unsigned int cap, unsigned int* count, unsigned int* bytes);
    int download(const std::string& call, const unsigned char* b, unsigned int n);
};

// A printer of one language on the peer whose builder is a ScriptedBuilder.
class Scripted {
public:
    explicit Scripted(PrinterLanguage language);
    Printer* printer() { return rig->printer(); }
    std::unique_ptr<GvrZRig> rig;
    ScriptedBuilder* builder = nullptr;
};

// Log lines the library writes while one lives ("E " in front of error lines).
class LogLines {
public:
    LogLines();
    ~LogLines();
    std::vector<std::string> lines() const;
    // The lines that hold text.
    std::vector<std::string> with(const std::string& text) const;
};

// Open file descriptors of this process.
int openDescriptors();

}  // namespace bsdktest
