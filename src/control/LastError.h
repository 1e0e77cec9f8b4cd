#pragma once
#include <cstdint>
#include <string>

#include "src/control/PrintLastError.h"

// The error value handed to the setter; the text is copied.
struct PrintError {
    bool success;
    int32_t code;
    std::string text;
};

// The library's last-error record, through which every export, internal function and printer
// object reports its outcome. Each calling thread has a record of its own: an export and the
// printer work it does run on its caller's thread, so what a caller reads after its call is that
// call's outcome, whatever other threads' exports report meanwhile, and an exchange refuses
// only because of an error of its own call (a page in flight is neither cleared nor failed by
// another client's request). Every write also becomes the process's latest record, which a
// thread that has made no call of its own reads instead.
class LastError {
public:
    // Replaces the calling thread's record and then the process's latest (under a lock held
    // only for the copy, so no writer is held up for long). Returns true. Any thread.
    static bool set(const PrintError& error);
    static bool set(bool success, int32_t code, const std::string& text) { return set(PrintError{success, code, text}); }
    // The calling thread's current code / text / success flag. Any thread.
    static int32_t code();
    static std::string text();
    static bool success();
    // An error is recorded and not yet cleared (code not 0): the printer classes send nothing
    // then. Any thread.
    static bool pending() { return code() != 0; }
    // The calling thread's record as a value (an operation run on another thread hands its
    // outcome over with it).
    static PrintError current() { return {success(), code(), text()}; }
    // The record for getPrintLastError: a copy of the calling thread's record, or of the
    // process's latest record while the thread has made no call of its own; its text stays valid
    // until this thread asks again. Any thread.
    static const PrintLastError* snapshotForCaller();
    // The calling thread's record and the process's latest back to the state right after load
    // ({true, 0, no text}); tests.
    static void resetToLoadState();
    // While one lives on a thread, that thread writes and reads this record instead of its own:
    // discovery probes under it, so that its exchanges do not refuse because of an error the
    // caller had before; what it ends with is published once, by its owner.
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
};
