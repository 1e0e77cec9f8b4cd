// Queries shared by the five languages: argument checks, work buffers, the builder calls and
// what is done with their results. What differs between the languages is told by their
// QueryTraits (refused queries, how listed names are treated, a few log texts).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "valdric/PartBinding.h"
#include "valdric/PrinterQuery.h"

struct QueryTraits {
    // Queries a language refuses with code 11 (after the in line, before any argument check).
    enum Operation : uint32_t {
        FormatNames = 1u << 0,    // getFormatFileName
        FormatContent = 1u << 1,  // getFormatFileContent
        Settings = 1u << 2,       // getPrinterSetting, getSerialNumber and the twelve setting reads
        Counters = 1u << 3,       // getPrintPcsNum, readCount
    };
    uint32_t refused = 0;
    // What becomes of a listed name before it is handed to the caller.
    enum NameForm {
        CopyAsListed,
        CutCrLf,        // the text cut at its last CR when it holds CR LF
        DropExtension,  // ended at its last "."
    };
    NameForm formatNames = CopyAsListed;
    NameForm imageNames = CopyAsListed;
    NameForm fontNames = CopyAsListed;
    // Only GvrZ has an extended status; the others log their in line and return.
    bool extendedStatus = false;
    // Stored format names are asked for with ".ZPL" appended (GvrZ).
    bool formatExtension = false;
    const char* memoryNullReason = "flash_bytes or ram_bytes is NULL.";
    const char* directionName = "getPrintDirection";
};

class PrinterQueryLanguage : public PrinterQuery {
public:
    // Work buffers: a name list holds the builder's whole listing (100 names of 260 bytes);
    // a stored format's content 10240 bytes; text replies 260 (name) and 128 bytes.
    static constexpr unsigned int kNameSlot = 260;
    static constexpr unsigned int kMaxNames = 100;
    // A name list's room for a caller that states none and asked no size: 10240 bytes, 39
    // names, the buffer such callers hand in.
    static constexpr unsigned int kNameWork = 10240;
    static constexpr unsigned int kContentBuffer = 10240;
    static constexpr unsigned int kNameBuffer = 260;
    static constexpr unsigned int kTextBuffer = 128;

    PrinterQueryLanguage(Printer* printer, PrinterLanguage language, const char* className, const QueryTraits& traits);

    void getPrinterStatus(tagPrinterStatus* printer_status) override;
    void getPrinterStatusEX(tagPrinterStatus* printer_status) override;
    PrinterLanguage getPrinterLanguage() override;
    unsigned int isReadyToPrint() override;
    unsigned int isPaused() override;
    unsigned int isPaperOut() override;
    unsigned int isPaperNearOut() override;
    unsigned int isHeadTooHot() override;
    unsigned int isHeadOpened() override;
    unsigned int isReceiveBufferFull() override;
    unsigned int isRibbonOut() override;
    unsigned int isRibbonNearOut() override;
    unsigned int isCutterError() override;
    unsigned int isPrinterBusy() override;
    unsigned int hasOtherError() override;
    void getFormatFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) override;
    void getFormatFileContent(const char* file_name, char* content, unsigned int* content_bytes, unsigned int* need_bytes) override;
    void getImageFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) override;
    void getFontFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) override;
    void getRemainingMemory(unsigned int* flash_bytes, unsigned int* ram_bytes) override;
    void getPrinterSetting(tagPrinterSetting* printer_setting) override;
    char* getPrinterName(char* printer_name) override;
    unsigned int getPrintSpeed() override;
    int getPrintDensity() override;
    int getPaperMode() override;
    int getResolution() override;
    int getSensorMode() override;
    int getLabellength() override;
    char* getFirmwareVersion(char* buf) override;
    char* getSerialNumber(char* buf) override;
    char* getSDKVersion(char* buf) override;
    int getTearOffset() override;
    int getPrintMode() override;
    int getPrintMethod() override;
    int getPrintVerticalOffset() override;
    int getPrintHorizontalOffset() override;
    int getPrintDirection() override;
    int getPrintPcsNum(bool listen_only) override;
    int readCount(int* count, int* second_count, char* status_flags) override;

    // Ends a text at its last CR when it is 2 characters or longer and holds CR LF.
    static void cutCrLf(char* text);

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
    QueryTraits m_traits;

private:
    // The room of the buffer a caller hands to a data call of the two-call query op (about the
    // stored format named, for the content; "" for the name lists): need_bytes when the caller
    // set it, and nothing else then; with 0, the size that this thread's own size call of op
    // about it reported, by which the caller sized its buffer; else unknown, and the caller's
    // buffer is taken to hold what the query's work buffer holds (kNameWork, kContentBuffer).
    // The size a thread was told serves its next data call of op about it only, whatever that
    // call hands in.
    std::optional<unsigned int> callerRoom(const char* op, const std::string& about, unsigned int handed) const;
    // A size call of op about it reported bytes to the calling thread.
    void sizeReported(const char* op, const std::string& about, unsigned int bytes) const;
    // Tells this part from every other of the process, in the sizes the threads were told.
    const uint64_t m_id;

    using ListFn = int (CommandMethord::*)(char*, unsigned int, unsigned int*, unsigned int*);
    using TextFn = int (CommandMethord::*)(char*, unsigned int);
    using ValueFn = int (CommandMethord::*)();
    void refuseIf(uint32_t operation, const char* op) const;
    void listNames(const char* op, ListFn list, QueryTraits::NameForm form, char* file_names, unsigned int* file_count,
                   unsigned int* need_bytes);
    char* textQuery(const char* op, const char* nullReason, TextFn query, unsigned int size, char* buf);
    int settingRead(const char* op, ValueFn read);
    void status(const char* op, tagPrinterStatus* printer_status, bool extended);
    unsigned int flag(const char* op, uint32_t tagPrinterStatus::*field);
};
