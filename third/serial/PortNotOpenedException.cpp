/*
 * Wraps the name of the refused call into a finished text.
 */
#include "third/serial/Serial.h"

namespace serial {

PortNotOpenedException::PortNotOpenedException(const std::string& description)
    : m_what("PortNotOpenedException " + description + " failed.") {}

}  // namespace serial
