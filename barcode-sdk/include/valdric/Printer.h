// A printer: its connection (not owned) and its six parts (owned).
#pragma once
#include "valdric/Connection.h"
#include "valdric/PrinterLanguage.h"
#include "valdric/SdkExport.h"

class PrinterQuery;
class LabelEdit;
class PrinterControl;
class LabelFormat;
class PrinterConfigure;
class ImageAndFont;

class VALDRIC_API Printer {
public:
    // Code 13 when the connection is null or not connected.
    explicit Printer(Connection* connection);
    // Deletes the parts: query, label editing, label format, configuration, image and font,
    // control. The connection is left to its owner.
    virtual ~Printer();
    // The printer owns its parts: a copy would delete them twice.
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Code 13 when the connection is missing or no longer connected (tested on every call).
    Connection* getConnection() const;
    // Code 14 while the parts are not set.
    PrinterQuery* getPrinterQuery() const;
    LabelEdit* getLabelEdit() const;
    PrinterControl* getPrinterControl() const;
    LabelFormat* getLabelFormat() const;
    PrinterConfigure* getPrinterConfigure() const;
    ImageAndFont* getImageFont() const;

    // Takes ownership of six parts, all non-null (else code 13 and nothing changes). Parts set
    // before and not passed again are deleted.
    void setPrinterParts(PrinterQuery* query, LabelEdit* labelEdit, PrinterControl* control, LabelFormat* format,
                         PrinterConfigure* configure, ImageAndFont* imageFont);

private:
    Connection* m_connection;
    PrinterQuery* m_query = nullptr;
    LabelEdit* m_labelEdit = nullptr;
    PrinterControl* m_control = nullptr;
    LabelFormat* m_format = nullptr;
    PrinterConfigure* m_configure = nullptr;
    ImageAndFont* m_imageFont = nullptr;
};
