#include "service/ServiceLog.h"

#include <cerrno>
#include <fstream>
#include <mutex>

#include "platform/TextCodec.h"

namespace {

std::mutex g_lock;
std::ofstream g_stream;

}  // namespace

bool ServiceLog::open(const std::string& path, int* errorNumber) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (g_stream.is_open()) g_stream.close();
    g_stream.clear();
    errno = 0;
    g_stream.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (errorNumber) *errorNumber = g_stream.is_open() ? 0 : (errno ? errno : EIO);
    return g_stream.is_open();
}

void ServiceLog::close() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (g_stream.is_open()) g_stream.close();
}

void ServiceLog::entry(const std::string& text) {
    const std::string line = platform::TextCodec::utf8ToGbk(text).value_or(text) + "\n";
    std::lock_guard<std::mutex> lk(g_lock);
    if (!g_stream.is_open()) return;
    g_stream << line;
    g_stream.flush();
}

void ServiceLog::entry(const std::string& text, long number) { entry(text + std::to_string(number)); }
