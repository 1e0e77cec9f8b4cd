#include "src/control/LastError.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "unit/log/Log.h"

namespace {

// The one record (g_printLastError) and the mutex that guards its writes (g_lastErrorMutex).
struct Record {
    platform::Mutex mutex;
    bool success = true;
    int32_t code = 0;
    std::string text;
    bool hasText = false;  // no text before the first write
};

Record& record() {
    static Record r;
    return r;
}

// The calling thread's own record while a LastError::OwnRecord lives on it.
thread_local PrintError* t_own = nullptr;

thread_local PrintLastError t_view{true, 0, nullptr};
thread_local std::string t_text;

}  // namespace

bool LastError::set(const PrintError& error) {
    if (t_own) {
        *t_own = error;
        return true;
    }
    Record& r = record();
    if (!r.mutex.wait(platform::Clock::scaled(kWriterWaitMs))) {
        QV_LOG_ERROR << "last error not written, record busy:" << error.code << " " << error.text;
        return false;
    }
    r.success = error.success;
    r.code = error.code;
    r.text = error.text;
    r.hasText = true;
    r.mutex.release();
    return true;
}

int32_t LastError::code() {
    if (t_own) return t_own->code;
    Record& r = record();
    platform::MutexLock lk(r.mutex);
    return r.code;
}

bool LastError::success() {
    if (t_own) return t_own->success;
    Record& r = record();
    platform::MutexLock lk(r.mutex);
    return r.success;
}

std::string LastError::text() {
    if (t_own) return t_own->text;
    Record& r = record();
    platform::MutexLock lk(r.mutex);
    return r.text;
}

const PrintLastError* LastError::snapshotForCaller() {
    Record& r = record();
    platform::MutexLock lk(r.mutex);
    t_view.success = r.success;
    t_view.code = r.code;
    t_text = r.text;
    t_view.text = r.hasText ? t_text.data() : nullptr;
    return &t_view;
}

void LastError::resetToLoadState() {
    Record& r = record();
    platform::MutexLock lk(r.mutex);
    r.success = true;
    r.code = 0;
    r.text.clear();
    r.hasText = false;
}

LastError::OwnRecord::OwnRecord() : m_outer(t_own) { t_own = &m_record; }
LastError::OwnRecord::~OwnRecord() { t_own = m_outer; }
PrintError LastError::OwnRecord::outcome() const { return m_record; }

platform::Mutex& LastError::recordMutex() { return record().mutex; }
