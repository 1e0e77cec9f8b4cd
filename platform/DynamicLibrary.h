#pragma once
#include <string>

namespace platform {

// A shared library loaded by the name its Windows counterpart has ("qvPrinterSdk.dll" finds
// "libqvPrinterSdk.so"). The search order: the folder of the module that contains this code
// (the caller's own library or program), then the program's folder, then the system loader path.
// Not thread-safe per object; different objects may be used from different threads.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();  // does not unload: libraries loaded by name live until unload()
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Blocks while the loader runs. False on failure, with error() telling why.
    bool load(const std::string& name);
    // Only the system loader's own search for the Linux name (LD_LIBRARY_PATH, the run path of the
    // module that contains this code, the loader cache): the second try of a library that its
    // user first looked for in a folder of its own. False on failure, with error() telling why.
    bool loadFromSystemPath(const std::string& name);
    // Null when the name is not exported (error() then tells why) or nothing is loaded.
    void* symbol(const char* name) const;
    template <class Fn>
    Fn function(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }
    // False when nothing was loaded or the loader refused.
    bool unload();
    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }
    // The file the loader actually opened.
    const std::string& path() const { return m_path; }

    // "X.dll" -> "libX.so"; a Linux library name ("libz.so", "libz.so.1") is kept.
    static std::string toLinuxName(const std::string& windowsName);
    static std::string programPath();
    static std::string programDir();
    // Path of the loaded module (library or program) that contains the given address.
    static std::string modulePathOf(const void* address);
    static std::string dirName(const std::string& path);

private:
    void* m_handle = nullptr;
    mutable std::string m_error;
    std::string m_path;
};

}  // namespace platform
