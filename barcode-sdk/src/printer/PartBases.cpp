// The six part base classes: they keep their printer; the language classes do the rest.
#include "valdric/ImageAndFont.h"
#include "valdric/LabelEdit.h"
#include "valdric/LabelFormat.h"
#include "valdric/PrinterConfigure.h"
#include "valdric/PrinterControl.h"
#include "valdric/PrinterQuery.h"

// The language parameter is unnamed because the bases do not keep it; a derived class passes it to
// its own binding as well.
PrinterQuery::PrinterQuery(Printer* printer, PrinterLanguage) : m_printer(printer) {}
// The defaulted destructors leave m_printer alone. The printer owns its parts and deletes them, so
// a part that deleted its printer would start the same destruction again.
PrinterQuery::~PrinterQuery() = default;
LabelEdit::LabelEdit(Printer* printer, PrinterLanguage) : m_printer(printer) {}
LabelEdit::~LabelEdit() = default;
PrinterControl::PrinterControl(Printer* printer, PrinterLanguage) : m_printer(printer) {}
PrinterControl::~PrinterControl() = default;
LabelFormat::LabelFormat(Printer* printer, PrinterLanguage) : m_printer(printer) {}
LabelFormat::~LabelFormat() = default;
PrinterConfigure::PrinterConfigure(Printer* printer, PrinterLanguage) : m_printer(printer) {}
PrinterConfigure::~PrinterConfigure() = default;
ImageAndFont::ImageAndFont(Printer* printer, PrinterLanguage) : m_printer(printer) {}
ImageAndFont::~ImageAndFont() = default;
