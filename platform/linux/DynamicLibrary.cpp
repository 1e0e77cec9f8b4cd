/*
 * Loads shared libraries by Windows or Linux name and looks up symbols in them. Names first go
 * through toLinuxName; for a bare name, load then tries this module's folder, the program's folder
 * and the system search path, while loadFromSystemPath uses the last alone. An object holds one
 * handle at a time, and a new load drops the old library first, so a failed load leaves none.
 * Failed loads and lookups leave their text in m_error.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

// Only s is lowered, so suffix must be given in lower case.
bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

// Its address lies in the module this code is linked into, which lets dladdr find that module's
// file.
void anchor() {}

}  // namespace

DynamicLibrary::~DynamicLibrary() = default;

// Keeps the directory and changes only the file name: "bin/Codec.DLL" becomes "bin/libCodec.so",
// while "libz.so.1" is returned as it is.
std::string DynamicLibrary::toLinuxName(const std::string& windowsName) {
    std::string dir, base = windowsName;
    auto slash = windowsName.find_last_of("/\\");
    if (slash != std::string::npos) {
        dir = windowsName.substr(0, slash + 1);
        base = windowsName.substr(slash + 1);
    }
    if (endsWithNoCase(base, ".so") || base.find(".so.") != std::string::npos) return dir + base;
    if (endsWithNoCase(base, ".dll")) base.resize(base.size() - 4);
    if (base.rfind("lib", 0) != 0) base = "lib" + base;
    return dir + base + ".so";
}

std::string DynamicLibrary::dirName(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string DynamicLibrary::programPath() {
    char buf[PATH_MAX];
    // readlink adds no final null; one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    buf[n] = '\0';
    return buf;
}

std::string DynamicLibrary::programDir() { return dirName(programPath()); }

std::string DynamicLibrary::modulePathOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::string p = info.dli_fname;
    // The main program reports the name it was started with; resolve it.
    if (p.find('/') == std::string::npos) return programPath();
    char real[PATH_MAX];
    if (realpath(p.c_str(), real)) return real;
    return p;
}

bool DynamicLibrary::load(const std::string& name) {
    if (m_handle) unload();
    const std::string file = toLinuxName(name);
    std::vector<std::string> candidates;
    if (file.find('/') != std::string::npos) {
        candidates.push_back(file);
    } else {
        candidates.push_back(dirName(modulePathOf(reinterpret_cast<const void*>(&anchor))) + "/" + file);
        candidates.push_back(programDir() + "/" + file);
        candidates.push_back(file);  // system loader path
    }
    std::string firstError;
    for (const auto& c : candidates) {
        // A bare name is not checked here, since the loader searches its own folders for it.
        if (c.find('/') != std::string::npos && access(c.c_str(), F_OK) != 0) continue;
        void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h) {
            m_handle = h;
            m_path = c;
            m_error.clear();
            return true;
        }
        const char* e = dlerror();
        // The first error is kept: a library found but lacking a dependency is reported, not the
        // loader's later failure to find the bare name.
        if (firstError.empty() && e) firstError = e;
    }
    m_error = firstError.empty() ? (file + ": cannot open shared object file: No such file or directory") : firstError;
    return false;
}

bool DynamicLibrary::loadFromSystemPath(const std::string& name) {
    if (m_handle) unload();
    std::string file = toLinuxName(name);
    auto slash = file.find_last_of('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        m_error = e ? e : (file + ": cannot open shared object file");
        return false;
    }
    m_handle = h;
    m_path = file;
    m_error.clear();
    return true;
}

void* DynamicLibrary::symbol(const char* name) const {
    if (!m_handle) {
        m_error = "no library loaded";
        return nullptr;
    }
    // Clears any earlier error, so the dlerror below can only tell of this dlsym.
    dlerror();
    void* p = dlsym(m_handle, name);
    if (!p) {
        const char* e = dlerror();
        m_error = e ? e : (std::string("undefined symbol: ") + name);
    }
    return p;
}

bool DynamicLibrary::unload() {
    if (!m_handle) return false;
    int rc = dlclose(m_handle);
    // Cleared even when dlclose fails, so a later call does not close the handle again.
    m_handle = nullptr;
    if (rc != 0) {
        const char* e = dlerror();
        m_error = e ? e : "dlclose failed";
        return false;
    }
    return true;
}

}  // namespace platform
