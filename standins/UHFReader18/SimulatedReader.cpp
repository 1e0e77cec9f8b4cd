/*
 * Plays a tag reader in software: the port is a real device opened by COM number, but the answers
 * come from state loaded from a script file. Each exported call takes the lock, reloads the script
 * if its file has changed, works out a status and logs its arguments and result. A scripted
 * failure takes the place of the call's own work. Power and EPCs changed by calls live in the same
 * state as the script's values, so they last until the script file changes.
 */
#include "SimulatedReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "UHFReader18.h"
#include "platform/PortList.h"

namespace uhfsim {
namespace {

// The EPC memory from word 2 on: 31 words.
constexpr int kEpcAreaWords = 31;
// Words 0 and 1 of the bank hold the CRC and the PC word, so offsets into the EPC are counted from
// here.
constexpr unsigned char kFirstEpcWord = 2;
// Bounds SetPowerDbm only; the script may set a higher power.
constexpr unsigned char kMaxPower = 30;
// The index is checked against this, but no baud rate is set on the port.
constexpr unsigned char kMaxBaudIndex = 6;

std::string hex(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // A null pointer gives an empty string, so calls can be logged before their arguments are
    // checked.
    for (size_t i = 0; bytes && i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

std::string hexByte(unsigned char b) { return hex(&b, 1); }

bool isInventorySuccess(int status) { return status >= 1 && status <= 4; }

// The EPC area of a tag: its EPC, then zero words.
std::vector<unsigned char> epcArea(const SimTag& tag) {
    // The copy below fits because an EPC has at most 62 bytes, both from the script and after
    // writeCard.
    std::vector<unsigned char> area(kEpcAreaWords * 2, 0);
    std::copy(tag.epc.begin(), tag.epc.end(), area.begin());
    return area;
}

}  // namespace

SimulatedReader& SimulatedReader::instance() {
    // Built on first use and shared by all the exports, so the process has one port and one set of
    // tags.
    static SimulatedReader reader;
    return reader;
}

void SimulatedReader::refreshScript() {
    FileId id;
    const char* path = std::getenv(kScriptVariable);
    struct stat st {};
    if (path && *path && ::stat(path, &st) == 0) {
        // Device, inode, size and modification time to the nanosecond together tell a replaced or
        // edited file from the one already read.
        id = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    // The same file, or still none: the state stays, with the power and EPCs that calls have
    // changed since.
    if (id == m_scriptId) return;
    m_scriptId = id;
    if (!id.exists) {
        // With the script gone the reader returns to its defaults; an open port is left as it is.
        m_state = ReaderScript{};
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    m_state = ReaderScript::parse(text.str(), &errors);
    // Each message starts with its line number, so the log shows path, line and reason joined by
    // colons.
    for (const std::string& e : errors) logCall(std::string("script ") + path + ":" + e);
}

std::optional<int> SimulatedReader::scriptedStatus(const char* function) const {
    auto it = m_state.statuses.find(function);
    if (it == m_state.statuses.end()) return std::nullopt;
    return it->second;
}

int SimulatedReader::checkSession(const unsigned char* address, long handle) const {
    // The handle is the descriptor itself. Testing m_fd first keeps a handle of -1 from matching a
    // closed port.
    if (m_fd < 0 || handle != m_fd) return kPortNotOpen;
    if (!address || (*address != m_state.address && *address != kUhfBroadcastAddress)) return kWrongAddress;
    return kOk;
}

SimTag* SimulatedReader::findTag(const unsigned char* epc, unsigned char epcLength) {
    if (!epc || epcLength == 0) return nullptr;
    for (SimTag& tag : m_state.tags) {
        // The length must match too, so the first part of an EPC finds nothing; of tags with the
        // same EPC the first is taken. The pointer goes into m_state.tags and holds only until the
        // script is loaded again.
        if (tag.epc.size() == epcLength && std::equal(tag.epc.begin(), tag.epc.end(), epc)) return &tag;
    }
    return nullptr;
}

void SimulatedReader::logCall(const std::string& line) const {
    const char* path = std::getenv(kCallLogVariable);
    if (!path || !*path) return;
    // Opened and closed for each line, so a changed log path counts from the next call. O_APPEND
    // puts the line at the end of the file even when another process writes there too.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());  // one write: lines of several threads stay whole
    ::close(fd);
}

int SimulatedReader::getReaderInformation(unsigned char* address, unsigned char* version, unsigned char* readerType,
                                          unsigned char* protocols, unsigned char* highestFrequency,
                                          unsigned char* lowestFrequency, unsigned char* power,
                                          unsigned char* scanTime, long handle) {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    const std::string args = "GetReaderInformation address=" + (address ? hexByte(*address) : "null") +
                             " handle=" + std::to_string(handle);
    // A scripted status other than kOk skips the work below and leaves the output buffers
    // untouched; a scripted kOk acts as if none were set.
    int status = scriptedStatus("GetReaderInformation").value_or(kOk);
    if (status == kOk) {
        status = checkSession(address, handle);
        unsigned char* buffers[] = {version, readerType, protocols, highestFrequency, lowestFrequency, scanTime};
        if (status == kOk && (!power || std::count(std::begin(buffers), std::end(buffers), nullptr) > 0))
            status = kBadArgument;
        if (status == kOk) {
            // version must have room for two bytes, the other buffers for one each.
            version[0] = 3;  // firmware 3.1
            version[1] = 1;
            readerType[0] = 0x09;
            protocols[0] = 0x02;         // ISO 18000-6C
            highestFrequency[0] = 0x4E;  // band and top channel bits
            lowestFrequency[0] = 0x00;
            scanTime[0] = 10;  // x 100 ms
            *power = static_cast<unsigned char>(m_state.power);
        }
    }
    logCall(args + " -> " + std::to_string(status) + (status == kOk ? " power=" + std::to_string(m_state.power) : ""));
    return status;
}

int SimulatedReader::openComPort(int port, unsigned char* address, unsigned char baudIndex, long* handle) {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    const std::string args = "OpenComPort port=" + std::to_string(port) + " address=" +
                             (address ? hexByte(*address) : "null") + " baud=" + std::to_string(baudIndex);
    int status = scriptedStatus("OpenComPort").value_or(kOk);
    if (status == kOk) {
        // The caller's address is not compared with the reader's. It only has to be non-null, as
        // the reader's own address is written into it on success.
        if (!address || !handle || baudIndex > kMaxBaudIndex) {
            status = kBadArgument;
        } else {
            // A port still open is closed before the search, so an open that then fails leaves the
            // reader without a port and the old handle invalid.
            if (m_fd >= 0) {
                ::close(m_fd);
                m_fd = -1;
            }
            // Stands unless a matching device is found and opens.
            status = kNoBox;
            const std::string com = "COM" + std::to_string(port);
            for (const platform::PortEntry& e : platform::PortList::list()) {
                // Both the COM name and the hardware id must match, so another kind of device on
                // that port is passed over.
                if (e.comName != com || e.hardwareId.find(kBoxHardwareId) == std::string::npos) continue;
                m_fd = ::open(e.devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
                if (m_fd >= 0) status = kOk;
                // The search ends at the first match, even if that device did not open.
                break;
            }
            if (status == kOk) {
                *address = m_state.address;
                *handle = m_fd;
            }
        }
    }
    logCall(args + " -> " + std::to_string(status) + (status == kOk ? " handle=" + std::to_string(m_fd) : ""));
    return status;
}

int SimulatedReader::setPowerDbm(unsigned char* address, int power, long handle) {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    const std::string args = "SetPowerDbm address=" + (address ? hexByte(*address) : "null") +
                             " power=" + std::to_string(power) + " handle=" + std::to_string(handle);
    int status = scriptedStatus("SetPowerDbm").value_or(kOk);
    if (status == kOk) {
        status = checkSession(address, handle);
        if (status == kOk && (power < 0 || power > kMaxPower)) status = kBadArgument;
        if (status == kOk) m_state.power = power;
    }
    logCall(args + " -> " + std::to_string(status));
    return status;
}

int SimulatedReader::readCard(unsigned char* address, const unsigned char* epc, unsigned char bank,
                              unsigned char wordPointer, unsigned char wordCount, const unsigned char* password,
                              unsigned char epcLength, unsigned char* data, int* errorCode, long handle) {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    const std::string args = "ReadCard_G2 address=" + (address ? hexByte(*address) : "null") +
                             " epc=" + hex(epc, epcLength) + " epcLength=" + std::to_string(epcLength) +
                             " bank=" + std::to_string(bank) + " wordPointer=" + std::to_string(wordPointer) +
                             " wordCount=" + std::to_string(wordCount) + " password=" + hex(password, 4) +
                             " handle=" + std::to_string(handle);
    int status = scriptedStatus("ReadCard_G2").value_or(kOk);
    if (status == kOk) {
        status = checkSession(address, handle);
        // Only the EPC bank from word 2 on can be read. The password is logged but not checked.
        if (status == kOk && (!data || !errorCode || bank != kUhfEpcBank || wordPointer < kFirstEpcWord))
            status = kBadArgument;
        // Each test below runs only while status is kOk, so the first failure stands and tag is
        // not null where it is used.
        SimTag* tag = status == kOk ? findTag(epc, epcLength) : nullptr;
        if (status == kOk && !tag) status = kNoTag;
        // The bytes are promoted to int, so the sum cannot wrap. From word 2, 31 words fit; from
        // word 8, 6 + 26 = 32 do not.
        if (status == kOk && wordPointer - kFirstEpcWord + wordCount > kEpcAreaWords) {
            status = kTagError;
            *errorCode = kTagMemoryOverrun;
        }
        if (status == kOk) {
            const std::vector<unsigned char> area = epcArea(*tag);
            // Word 4 starts at byte 4 of the EPC. Words past the EPC's end read as zero: 8 words
            // from word 2 of a 6-word tag give its 12 bytes and 4 zeros.
            const size_t from = (wordPointer - kFirstEpcWord) * 2;
            std::copy(area.begin() + from, area.begin() + from + wordCount * 2, data);
        }
    }
    logCall(args + " -> " + std::to_string(status));
    return status;
}

int SimulatedReader::writeCard(unsigned char* address, const unsigned char* epc, unsigned char bank,
                               unsigned char wordPointer, unsigned char writeLength, const unsigned char* data,
                               const unsigned char* password, int* dataLength, unsigned char epcLength,
                               int* errorCode, long handle) {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    // -1 stands for a null pointer and fails the count test below.
    const int count = dataLength ? *dataLength : -1;
    // Keeps the log from reading data by a count larger than the EPC area; such data is logged as
    // "?".
    const bool countFits = count >= 0 && count <= kEpcAreaWords * 2;
    std::string args = "WriteCard_G2 address=" + (address ? hexByte(*address) : "null") + " epc=" +
                       hex(epc, epcLength) + " epcLength=" + std::to_string(epcLength) +
                       " bank=" + std::to_string(bank) + " wordPointer=" + std::to_string(wordPointer) +
                       " writeLength=" + std::to_string(writeLength) + " dataLength=" + std::to_string(count) +
                       " data=" + (countFits ? hex(data, count) : "?") + " password=" + hex(password, 4) +
                       " handle=" + std::to_string(handle);
    int status = scriptedStatus("WriteCard_G2").value_or(kOk);
    if (status == kOk) {
        status = checkSession(address, handle);
        // count is in bytes and must be even, as the tag is written in whole words.
        if (status == kOk && (!data || !password || !errorCode || bank != kUhfEpcBank || wordPointer < kFirstEpcWord ||
                              count <= 0 || count % 2 != 0))
            status = kBadArgument;
        SimTag* tag = status == kOk ? findTag(epc, epcLength) : nullptr;
        if (status == kOk && !tag) status = kNoTag;
        // Compares four bytes, the length of a tag's password. It comes before the range test, so
        // a wrong password gives kTagLocked even for a write that would also run over the end.
        if (status == kOk && !std::equal(tag->password.begin(), tag->password.end(), password)) {
            status = kTagError;
            *errorCode = kTagLocked;
        }
        // 8 bytes at word 4 make 2 + 4 = 6 words and fit; 62 bytes at word 3 make 1 + 31 = 32 and
        // do not.
        if (status == kOk && (!countFits || wordPointer - kFirstEpcWord + count / 2 > kEpcAreaWords)) {
            status = kTagError;
            *errorCode = kTagMemoryOverrun;
        }
        if (status == kOk) {
            // A write from the first EPC word gives the tag a new EPC of the bytes written;
            // a write further in changes the words it covers and keeps the EPC's length.
            std::vector<unsigned char> area = epcArea(*tag);
            // The write goes into a padded copy of the whole area, so it stays in bounds even
            // where it reaches past the end of the tag's current EPC.
            const size_t from = (wordPointer - kFirstEpcWord) * 2;
            std::copy(data, data + count, area.begin() + from);
            // On a tag of 12 bytes, 8 bytes at word 2 leave an EPC of 8 bytes, while 4 bytes at
            // word 4 replace bytes 4 to 7 and the EPC stays at 12.
            const size_t length = wordPointer == kFirstEpcWord ? static_cast<size_t>(count) : tag->epc.size();
            tag->epc.assign(area.begin(), area.begin() + length);
        }
    }
    logCall(args + " -> " + std::to_string(status));
    return status;
}

int SimulatedReader::inventory(unsigned char* address, unsigned char* list, long* totalLength, long* tagCount,
                               long handle) {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    const std::string args = "Inventory_G2 address=" + (address ? hexByte(*address) : "null") +
                             " handle=" + std::to_string(handle);
    const std::optional<int> scripted = scriptedStatus("Inventory_G2");
    int status = kInventoryDone;
    // Unlike in the other calls, a scripted status of 1 to 4 still lists the tags. Another value,
    // 0 included, is returned at once with the outputs untouched.
    if (scripted && !isInventorySuccess(*scripted)) {
        status = *scripted;
    } else {
        status = checkSession(address, handle);
        if (status == kOk && (!list || !totalLength || !tagCount)) status = kBadArgument;
        if (status == kOk) {
            status = kInventoryDone;
            // used is the real length of the list. The script's inventory-length can replace it in
            // *totalLength but does not change the list itself.
            long used = 0, count = 0;
            for (const SimTag& tag : m_state.tags) {
                // The 1 is the length byte, so a tag goes in whole or not at all. The listing
                // stops at the first tag that does not fit, and count covers just those written.
                if (used + 1 + static_cast<long>(tag.epc.size()) > kUhfDataBytes) {
                    status = kInventoryListFull;
                    break;
                }
                // Each entry is a length byte followed by the EPC: two tags of 12 bytes fill 26
                // bytes.
                list[used++] = static_cast<unsigned char>(tag.epc.size());
                std::copy(tag.epc.begin(), tag.epc.end(), list + used);
                used += static_cast<long>(tag.epc.size());
                ++count;
            }
            *totalLength = m_state.inventoryLength.value_or(used);
            *tagCount = count;
            // Set after the listing, so it replaces kInventoryListFull as well.
            if (scripted) status = *scripted;
        }
    }
    std::string tail;
    if (isInventorySuccess(status) && totalLength && tagCount)
        tail = " tags=" + std::to_string(*tagCount) + " length=" + std::to_string(*totalLength);
    logCall(args + " -> " + std::to_string(status) + tail);
    return status;
}

int SimulatedReader::closeComPort() {
    std::lock_guard<std::mutex> lk(m_lock);
    refreshScript();
    int status = scriptedStatus("CloseComPort").value_or(kOk);
    // A scripted failure leaves the port open and its handle valid.
    if (status == kOk) {
        if (m_fd < 0) {
            status = kPortNotOpen;
        } else {
            ::close(m_fd);
            // From here the old handle fails checkSession, and a second close returns
            // kPortNotOpen.
            m_fd = -1;
        }
    }
    logCall("CloseComPort -> " + std::to_string(status));
    return status;
}

}  // namespace uhfsim
