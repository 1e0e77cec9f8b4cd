#pragma once
// Test helper: collects the glog messages of the process while it is installed. Libraries loaded
// by name log through the same glog, so their lines are caught too.
#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

class LogCapture : public google::LogSink {
public:
    LogCapture() { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&, const char* message,
              size_t length) override {
        std::lock_guard<std::mutex> lk(m_lock);
        m_lines.emplace_back(message, length);
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_lines;
    }
    bool contains(const std::string& text) const {
        std::lock_guard<std::mutex> lk(m_lock);
        for (const auto& l : m_lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_lines.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};
