#pragma once
#include "valdric/LabelEditLanguage.h"
#include "valdric/SdkExport.h"

// Label editing of the GvrZ language. Exported: it alone stores pictures as graphics of the
// label, from a file (slot 8) and from an image object (slot 32, which only this class has),
// and it alone has the RFID operations (slots 22 to 31).
class VALDRIC_API LabelEditGvrZ : public LabelEditLanguage {
public:
    // The reply buffer of the two RFID reads; a longer answer is code 10.
    static constexpr unsigned int kRfidReply = 10240;

    LabelEditGvrZ(Printer* printer, PrinterLanguage language);

    using LabelEditLanguage::printImage;
    // Loads the file and sends it as printImage (x, y, StoredGraphicImage) does. Codes 2 (no or an
    // empty name), 5 (the file cannot be loaded), and those of the image form.
    void printImage(int x, int y, StoredGraphicFile image_name) override;

    // RFID. The command operations hand their arguments to the builder unchecked (its result is
    // not looked at); a builder or connection exception gets the line "<op> failed." and passes
    // on. The two reads block for the printer's answer (rfidReadFormat first for the builder's
    // 5000 ms wait): code 9 for a null receive_buf, 2 for a null length, 18 for no answer or one
    // longer than *length (then *length is the answer's length and receive_buf is untouched),
    // 10 for an answer longer than the reply buffer.
    void rfidLogData(char* receive_buf, unsigned int* length) override;
    void rfidCalibrateTransponderPosition(const char* start, const char* end, const char* step, const char* power,
                                          int antenna) override;
    void rfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) override;
    void rfidReadFormat(int operation, int start, int count, int format, char* receive_buf,
                        unsigned int* length) override;
    void rfidRetriesNum(int retries) override;
    void rfidReadAndWritePowerLevel(int read_power, int write_power) override;
    void rfidVerifyEncoding(int action) override;
    void rfidLockOrUnlockTagMemory(int kill, int access, int epc, int user) override;
    void rfidLockMemorySectionPermanently(int start_block, int block_count) override;
    void rfidSetUpParameters(int tag_type, const char* position, int void_length, int retries, int error, int signal,
                             int antenna) override;

    // The picture as a graphic stored with the label, in every column. Code 2 for a null image
    // or a picture of another depth than 1, 8 or 24 bits.
    virtual void printImage(int x, int y, StoredGraphicImage image);

private:
    // One RFID command: the in line (unless quiet), the builder call, the out line.
    template <class Call>
    void rfidCommand(const char* op, bool quiet, Call call);
    // One RFID read: the checks, the builder call, the answer into receive_buf.
    template <class Call>
    void rfidRead(const char* op, char* receive_buf, unsigned int* length, Call call);
};
