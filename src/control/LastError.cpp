#include "src/control/LastError.h"

#include <mutex>

namespace {

// No text before the first write.
struct Record {
    bool success = true;
    int32_t code = 0;
    std::string text;
    bool hasText = false;
};

// The process's latest record: the last write of any thread. Allocated once and never freed, so
// a thread still at work while the process ends never writes into a destroyed record.
struct Latest {
    std::mutex lock;  // held only to copy a record in or out
    Record record;
};
Latest& latest() {
    static Latest* const l = new Latest;
    return *l;
}

// The calling thread's own record: the outcome of its own calls, clean ({true, 0}) while it has
// made none since it started.
thread_local Record t_record;
thread_local bool t_hasOwn = false;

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
    t_record.success = error.success;
    t_record.code = error.code;
    t_record.text = error.text;
    t_record.hasText = true;
    t_hasOwn = true;
    Latest& l = latest();
    std::lock_guard<std::mutex> lk(l.lock);
    l.record = t_record;
    return true;
}

int32_t LastError::code() { return t_own ? t_own->code : t_record.code; }

bool LastError::success() { return t_own ? t_own->success : t_record.success; }

std::string LastError::text() { return t_own ? t_own->text : t_record.text; }

const PrintLastError* LastError::snapshotForCaller() {
    if (t_hasOwn) {
        t_view.success = t_record.success;
        t_view.code = t_record.code;
        t_text = t_record.text;
        t_view.text = t_record.hasText ? t_text.data() : nullptr;
        return &t_view;
    }
    Latest& l = latest();
    std::lock_guard<std::mutex> lk(l.lock);
    t_view.success = l.record.success;
    t_view.code = l.record.code;
    t_text = l.record.text;
    t_view.text = l.record.hasText ? t_text.data() : nullptr;
    return &t_view;
}

void LastError::resetToLoadState() {
    t_record = Record{};
    t_hasOwn = false;
    Latest& l = latest();
    std::lock_guard<std::mutex> lk(l.lock);
    l.record = Record{};
}

LastError::OwnRecord::OwnRecord() : m_outer(t_own) { t_own = &m_record; }
LastError::OwnRecord::~OwnRecord() { t_own = m_outer; }
PrintError LastError::OwnRecord::outcome() const { return m_record; }
