/*
 * Appends text lines to one log file shared by the whole process; a mutex guards the stream, so
 * entries from several threads do not mix. Text is converted to GBK, and entries are dropped while
 * no file is open.
 */
#include "service/ServiceLog.h"

#include <cerrno>
#include <fstream>
#include <mutex>

#include "platform/TextCodec.h"

namespace {

std::mutex g_lock;
std::ofstream serviceLogStream;

}  // namespace

bool ServiceLog::open(const std::string& path, int* errorNumber) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (serviceLogStream.is_open()) serviceLogStream.close();
    serviceLogStream.clear();
    // Cleared so that a failure does not report an older error; if the open sets none, EIO stands
    // in.
    errno = 0;
    serviceLogStream.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (errorNumber) *errorNumber = serviceLogStream.is_open() ? 0 : (errno ? errno : EIO);
    return serviceLogStream.is_open();
}

void ServiceLog::close() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (serviceLogStream.is_open()) serviceLogStream.close();
}

void ServiceLog::entry(const std::string& text) {
    // Text that cannot be converted is written as it came.
    const std::string line = platform::TextCodec::utf8ToGbk(text).value_or(text) + "\n";
    std::lock_guard<std::mutex> lk(g_lock);
    if (!serviceLogStream.is_open()) return;
    serviceLogStream << line;
    serviceLogStream.flush();
}

// Nothing is put between the two: "port " with 3 gives "port 3".
void ServiceLog::entry(const std::string& text, long number) { entry(text + std::to_string(number)); }
