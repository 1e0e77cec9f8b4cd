// The reads that GvrZ printers answer and the printers of GvrC, GvrE and GvrT answer the same way:
// the name, firmware and serial texts, the setting cells, the host status and the SDK version
// text. The GvrZ, GvrC, GvrE and GvrT builders derive from it.
#pragma once
#include <cstdint>

#include "valdric/CommandMethordLanguage.h"

class CommandMethordSharedReads : public CommandMethordLanguage {
public:
    CommandMethordSharedReads(Printer* printer, PrinterLanguage language);

    // Text queries (the reply up to its first zero byte, size - 1 characters at most).
    int cmdGetPrinterName(char* buffer, unsigned int size) override;
    int cmdGetFirmwareVersion(char* buffer, unsigned int size) override;
    int cmdGetSerialNumber(char* buffer, unsigned int size) override;
    // Setting cells; code 17 for a reply that holds no value.
    int cmdGetPrintSpeed() override;
    int cmdGetPrintDensity() override;
    int cmdGetPaperMode() override;
    int cmdGetResolution() override;
    int cmdGetSensorMode() override;
    int cmdGetLabellength() override;
    int cmdGetTearOffset() override;
    int cmdGetPrintMode() override;
    int cmdGetPrintMethod() override;
    int cmdGetPrintVerticalOffset() override;
    int cmdGetPrintHorizontalOffset() override;
    int cmdGetPrintDirection() override;

    // The three-line host status as scanned: 12 values, 11 values, a text and a value (stored
    // over l1[9]). A reply of another shape leaves the fields it lacks at 0 and is not whole.
    struct HostStatusReply {
        int l1[12] = {};
        int l2[11] = {};
        char text[12] = {};  // cut at 11 characters
        bool whole = false;  // every value of the three lines was there
    };
    static HostStatusReply scanHostStatus(const char* reply);
    // Sets the status flags from a scanned host status; the head-too-hot value is the language's
    // own reading. Ready when nothing stops the printer.
    static void applyHostStatus(const HostStatusReply& r, uint32_t headTooHot, tagPrinterStatus* status);

protected:
    // Sends query and scans the host status it answers, read until its three lines came or the
    // read time-out passed; code 17 (error line of cls) when the reply is missing or not a whole
    // host status.
    HostStatusReply queryHostStatus(const char* query, const char* cls);
    // Copies "FV1.000.00" (0), or 3 without room.
    static int sdkVersionText(char* buffer, unsigned int size);
};
