/*
 * Gives each test surroundings of its own: temporary folders, pseudo-terminals in place of serial
 * ports, and environment variables that lead the code under test to them. Constructors set these
 * up and destructors undo them, so a test only has to keep the objects alive while it calls the
 * library. The environment belongs to the whole process, so two BoxPorts or two ReaderFiles must
 * not live at once: the later one redirects the variable and the first to go unsets it.
 */
#include "TagwellFixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/PortMap.h"

namespace fs = std::filesystem;

namespace {

std::string makeTempDir(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

std::string readFile(const std::string& path) {
    // A file that does not exist reads as an empty string, so a call log nobody has written yet
    // gives no calls.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string binDir() {
    const char* dir = std::getenv("QV_BIN_DIR");
    if (!dir) throw std::runtime_error("QV_BIN_DIR not set");
    return dir;
}

}  // namespace

BoxPorts::BoxPorts() {
    m_map = makeTempDir("qv-tagwell-ports-") + "/ports";
    setenv("QV_PORT_MAP", m_map.c_str(), 1);
}

BoxPorts::~BoxPorts() {
    for (int fd : m_fds) ::close(fd);
    fs::remove_all(fs::path(m_map).parent_path());
    unsetenv("QV_PORT_MAP");
}

void BoxPorts::add(int com, const std::string& hardwareId) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // The master stays open until the destructor; closing it earlier would hang up the terminal
    // that the port map names.
    m_fds.push_back(master);
    const std::string comName = "COM" + std::to_string(com);
    if (!platform::PortMap::put(m_map, {comName, name, "CP210x (" + comName + ")", hardwareId}))
        throw std::runtime_error("port map not written");
}

ReaderFiles::ReaderFiles() {
    m_dir = makeTempDir("qv-uhf-");
    setenv("QV_UHF_SCRIPT", (m_dir + "/script").c_str(), 1);
    setenv("QV_UHF_CALL_LOG", (m_dir + "/calls").c_str(), 1);
}

ReaderFiles::~ReaderFiles() {
    unsetenv("QV_UHF_SCRIPT");
    unsetenv("QV_UHF_CALL_LOG");
    fs::remove_all(m_dir);
}

void ReaderFiles::script(const std::string& text) {
    const std::string next = m_dir + "/script." + std::to_string(++m_version);
    // The temporary stream is closed at the end of this statement, so the text is complete on disk
    // before the rename.
    std::ofstream(next, std::ios::binary) << text;
    fs::rename(next, m_dir + "/script");
}

std::vector<std::string> ReaderFiles::calls(const std::string& function) const {
    std::vector<std::string> out;
    std::istringstream in(readFile(m_dir + "/calls"));
    for (std::string line; std::getline(in, line);) {
        // The added space makes this a match of the whole function name, not of a longer name's
        // beginning.
        if (function.empty() || line.rfind(function + " ", 0) == 0) out.push_back(line);
    }
    return out;
}

void ReaderFiles::clearCalls() { fs::remove(m_dir + "/calls"); }

std::string TagwellCopy::defaultReader() { return binDir() + "/libUHFReader18.so"; }

std::string TagwellCopy::builtTagwell() { return binDir() + "/libTagwell.so"; }

std::string TagwellCopy::testLibrary(const std::string& fileName) {
    // The test programs run in the folder the test libraries are built into.
    return fs::absolute(fileName).string();
}

TagwellCopy::TagwellCopy(const std::string& readerFile) {
    m_dir = makeTempDir("qv-tagwell-");
    fs::copy_file(builtTagwell(), m_dir + "/libTagwell.so");
    if (!readerFile.empty()) fs::copy_file(readerFile, m_dir + "/libUHFReader18.so");
    // The library is asked for as Tagwell.dll while the folder holds libTagwell.so, so the load
    // also relies on DynamicLibrary translating the name.
    if (!m_lib.load(m_dir + "/Tagwell.dll")) throw std::runtime_error("cannot load Tagwell: " + m_lib.error());
}

TagwellCopy::~TagwellCopy() {
    // The library stays loaded (the reader library it loaded may not be released); its files go.
    fs::remove_all(m_dir);
}

StdoutCapture::StdoutCapture() {
    // Text already buffered belongs to the old output and must leave before descriptor 1 is
    // redirected.
    std::fflush(stdout);
    m_path = makeTempDir("qv-stdout-") + "/out";
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_saved = ::dup(1);
    ::dup2(fd, 1);
    ::close(fd);
}

StdoutCapture::~StdoutCapture() {
    // Flushed while descriptor 1 is still the file; later the rest would show up on the real
    // output.
    std::fflush(stdout);
    ::dup2(m_saved, 1);
    ::close(m_saved);
    fs::remove_all(fs::path(m_path).parent_path());
}

std::string StdoutCapture::text() {
    std::fflush(stdout);
    return readFile(m_path);
}
