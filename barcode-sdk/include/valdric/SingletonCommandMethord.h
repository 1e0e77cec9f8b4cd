// The process-wide cache of command builders, one per printer. The language parts take their
// printer's builder here when they are made and give it back when they are destroyed; the
// builder goes with its printer's last part. Not thread-safe: the library is used from one thread
// at a time.
#pragma once
#include "valdric/CommandMethord.h"
#include "valdric/SdkExport.h"

class VALDRIC_API SingletonCommandMethord {
public:
    SingletonCommandMethord();
    virtual ~SingletonCommandMethord();

    // The builder of printer, made for language on first use (later calls return it whatever
    // the language). Each call counts as one user until release(printer). Code 2 for a null
    // printer or a language outside 2 to 6, code 13 when the printer's connection is missing or
    // disconnected. The table grows as printers come.
    static CommandMethord* findOrCreate(Printer* printer, PrinterLanguage language);
    // Gives back one use of printer's builder; the last use destroys it. Unknown printers are
    // ignored.
    static void release(Printer* printer);
    // Destroys every builder of every printer. Parts still holding one must not be used after.
    static void releaseAll();
};
