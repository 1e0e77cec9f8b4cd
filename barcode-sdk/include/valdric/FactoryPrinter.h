// Builds a Printer of one command language with its six parts on a connected connection.
#pragma once
#include "valdric/Printer.h"

class VALDRIC_API FactoryPrinter {
public:
    FactoryPrinter();
    // Deletes the printer of the last createPrinter call, which deletes its parts.
    virtual ~FactoryPrinter();
    FactoryPrinter(const FactoryPrinter&) = delete;
    FactoryPrinter& operator=(const FactoryPrinter&) = delete;

    // LANGUAGE_FROM_CONFIG reads "CurLanguage" of "Config.ini" (default GvrZ). Code 2 for a null
    // or unconnected connection or a language outside 2 to 6 (a partless printer then stays with
    // the factory). A part that cannot be built destroys the parts made before it. The printer of
    // an earlier call is handed over to the caller, who may delete it.
    Printer* createPrinter(Connection* connection, PrinterLanguage language);

private:
    Printer* m_printer = nullptr;
};

// Placeholders the library has always exported; nothing uses them.
class VALDRIC_API CValdricSDKForBarcodePrinter {
public:
    CValdricSDKForBarcodePrinter();
};
VALDRIC_API extern unsigned int nValdricSDKForBarcodePrinter;
VALDRIC_API unsigned int fnValdricSDKForBarcodePrinter();
