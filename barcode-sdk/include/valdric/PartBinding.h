// What every language part shares: its class name for the log lines and its printer's builder,
// taken from the builder cache when the part is made and given back when it goes. Used by the
// language part classes only.
#pragma once
#include "valdric/CommandMethord.h"
#include "valdric/PrinterLanguage.h"
#include "valdric/SdkExport.h"

class Printer;

class VALDRIC_API PartBinding {
public:
    enum Trace {
        TRACED,  // constructor, destructor and getCommandMethord write their lines
        SILENT,  // the part writes no line at all
    };

    // Writes "<cls>: <cls>-----in.", takes the builder of (printer, language) (codes 2 and 13 of
    // the cache pass through), writes "<cls>: <cls>-----out.".
    PartBinding(const char* className, Printer* printer, PrinterLanguage language, Trace trace = TRACED);
    // Writes "<cls>: ~<cls>-----in." and gives the builder back to the cache.
    ~PartBinding();
    PartBinding(const PartBinding&) = delete;
    PartBinding& operator=(const PartBinding&) = delete;

    const char* name() const { return m_className; }
    // The builder, after the line "<cls>: getCommandMethord-----in.".
    CommandMethord* builder() const;
    void in(const char* op) const;
    void out(const char* op) const;
    // The refusal of an operation the language lacks: the in line, then code 11.
    [[noreturn]] void refuse(const char* op) const;
    // Code 11 without any line.
    [[noreturn]] static void refuseQuietly();
    // The error line "<cls>: <op>-----<reason>" and code.
    [[noreturn]] void fail(const char* op, const char* reason, unsigned int code) const;
    void error(const char* op, const char* reason) const;

private:
    const char* m_className;
    Printer* m_printer;
    Trace m_trace;
    // The printer's builder (the language part's commandMethord), from the builder cache.
    CommandMethord* commandMethord;
};
