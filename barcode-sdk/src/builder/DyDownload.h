// The "~DY" downloads that store pictures and fonts in a GvrZ printer; GvrT printers take the same
// texts. The stored name is a drive (R or E), a colon and a valid file name.
#pragma once

class CommandMethord;

namespace bsdk {

// "~DY<drive>:<name>,<format>,<length>,," and the bytes unchanged. 0; 3 for missing bytes or
// another name form (nothing sent).
int downloadAsDY(CommandMethord& builder, const char* name, const char* format, const unsigned char* bytes,
                 unsigned int length);
// A BMP file re-encoded for the printer (convertBmpForPrinter's mode and threshold, its error
// returned), stored as "B,B". The re-encoded file is freed, also when a write throws.
int downloadBmpAsDY(CommandMethord& builder, const unsigned char* bmp, unsigned int size, const char* name, int mode,
                    int threshold);

}  // namespace bsdk
