#pragma once
#include <string>

#include "platform/TextCodec.h"

// The Chinese log texts of the printer code are written in the GBK code page, as the printers'
// tools expect; the sources keep them in UTF-8.
inline std::string gbkText(const std::string& utf8) {
    return platform::TextCodec::utf8ToGbk(utf8).value_or(utf8);
}
