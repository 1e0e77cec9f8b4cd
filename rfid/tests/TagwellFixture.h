#pragma once
// The RFID box library as a program meets it: a fresh copy of the built library with the reader
// library beside it, loaded by name; boxes on pseudo-terminals registered in a port map of the
// test's own; the reader's script and call log; and what goes to standard output meanwhile.
#include <memory>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "rfid/Tagwell.h"

// Pseudo-terminals registered in a temporary port map (QV_PORT_MAP points at it).
class BoxPorts {
public:
    BoxPorts();
    ~BoxPorts();
    // A pseudo-terminal as COM<com> with the hardware id (the box's by default).
    void add(int com, const std::string& hardwareId = "USB\\VID_10C4&PID_EA60&REV_0100");

private:
    std::string m_map;
    std::vector<int> m_fds;
};

// The reader's script file and call log (QV_UHF_SCRIPT and QV_UHF_CALL_LOG point at them).
class ReaderFiles {
public:
    ReaderFiles();
    ~ReaderFiles();
    // Replaces the script (a new file renamed over the old, so the reader reloads it).
    void script(const std::string& text);
    // The call log's lines; with a function name only that function's.
    std::vector<std::string> calls(const std::string& function = {}) const;
    void clearCalls();

private:
    std::string m_dir;
    int m_version = 0;
};

// A copy of libTagwell.so in a folder of its own with the reader library beside it (as
// libUHFReader18.so; none when readerFile is empty), so every copy starts with fresh state.
class TagwellCopy {
public:
    // readerFile: a path to the reader library to place beside the copy.
    explicit TagwellCopy(const std::string& readerFile = defaultReader());
    ~TagwellCopy();
    static std::string defaultReader();
    static std::string testLibrary(const std::string& fileName);
    static std::string builtTagwell();

    template <class Fn>
    Fn* fn(const char* name) {
        return reinterpret_cast<Fn*>(m_lib.symbol(name));
    }

private:
    std::string m_dir;
    platform::DynamicLibrary m_lib;
};

#define TAGWELL_FN(copy, name) (copy).fn<decltype(::name)>(#name)

// Everything written to file descriptor 1 while it lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string text();  // what was written so far

private:
    int m_saved = -1;
    std::string m_path;
};
