#include "src/control/LastError.h"

namespace {

// The calling thread's record; no text before its first write.
struct Record {
    bool success = true;
    int32_t code = 0;
    std::string text;
    bool hasText = false;
};
thread_local Record t_record;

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
    return true;
}

int32_t LastError::code() { return t_own ? t_own->code : t_record.code; }

bool LastError::success() { return t_own ? t_own->success : t_record.success; }

std::string LastError::text() { return t_own ? t_own->text : t_record.text; }

const PrintLastError* LastError::snapshotForCaller() {
    t_view.success = t_record.success;
    t_view.code = t_record.code;
    t_text = t_record.text;
    t_view.text = t_record.hasText ? t_text.data() : nullptr;
    return &t_view;
}

void LastError::resetToLoadState() { t_record = Record{}; }

LastError::OwnRecord::OwnRecord() : m_outer(t_own) { t_own = &m_record; }
LastError::OwnRecord::~OwnRecord() { t_own = m_outer; }
PrintError LastError::OwnRecord::outcome() const { return m_record; }
