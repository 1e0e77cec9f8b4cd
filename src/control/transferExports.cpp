// Raw data exports and the file-as-Base64 export.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/RegularFile.h"
#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"
#include "src/printer/Base64.h"

using namespace sdk;

namespace {

// Clients read pictures this way; anything larger is refused rather than held in memory
// several times over (file, Base64 text, reply document).
constexpr int64_t kMaxBase64FileBytes = int64_t{32} << 20;

constexpr int32_t kFileError = 4;

struct FileRefusal {
    platform::RegularFile::Result result;
    const char* text;
};

// Why a file was not read, in the record; the success case leaves the record alone.
constexpr FileRefusal kFileRefusals[] = {
    {platform::RegularFile::Result::Missing, "file does not exist!"},
    {platform::RegularFile::Result::NotRegular, "not a regular file!"},
    {platform::RegularFile::Result::TooLarge, "file too large!"},
    {platform::RegularFile::Result::Unreadable, "read file error!"},
    {platform::RegularFile::Result::ReadFailed, "read file error!"},
};

void storeFileRefusal(platform::RegularFile::Result result) {
    for (const FileRefusal& r : kFileRefusals) {
        if (r.result == result) LastError::set(false, kFileError, r.text);
    }
}

// Each byte as "%x " on one line, before it goes to the printer.
void echoBytes(const unsigned char* bytes, int count) {
    std::string line;
    line.reserve(static_cast<size_t>(count) * 3);
    char piece[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(piece, sizeof piece, "%x ", bytes[i]);
        line += piece;
    }
    platform::Console::line(line);
}

}  // namespace

extern "C" {

char* receiveData(void) {
    return withPrinter<char*>(true, {23}, nullptr,
                              [](cPrinter& p) { return reinterpret_cast<char*>(p.receiveData()); });
}

char* sendData(const unsigned char* bytes, int count) {
    return withPrinter<char*>(true, {23}, nullptr, [&](cPrinter& p) -> char* {
        // Raw data is what a caller builds frames from: no more than one frame's worth at a time.
        if (count < 0 || count > static_cast<int>(cPrinter::kMaxFrameSize) || (count > 0 && !bytes)) {
            LastError::set(false, 2, "sendData parameter error!");
            return nullptr;
        }
        echoBytes(bytes, count);
        if (!p.sendData(bytes, count)) return nullptr;
        return reinterpret_cast<char*>(p.receiveData());
    });
}

char* readFileWithBase64(const char* path) {
    if (!path) {
        LastError::set(false, kFileError, "file does not exist!");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    const auto result = platform::RegularFile::read(path, kMaxBase64FileBytes, bytes);
    if (result != platform::RegularFile::Result::Ok) {
        storeFileRefusal(result);
        return nullptr;
    }
    return dupText(encodeBase64(bytes.data(), static_cast<int>(bytes.size())));
}

}  // extern "C"
