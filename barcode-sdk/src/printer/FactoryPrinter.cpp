/*
 * Builds a printer for an open connection: finds the language's row in the table, has the row make
 * the six parts and gives them to the printer. The factory keeps the printer in m_printer and
 * deletes it in its destructor, so a caller must not delete it or use it after the factory is
 * gone.
 */
#include "valdric/FactoryPrinter.h"

#include <memory>

#include "core/LibraryFolder.h"
#include "core/SdkLog.h"
#include "printer/LanguageTable.h"

using namespace bsdk;

namespace {
constexpr const char* kCls = "FactoryPrinter";
}

FactoryPrinter::FactoryPrinter() { logIn(kCls, kCls); }

FactoryPrinter::~FactoryPrinter() {
    logIn(kCls, "~FactoryPrinter");
    delete m_printer;
}

Printer* FactoryPrinter::createPrinter(Connection* connection, PrinterLanguage language) {
    const char* op = "createPrinter";
    logIn(kCls, op);
    if (!connection || !connection->isConnected()) raise(2);
    int resolved = language;
    // The language named in the settings replaces the placeholder value, so that the parts are
    // made with a real language.
    if (language == LANGUAGE_FROM_CONFIG) resolved = languageNamed(configValue("BasicSettings", "CurLanguage", "GvrZ")).language;
    Printer* printer = new Printer(connection);
    // Kept before the lookup below can raise, so the destructor still frees the printer then.
    m_printer = printer;
    const LanguageRow* row = findLanguage(resolved);
    if (!row) raise(2);
    const auto lang = static_cast<PrinterLanguage>(resolved);
    // Parts made before a part that fails are destroyed with it: nothing is left half-built.
    std::unique_ptr<PrinterQuery> query(row->makeQuery(printer, lang));
    std::unique_ptr<LabelEdit> labelEdit(row->makeLabelEdit(printer, lang));
    std::unique_ptr<PrinterControl> control(row->makeControl(printer, lang));
    std::unique_ptr<LabelFormat> format(row->makeFormat(printer, lang));
    std::unique_ptr<ImageAndFont> imageFont(row->makeImageFont(printer, lang));
    std::unique_ptr<PrinterConfigure> configure(row->makeConfigure(printer, lang));
    // The guards let go after all six parts exist. Note that configure goes before imageFont here,
    // though it was made after it.
    printer->setPrinterParts(query.release(), labelEdit.release(), control.release(), format.release(),
                             configure.release(), imageFont.release());
    logOut(kCls, op);
    return printer;
}
