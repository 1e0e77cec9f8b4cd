/*
 * Holds a connection it does not delete and six language-specific parts that it owns. The parts
 * arrive together through setPrinterParts after construction, and the getters raise an error
 * instead of returning null.
 */
#include "valdric/Printer.h"

#include "core/SdkLog.h"
#include "valdric/ImageAndFont.h"
#include "valdric/LabelEdit.h"
#include "valdric/LabelFormat.h"
#include "valdric/PrinterConfigure.h"
#include "valdric/PrinterControl.h"
#include "valdric/PrinterQuery.h"

using namespace bsdk;

namespace {
constexpr const char* kCls = "Printer";
}

Printer::Printer(Connection* connection) : m_connection(connection) {
    if (!connection || !connection->isConnected()) failCode(kCls, kCls, 13);
}

// The parts go while the printer object still exists, because a part's binding hands its printer
// pointer back when it releases the builder.
Printer::~Printer() {
    delete m_query;
    delete m_labelEdit;
    delete m_format;
    delete m_configure;
    delete m_imageFont;
    delete m_control;
}

Connection* Printer::getConnection() const {
    // Checked again on each call, since a connection that was open at construction may have closed
    // since. Callers can therefore use the result without a null test.
    if (!m_connection || !m_connection->isConnected()) failCode(kCls, "getConnection", 13);
    return m_connection;
}

namespace {
template <class Part>
Part* partOr14(Part* part, const char* op) {
    if (!part) failCode(kCls, op, 14);
    return part;
}
}  // namespace

PrinterQuery* Printer::getPrinterQuery() const { return partOr14(m_query, "getPrinterQuery"); }
LabelEdit* Printer::getLabelEdit() const { return partOr14(m_labelEdit, "getLabelEdit"); }
PrinterControl* Printer::getPrinterControl() const { return partOr14(m_control, "getPrinterControl"); }
LabelFormat* Printer::getLabelFormat() const { return partOr14(m_format, "getLabelFormat"); }
PrinterConfigure* Printer::getPrinterConfigure() const { return partOr14(m_configure, "getPrinterConfigure"); }
ImageAndFont* Printer::getImageFont() const { return partOr14(m_imageFont, "getImageFont"); }

void Printer::setPrinterParts(PrinterQuery* query, LabelEdit* labelEdit, PrinterControl* control, LabelFormat* format,
                              PrinterConfigure* configure, ImageAndFont* imageFont) {
    // All six are tested before a slot changes, so a refused call leaves the current parts in
    // place and takes over none of the new ones.
    if (!query || !labelEdit || !control || !format || !configure || !imageFont)
        failCode(kCls, "setPrinterParts", 13);
    // The printer owns its parts: parts it is handed in place of others replace them for good.
    auto replace = [](auto*& slot, auto* part) {
        // Handing back the part already in the slot must not delete it, or the slot would keep a
        // dangling pointer.
        if (slot && slot != part) delete slot;
        slot = part;
    };
    replace(m_query, query);
    replace(m_labelEdit, labelEdit);
    replace(m_format, format);
    replace(m_configure, configure);
    replace(m_imageFont, imageFont);
    replace(m_control, control);
}
