// The stored-format part of a printer: send a format file, print a stored format with values.
#pragma once
#include "valdric/PrinterLanguage.h"
#include "valdric/Records.h"
#include "valdric/SdkExport.h"

class Printer;

class VALDRIC_API LabelFormat {
public:
    LabelFormat(Printer* printer, PrinterLanguage language);
    virtual ~LabelFormat();
    LabelFormat(const LabelFormat&) = delete;
    LabelFormat& operator=(const LabelFormat&) = delete;

    virtual void downloadFormat(const char* file_path) = 0;
    virtual void printStoredFormat(const char* format_name, tagKeyValue* key_value, unsigned int key_num) = 0;

protected:
    Printer* getPrinter() const { return m_printer; }

private:
    Printer* m_printer;
};
