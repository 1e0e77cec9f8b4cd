/*
 * Forwards printer settings to the language's builder, with the log lines around each call.
 * Operations that some languages lack are tested against the traits first; the rest go straight
 * through. Numeric settings are passed on as given, so checking their ranges is not done here.
 */
#include "printer/PrinterConfigureLanguage.h"

#include <cstring>

PrinterConfigureLanguage::PrinterConfigureLanguage(Printer* printer, PrinterLanguage language, const char* className,
                                                   const ConfigureTraits& traits)
    : PrinterConfigure(printer, language), m_binding(className, printer, language), m_traits(traits) {}

// The refused field is a bit mask, so one language can refuse several operations. Call this before
// the in line is written: refuse writes its own, and the log would otherwise show the operation
// entered twice.
void PrinterConfigureLanguage::refuseIf(uint32_t operation, const char* op) const {
    if (m_traits.refused & operation) m_binding.refuse(op);
}

// The shared frame for operations that need one builder call. The callable runs before pass
// returns, so the lambdas can capture the caller's parameters by reference. If it throws, the out
// line is not written.
template <class Call>
void PrinterConfigureLanguage::pass(const char* op, Call call) {
    m_binding.in(op);
    call(getCommandMethord());
    m_binding.out(op);
}

void PrinterConfigureLanguage::restoreDefaults() {
    pass("restoreDefaults", [](CommandMethord* b) { b->cmdRestoreDefaults(); });
}

void PrinterConfigureLanguage::deleteFile(const char* file_name) {
    const char* op = "deleteFile";
    m_binding.in(op);
    if (!file_name) m_binding.fail(op, "file_name is NULL.", 2);
    const size_t length = strnlen(file_name, kNameBuffer);
    // The scan stops at kNameBuffer, so a result of that size means no terminator was found within
    // the buffer's length. The longest accepted name has kNameBuffer - 1 characters.
    if (length == 0 || length >= kNameBuffer) m_binding.fail(op, "file_name is invalid.", 2);
    // Zero filling supplies the terminator, as the copy below leaves it out.
    char name[kNameBuffer] = {};
    std::memcpy(name, file_name, length);
    getCommandMethord()->cmdDeleteFile(name);
    m_binding.out(op);
}

void PrinterConfigureLanguage::formatFlash() {
    pass("formatFlash", [](CommandMethord* b) { b->cmdFormatFlash(); });
}

void PrinterConfigureLanguage::setClock(int month, int day, int year, int hour, int minute, int second) {
    pass("setClock", [&](CommandMethord* b) { b->cmdSetClock(month, day, year, hour, minute, second); });
}

void PrinterConfigureLanguage::setPrintSpeed(int speed) {
    pass("setPrintSpeed", [&](CommandMethord* b) { b->cmdSetPrintSpeed(speed); });
}

void PrinterConfigureLanguage::setDensity(int density) {
    pass("setDensity", [&](CommandMethord* b) { b->cmdSetDensity(density); });
}

void PrinterConfigureLanguage::setPaperMode(int mode) {
    pass("setPaperMode", [&](CommandMethord* b) { b->cmdSetPaperMode(mode); });
}

void PrinterConfigureLanguage::setTearOffset(int offset) {
    refuseIf(ConfigureTraits::TearOffset, "setTearOffset");
    pass("setTearOffset", [&](CommandMethord* b) { b->cmdSetTearOffset(offset); });
}

void PrinterConfigureLanguage::setPrintPara(int mode, int method, int value) {
    const char* op = "setPrintPara";
    refuseIf(ConfigureTraits::PrintPara, op);
    m_binding.in(op);
    getCommandMethord()->cmdSetPrintPara(mode, method);
    // The value goes out as a second command after mode and method, and only for languages whose
    // traits ask for it; for the others the argument has no effect. Two builder calls are why this
    // method does not use pass.
    if (m_traits.printParaValue) getCommandMethord()->cmdSetPrintParaValue(value);
    m_binding.out(op);
}

void PrinterConfigureLanguage::setLabelOffset(int shift, int top) {
    refuseIf(ConfigureTraits::LabelOffset, "setLabelOffset");
    pass("setLabelOffset", [&](CommandMethord* b) { b->cmdSetLabelOffset(shift, top); });
}

void PrinterConfigureLanguage::setPrintDirection(int direction) {
    pass("setPrintDirection", [&](CommandMethord* b) { b->cmdSetPrintDirection(direction); });
}

int PrinterConfigureLanguage::bindPrinter(unsigned int) {
    m_binding.in("bindPrinter");
    return 0;
}

void PrinterConfigureLanguage::StartingCounter(bool flag) {
    refuseIf(ConfigureTraits::Counter, "StartingCounter");
    // The builder takes a number, so true is sent as 1 and false as 0.
    pass("StartingCounter", [&](CommandMethord* b) { b->cmdStartingCounter(flag ? 1 : 0); });
}

void PrinterConfigureLanguage::StopCounting() {
    refuseIf(ConfigureTraits::Counter, "StopCounting");
    pass("StopCounting", [](CommandMethord* b) { b->cmdStopCounting(); });
}
