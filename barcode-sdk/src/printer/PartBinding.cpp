/*
 * Ties a part to the shared builder of its printer and gives it one way to log and to raise
 * errors. The constructor obtains the builder and the destructor releases it; in between, the part
 * brackets its work with in and out.
 */
#include "valdric/PartBinding.h"

#include <string>

#include "core/SdkLog.h"
#include "valdric/SingletonCommandMethord.h"

PartBinding::PartBinding(const char* className, Printer* printer, PrinterLanguage language, Trace trace)
    : m_className(className), m_printer(printer), m_trace(trace), commandMethord(nullptr) {
    if (m_trace != SILENT) bsdk::logIn(m_className, m_className);
    commandMethord = SingletonCommandMethord::findOrCreate(printer, language);
    if (m_trace != SILENT) bsdk::logOut(m_className, m_className);
}

PartBinding::~PartBinding() {
    // The log text is the class name with a tilde in front, the counterpart of the constructor's
    // line.
    if (m_trace != SILENT) bsdk::logIn(m_className, (std::string("~") + m_className).c_str());
    SingletonCommandMethord::release(m_printer);
    commandMethord = nullptr;
}

CommandMethord* PartBinding::builder() const {
    if (m_trace != SILENT) bsdk::logIn(m_className, "getCommandMethord");
    return commandMethord;
}

void PartBinding::in(const char* op) const {
    if (m_trace != SILENT) bsdk::logIn(m_className, op);
}

void PartBinding::out(const char* op) const {
    if (m_trace != SILENT) bsdk::logOut(m_className, op);
}

void PartBinding::refuse(const char* op) const {
    // Writes the in line itself, so callers refuse before calling in.
    in(op);
    bsdk::raise(11);
}

void PartBinding::refuseQuietly() { bsdk::raise(11); }

// Only logs, which lets a caller rethrow an exception it already holds.
void PartBinding::error(const char* op, const char* reason) const {
    if (m_trace != SILENT) bsdk::logError(m_className, op, reason);
}

void PartBinding::fail(const char* op, const char* reason, unsigned int code) const {
    error(op, reason);
    bsdk::raise(code);
}
