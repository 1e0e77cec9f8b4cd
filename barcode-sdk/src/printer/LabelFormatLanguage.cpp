/*
 * Checks the arguments of the stored-format operations before anything reaches the printer. Each
 * operation turns away languages that refuse it, writes its in line, checks, does the work, and
 * writes its out line only if nothing was raised. The checks have no return after them: they rely
 * on fail and refuse not coming back.
 */
#include "printer/LabelFormatLanguage.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "valdric/Connection.h"
#include "valdric/ExceptionSDK.h"
#include "valdric/Printer.h"

LabelFormatLanguage::LabelFormatLanguage(Printer* printer, PrinterLanguage language, const char* className,
                                         const FormatTraits& traits)
    : LabelFormat(printer, language), m_binding(className, printer, language), m_traits(traits) {}

void LabelFormatLanguage::downloadFormat(const char* file_path) {
    const char* op = "downloadFormat";
    if (m_traits.refused) m_binding.refuse(op);
    m_binding.in(op);
    if (!file_path) m_binding.fail(op, "file_path is NULL.", 6);
    if (!*file_path) m_binding.fail(op, "file_path is invalid.", 6);
    // The file goes as the user wrote it; the connection reads only regular files.
    getCommandMethord()->getPrinter()->getConnection()->write(file_path);
    m_binding.out(op);
}

void LabelFormatLanguage::printStoredFormat(const char* format_name, tagKeyValue* key_value, unsigned int key_num) {
    const char* op = "printStoredFormat";
    if (m_traits.refused) m_binding.refuse(op);
    m_binding.in(op);
    if (!format_name || !key_value) m_binding.fail(op, "format_name or key_value is NULL.", 2);
    if (key_num == 0) m_binding.fail(op, "key_num is 0.", 2);
    if (!*format_name) m_binding.fail(op, "format_name is invalid.", 2);
    for (unsigned int i = 0; i < key_num; ++i) {
        // A value without a terminator in its field is refused like an over-long one.
        const size_t length = strnlen(key_value[i].value, sizeof key_value[i].value);
        // A field filled to its last byte without a terminator measures kMaxValue + 1 here, so the
        // upper bound catches it. All values are checked before the first copy is made.
        if (length == 0 || length > kMaxValue)
            m_binding.fail(("key_value[" + std::to_string(i) + "].value").c_str(), "value is invalid.", 2);
    }
    const std::string name = std::string(format_name) + (m_traits.formatExtension ? ".ZPL" : "");
    // The builder sees copies whose keys are zero, whatever the caller put there.
    std::unique_ptr<tagKeyValue[]> fields(new (std::nothrow) tagKeyValue[key_num]());
    if (!fields) m_binding.fail(op, "MEMORY_OPERATE_ERROR.", 8);
    // At most kMaxValue characters are copied into zeroed storage, so the last byte of each value
    // stays zero and terminates it.
    for (unsigned int i = 0; i < key_num; ++i)
        std::memcpy(fields[i].value, key_value[i].value, strnlen(key_value[i].value, kMaxValue));
    try {
        getCommandMethord()->cmdPrintStoredFormat(name.c_str(), fields.get(), key_num);
    } catch (ExceptionSDK*) {
        // Exceptions travel as pointers here; the same one is passed on after logging, and the out
        // line is skipped.
        m_binding.error(op, "printStoredFormat failed.");
        throw;
    }
    m_binding.out(op);
}
