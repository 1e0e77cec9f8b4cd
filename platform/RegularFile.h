#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reads a whole file that a client named. Only a regular file is read (after following
// symbolic links): directories, devices, FIFOs and sockets are refused before they are opened,
// so naming one neither blocks nor touches a device. The file is opened for reading only and
// never created, truncated or locked.
class RegularFile {
public:
    enum class Result {
        Ok,
        Missing,     // nothing by that name, or a path component that cannot be searched
        NotRegular,  // a directory, device, FIFO or socket
        TooLarge,    // more than maxBytes
        Unreadable,  // cannot be opened (no permission)
        ReadFailed,  // opened, but a read failed
    };

    // On Ok data holds the file's bytes (at most maxBytes); otherwise data is empty.
    static Result read(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& data);
};

}  // namespace platform
