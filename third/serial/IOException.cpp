/*
 * Builds the whole text at construction, so what() only hands out a pointer into the exception's
 * own string.
 */
#include "third/serial/Serial.h"

namespace serial {

IOException::IOException(std::string file, int line, const std::string& description, int errorNumber)
    : m_file(std::move(file)), m_line(line), m_errno(errorNumber) {
    m_what = "IO Exception: " + description + ", file " + m_file + ", line " + std::to_string(m_line) + ".";
}

}  // namespace serial
