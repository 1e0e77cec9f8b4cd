/*
 * Stores data in the printer by sending a text header and then the raw bytes. The picture path
 * converts first and hands its result to downloadAsDY, so both use one header layout.
 */
#include "builder/DyDownload.h"

#include <string>

#include "builder/CommandText.h"
#include "core/MallocBuffer.h"
#include "valdric/CommandMethordLanguage.h"

namespace bsdk {

int downloadAsDY(CommandMethord& builder, const char* name, const char* format, const unsigned char* bytes,
                 unsigned int length) {
    if (!bytes || length == 0) return 3;
    std::string drive, file;
    if (int r = CommandMethordLanguage::storedName(name, drive, file)) return r;
    // The length announced here must equal the number of bytes written after it.
    const std::string head = commandText("~DY%s:%s,%s,%u,,", drive.c_str(), file.c_str(), format, length);
    unsigned int written = 0;
    builder.writeCommandText(head.data(), static_cast<unsigned int>(head.size()), &written);
    builder.writeCommandBytes(bytes, length, &written);
    return 0;
}

int downloadBmpAsDY(CommandMethord& builder, const unsigned char* bmp, unsigned int size, const char* name, int mode,
                    int threshold) {
    if (!bmp || size == 0) return 3;
    // Filled only to test the name; downloadAsDY splits it again.
    std::string drive, file;
    // A name of another form is refused before the picture is converted.
    if (int r = CommandMethordLanguage::storedName(name, drive, file)) return r;
    unsigned char* mono = nullptr;
    unsigned int monoSize = 0;
    if (int r = CommandMethord::convertBmpForPrinter(bmp, size, &mono, &monoSize, mode, threshold)) return r;
    // Has to outlive the send below, which still reads mono.
    MallocBuffer owned(mono);
    return downloadAsDY(builder, name, "B,B", mono, monoSize);
}

}  // namespace bsdk
