#pragma once
#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>

#include "ReaderScript.h"

namespace uhfsim {

// The one simulated reader behind the exports. It answers on a COM port of the port listing
// whose hardware id is the box's; it keeps an address, a power and a field of tags, takes its
// settings from the script file named by QV_UHF_SCRIPT (reloaded at the first call after the file
// was replaced) and appends every call with its arguments and status to the file named by
// QV_UHF_CALL_LOG. Every operation takes the reader's lock, so calls from several threads are
// served one at a time.
class SimulatedReader {
public:
    static constexpr const char* kScriptVariable = "QV_UHF_SCRIPT";
    static constexpr const char* kCallLogVariable = "QV_UHF_CALL_LOG";
    static constexpr const char* kBoxHardwareId = "USB\\VID_10C4&PID_EA60";

    // Statuses (README.md has the table).
    static constexpr int kOk = 0;
    static constexpr int kInventoryDone = 1;
    static constexpr int kInventoryListFull = 3;
    static constexpr int kNoBox = 0x30;
    static constexpr int kPortNotOpen = 0x31;
    static constexpr int kWrongAddress = 0x32;
    static constexpr int kBadArgument = 0x33;
    static constexpr int kNoTag = 0xFB;
    static constexpr int kTagError = 0xFC;
    // Tag error codes written to *errorCode with kTagError.
    static constexpr int kTagMemoryOverrun = 3;
    static constexpr int kTagLocked = 4;

    static SimulatedReader& instance();

    int getReaderInformation(unsigned char* address, unsigned char* version, unsigned char* readerType,
                             unsigned char* protocols, unsigned char* highestFrequency, unsigned char* lowestFrequency,
                             unsigned char* power, unsigned char* scanTime, long handle);
    int openComPort(int port, unsigned char* address, unsigned char baudIndex, long* handle);
    int setPowerDbm(unsigned char* address, int power, long handle);
    int readCard(unsigned char* address, const unsigned char* epc, unsigned char bank, unsigned char wordPointer,
                 unsigned char wordCount, const unsigned char* password, unsigned char epcLength, unsigned char* data,
                 int* errorCode, long handle);
    int writeCard(unsigned char* address, const unsigned char* epc, unsigned char bank, unsigned char wordPointer,
                  unsigned char writeLength, const unsigned char* data, const unsigned char* password, int* dataLength,
                  unsigned char epcLength, int* errorCode, long handle);
    int inventory(unsigned char* address, unsigned char* list, long* totalLength, long* tagCount, long handle);
    int closeComPort();

private:
    struct FileId {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileId&) const = default;
    };

    // Reloads the script when its file was replaced, changed or removed since the last load.
    void refreshScript();
    // The status a script sets for the function, if any.
    std::optional<int> scriptedStatus(const char* function) const;
    // Status for a reader call on the open port: address and handle checked.
    int checkSession(const unsigned char* address, long handle) const;
    SimTag* findTag(const unsigned char* epc, unsigned char epcLength);
    void logCall(const std::string& line) const;

    std::mutex m_lock;
    ReaderScript m_state;
    FileId m_scriptId;
    int m_fd = -1;  // the open box port; its descriptor is the port handle
};

}  // namespace uhfsim
