#pragma once
#include <cstdint>
#include <string>

#include "platform/Mutex.h"
#include "src/control/PrintLastError.h"

// The error value handed to the setter; the text is copied.
struct PrintError {
    bool success;
    int32_t code;
    std::string text;
};

// The library's one process-wide last-error record. Every export, internal function and
// printer object reports its outcome here.
class LastError {
public:
    static constexpr uint32_t kWriterWaitMs = 5000;

    // Replaces the record. Blocks up to kWriterWaitMs for the record's mutex; a writer that
    // does not get it in time writes nothing (and logs), so two writers never replace it at once.
    // Returns whether the record was written. Any thread.
    static bool set(const PrintError& error);
    static bool set(bool success, int32_t code, const std::string& text) { return set(PrintError{success, code, text}); }
    // The current code / text / success flag, read under the record's mutex. Any thread.
    static int32_t code();
    static std::string text();
    static bool success();
    // An error is recorded and not yet cleared (code not 0): the printer classes send nothing
    // then. Any thread.
    static bool pending() { return code() != 0; }
    // The record for getPrintLastError: a copy made now for the calling thread, whose text stays
    // valid until this thread asks again, whatever other threads write meanwhile.
    static const PrintLastError* snapshotForCaller();
    // Back to the state right after load ({true, 0, no text}); for tests.
    static void resetToLoadState();
    // While one lives on a thread, that thread writes and reads a record of its own instead of the
    // shared one: discovery probes under it, so that its exchanges neither overwrite what other
    // exports report nor refuse because of it; what it ends with is published once, by its owner.
    class OwnRecord {
    public:
        OwnRecord();
        ~OwnRecord();
        OwnRecord(const OwnRecord&) = delete;
        OwnRecord& operator=(const OwnRecord&) = delete;
        PrintError outcome() const;

    private:
        PrintError m_record{true, 0, "no error!"};
        PrintError* m_outer;
    };
    // The record's own mutex, held only around one replacement (tests hold it to stand for a
    // stuck writer).
    static platform::Mutex& recordMutex();
};
