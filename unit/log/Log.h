#pragma once
// The log line convention of the server, the SDK and the RFID bridge: every line goes through
// glog (whose prefix names the writing source file and line); informational messages begin with
// "[INFO]:" and failures with "[ERROR]:".
#include <glog/logging.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/TextCodec.h"

namespace qvlog {

// One log line, collected while the statement streams into it and handed to glog when the
// statement ends. The sources keep their Chinese texts in UTF-8; the log files hold them in the
// GBK code page, so the text is converted here, once for every writer. A text that is not valid
// UTF-8 (bytes from a printer, a text already in GBK) or has no GBK form is written as it is.
class GbkLine {
public:
    GbkLine(const char* file, int line, google::LogSeverity severity)
        : m_file(file), m_line(line), m_severity(severity) {}
    GbkLine(const GbkLine&) = delete;
    GbkLine& operator=(const GbkLine&) = delete;
    ~GbkLine() {
        std::string text = m_text.str();
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            if (auto gbk = platform::TextCodec::utf8ToGbk(text)) text = std::move(*gbk);
        }
        google::LogMessage(m_file, m_line, m_severity).stream() << text;
    }
    std::ostream& stream() { return m_text; }

private:
    const char* m_file;
    int m_line;
    google::LogSeverity m_severity;
    std::ostringstream m_text;
};

}  // namespace qvlog

#define QV_LOG_INFO qvlog::GbkLine(__FILE__, __LINE__, google::GLOG_INFO).stream() << "[INFO]:"
#define QV_LOG_ERROR qvlog::GbkLine(__FILE__, __LINE__, google::GLOG_ERROR).stream() << "[ERROR]:"
