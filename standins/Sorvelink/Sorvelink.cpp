// The kernel's USB printer class behind the port library's names. A handle is the device's
// descriptor; its time-outs are kept beside it.
#include "Sorvelink.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Timeouts {
    unsigned int writeMs = 3000;
    unsigned int readMs = 3000;
};

// Guards g_open only. Reads and writes run outside it, so a slow printer does not hold up other
// handles, but a handle must not be closed while another thread still uses it.
std::mutex g_lock;
std::map<int, Timeouts> g_open;

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as unset.
    return v && *v ? v : fallback;
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The model field (MDL or MODEL) of an IEEE 1284 device id.
std::string modelOf(const std::string& id) {
    // Goes field by field: "MFG:X;MDL:K33;CLS:PRINTER;" gives "K33". Keys must match exactly, the
    // first match wins, and the value runs to the semicolon even if it holds another colon.
    size_t pos = 0;
    while (pos < id.size()) {
        size_t end = id.find(';', pos);
        std::string field = id.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string key = field.substr(0, colon);
            if (key == "MDL" || key == "MODEL") return field.substr(colon + 1);
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return {};
}

struct UsbPrinter {
    std::string name;
    std::string device;
};

std::vector<UsbPrinter> scan() {
    std::vector<UsbPrinter> out;
    std::error_code ec;
    const fs::path dir = envOr("QV_USB_PRINTER_SYSFS", "/sys/class/usbmisc");
    std::vector<std::string> entries;
    // A folder that cannot be opened gives an empty list through ec instead of an exception.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("lp", 0) == 0) entries.push_back(e.path().filename().string());
    // Sorted as text, so the result does not hang on the folder's own order; lp10 comes before
    // lp2.
    std::sort(entries.begin(), entries.end());
    for (const auto& lp : entries) {
        std::ifstream in(dir / lp / "device" / "ieee1284_id");
        std::string id;
        std::getline(in, id);
        std::string model = modelOf(id);
        // An id that cannot be read or names no model leaves the printer out.
        if (model.empty()) continue;
        out.push_back({model, envOr("QV_USB_PRINTER_DEV", "/dev/usb") + "/" + lp});
    }
    return out;
}

bool known(int handle, Timeouts* t = nullptr) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_open.find(handle);
    if (it == g_open.end()) return false;
    if (t) *t = it->second;
    return true;
}

}  // namespace

SORVELINK_API int EnumUSBPrinter(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string text;
    int count = 0;
    for (const auto& p : scan()) {
        // The 2 is for the "@" and the final zero byte. With size 8, "K33" needs 5 and goes in;
        // "K68" after it would need 4 + 3 + 2 = 9, so the list ends at a whole name and the count
        // covers just the names written.
        if (text.size() + p.name.size() + 2 > static_cast<size_t>(size)) break;
        text += p.name + "@";
        ++count;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return count;
}

SORVELINK_API int OpenUSBPrinter(const char* name) {
    if (!name) return -1;
    for (const auto& p : scan()) {
        // Among printers of one model the first in scan order is taken; if its device does not
        // open, the others are not tried.
        if (p.name != name) continue;
        // Non-blocking, so that a busy printer sends WriteUSBPrinter to poll, where the time-out
        // holds, and does not block it inside write.
        int fd = ::open(p.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        std::lock_guard<std::mutex> g(g_lock);
        g_open[fd] = Timeouts{};
        return fd;
    }
    return -1;
}

SORVELINK_API int SetTimeout(int handle, unsigned int ms) { return SetSinglePrnTimeout(handle, ms, ms); }

SORVELINK_API int WriteUSBPrinter(int handle, const unsigned char* data, unsigned int length, unsigned int* written) {
    Timeouts t;
    if (written) *written = 0;
    if (!data || !known(handle, &t)) return 0;
    // One deadline for the whole transfer, however many pieces the device takes it in.
    const long long deadline = nowMs() + t.writeMs;
    unsigned int done = 0;
    while (done < length) {
        ssize_t n = ::write(handle, data + done, length - done);
        if (n > 0) {
            done += static_cast<unsigned int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN, or a write of no bytes, goes on to wait for room. Other errors end the transfer,
        // and *written tells how much went out.
        if (n < 0 && errno != EAGAIN) break;
        pollfd p{handle, POLLOUT, 0};
        long long left = deadline - nowMs();
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    }
    if (written) *written = done;
    return done == length ? 1 : 0;
}

SORVELINK_API int ReadUSBPrinterForZpl(int handle, unsigned char* buffer, unsigned int size, unsigned int* read) {
    Timeouts t;
    if (read) *read = 0;
    if (!buffer || !read || !known(handle, &t)) return 0;
    pollfd p{handle, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(t.readMs));
    if (r == 0) return 1;  // nothing came: success with no bytes
    if (r < 0 || !(p.revents & POLLIN)) return 0;
    ssize_t n = ::read(handle, buffer, size);
    // EAGAIN after a good poll counts as "nothing came", like the time-out above.
    if (n < 0) return errno == EAGAIN ? 1 : 0;
    *read = static_cast<unsigned int>(n);
    return 1;
}

SORVELINK_API int GetPrnStatus(int handle, unsigned int* status) {
    // The device is not asked: a known handle gets status 0.
    if (status) *status = 0;
    return known(handle) ? 1 : 0;
}

SORVELINK_API int CloseUSBPrinter(int handle) {
    std::lock_guard<std::mutex> g(g_lock);
    // Erasing the entry first makes a second close return 0, so it cannot close a descriptor
    // number that has since been given to something else.
    if (g_open.erase(handle) == 0) return 0;
    ::close(handle);
    return 1;
}

SORVELINK_API int SetSplitASB(int handle, int) { return known(handle) ? 1 : 0; }

SORVELINK_API int SetSinglePrnTimeout(int handle, unsigned int writeMs, unsigned int readMs) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_open.find(handle);
    if (it == g_open.end()) return 0;
    // A write already under way keeps the values it copied at its start.
    it->second = Timeouts{writeMs, readMs};
    return 1;
}
