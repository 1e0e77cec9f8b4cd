#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "src/printer/AnswerBook.h"
#include "src/printer/ReplyJudge.h"

namespace serial {
class Serial;
}

// The abstract printer. Every printer object the SDK builds is a cPrinter, and every exported
// printer function reaches it only through these virtual operations. Most base bodies report
// "no support!" in the last-error record with the code of their group: -3 settings, queries and
// data transfer; 22 job and printing entries; 2 firmware operations.
//
// Threads: operations run on their caller's thread (request threads, the print worker, the
// pollers, the heartbeat). The exchange lock keeps the frames of two threads apart on the one
// port: every exchange (a write and all reads of its answer), every raw write or read, and a
// row frame that ends a 200-row window together with the reads of its answer that follow
// without a pause hold it (RowCommands::writeAndHear). It is never held across the pauses
// between tries, looks or polls, nor across a page, so a query or a stop from another thread
// gets in between. The job lists are guarded by m_jobMutex, the update progress
// by m_progressMutex.
class cPrinter {
public:
    static constexpr int kRecvBufferSize = 128;
    // The frame builder works in a 1024-byte area: longer frames are refused before sending.
    static constexpr size_t kMaxFrameSize = 1024;
    // The reply buffer of the handshake and basic-information queries.
    static constexpr size_t kReplyBufferSize = 512;
    // Bytes of a reply that logReceivedBytes writes.
    static constexpr size_t kLoggedReplyBytes = 56;
    // Data bytes of the frames a printer sends unasked (copy, error and reset reports): a head
    // of a report command with a longer length byte is line noise, not a report.
    static constexpr size_t kReportDataMax = 32;
    // Rows a page may have: the page size and row indexes travel in two bytes.
    static constexpr int kMaxPageRows = 65535;
    // Row bytes a bitmap-row frame carries: a whole frame less its eight bytes of head, two-byte
    // length, check and tail, less the row's own six head bytes (1010).
    static constexpr int kMaxRowBytes = static_cast<int>(kMaxFrameSize) - 8 - 6;

    cPrinter();
    virtual ~cPrinter();
    cPrinter(const cPrinter&) = delete;
    cPrinter& operator=(const cPrinter&) = delete;

    // --- virtual operations, in their fixed order ---
    // Opens "COM<comPort>" and runs the connect handshake; name is used only by spooler printers.
    virtual bool connectPrinter(std::string name, int comPort);
    // Closes the port (or the spooler printer); harmless when unconnected. Always true.
    virtual bool closePrinterConnect();
    virtual bool printImg(const char* imagePath, int count, int a, int b, int c);
    virtual bool printImg2(const char* imagePath, int count, int a, int b, int c);
    virtual bool pausePrint();   // base: stopPrint()
    virtual bool resumePrint();  // base: true
    virtual bool stopPrint();
    virtual bool setPrinterReset();
    virtual bool setPrinterAutoShutDownTime(int time);
    virtual bool setPrinterLanguageType(int language);  // 1 chinese, 2 english
    virtual bool setPrintLabelType(int labelType);
    virtual bool setPrintSpeed(int speed);
    virtual bool setPrintDensity(int density);
    virtual bool setPrintMode(int mode);
    virtual bool setPrintMaterial(bool enable, int material);
    virtual bool getPrintMode(int* mode);
    virtual bool getPrintSpeed(int* speed);
    virtual bool getPrintLabelType(int* labelType);
    virtual bool getPrintDensity(int* density);
    virtual bool getPrinterLanguageType(int* language);
    virtual bool getPrinterAutoShutDownTime(int* time);
    virtual bool getPrinterSn(std::string* serialNumber);
    virtual bool getPrinterHardwareVersion(std::string* version);
    virtual bool getRfidPara(std::string* json);
    virtual bool getPrinterTagID(std::string* json);
    virtual bool getPrinterTimes(std::string* json);
    // Asks the device type again and writes m_typeCode; always true.
    virtual bool getPrinterType(int* typeCode);
    virtual bool getPower(int* level);
    // Basic-information query type 8: model text, m_typeCode and m_name.
    virtual bool getDeviceType(std::string* modelName);
    // The object's 128-byte receive buffer with the printer's raw answer, or null.
    virtual unsigned char* receiveData();
    virtual bool sendData(const unsigned char* data, int length);
    virtual bool getPrinterHighLevelInfo(std::string* json);
    virtual std::string getConnectPrinter();  // base: a copy of m_name
    virtual bool getSpeedScope(std::string* json);
    virtual bool getDensityScope(std::string* json);
    // The page as a 32-bit bitmap, for the spooler printers: bitmap is a PageBitmap** whose
    // pointer the printer clears when it takes the page over (the caller frees it otherwise).
    virtual bool drawImageBitmap(void* bitmap, int32_t height, int32_t width);
    // Takes ownership of raster (rows of (width+7)/8 bytes), whatever the result.
    virtual bool drawImage(unsigned char* raster, int32_t rows, int32_t width);
    // Prints the held page printQuantity times; the number of copies printed (0: none).
    virtual int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc);
    virtual bool endJob();
    virtual bool startJob(int32_t pageCounter, int32_t pagesLeft);
    virtual bool startPage();
    virtual bool endPage();
    virtual bool updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                                std::string strHwVersion, int nPrinterType);
    virtual bool cancleUpdateFirmware();
    virtual bool updateFrontpanel(std::string fileName, std::string version, std::string crc);
    virtual bool cancelFrontpanelUpdate();
    virtual bool getMacAddress(std::string* mac);
    virtual bool setPrintPaper(int paper);
    // Releases m_jobMutex and m_progressMutex once each; a release by a thread that does not
    // hold them changes nothing. The result of the second release.
    virtual bool resetPrinterStuts();
    virtual bool updatePrintCount();  // base: true
    virtual float getPrinterDpi();    // dots per millimetre; base 8.0
    virtual bool isSupportRfid();
    // Protocol generation from the connect answer (1..255), 0 without one after 5 tries, -1 on
    // a failed exchange.
    virtual int getProtocolVersion();

    // --- shared, non-virtual ---
    // Writes the calling thread's last-error record, the one the exports write (LastError).
    static void setPrintLastError(bool success, int code, const std::string& text);
    // Maps a printer status byte of an error frame to its SDK code and text.
    static void setPrinterStatusError(unsigned status);
    // The printer's name, written by the selection and by the device-type query, read by the
    // connection query and the job parameters on other threads: both under m_nameLock.
    void setPrinterName(const std::string& name);
    std::string name() const;
    // The object's exchange lock (recursive). Blocks until no other thread exchanges on this
    // printer; any thread. qvPrintSendCommand, writeCommand and readCommand take it themselves:
    // hold it only to keep several of them (or a direct port use) together as one exchange.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> exchangeLock() const {
        return std::unique_lock<std::recursive_mutex>(m_exchangeLock);
    }
    // The object's page lock (recursive): the SDK's page exports hold it from a page's start
    // through its drawing to the end of its commit, so a second caller waits its turn instead of
    // freeing or replacing the page that is going out; the update exports hold it for a whole
    // update, so that a page and an update never share the line. It covers a whole conversation,
    // never an exchange: the printer classes do not take it, and a stop, a cancel or a query never
    // waits for it. Any thread.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> pageLock() {
        return std::unique_lock<std::recursive_mutex>(m_pageLock);
    }
    bool getSoftwareVersion(std::string& version);

    // --- frames and the command exchange ---
    // Results of qvPrintSendCommand.
    enum SendResult { kSendOk = 0, kSendRefused = 1, kSendNoFrame = 2, kSendPortFailed = 4, kSendNoSupport = 5 };
    // 55 55, the command word's low byte, the length (one byte up to 255, else two big-endian),
    // the n data bytes, the XOR of command through data, AA AA. Returns out.
    static std::vector<uint8_t>& buildPacket(std::vector<uint8_t>& out, const uint16_t* command, const uint8_t* data,
                                             int n);
    // XOR of all bytes (0 for none).
    static uint8_t xorCheckByte(const std::vector<uint8_t>& bytes);
    // Reads of an exchange that gets no answer before it gives up: the first and the re-reads
    // until an answer is whole, each up to the port time-out.
    static constexpr int kExchangeReads = 12;
    // Writes frame and collects its answer: a whole frame (head, length, check byte and tail
    // agreeing) that the rule takes, or an error or no-support frame; anything else read is no
    // answer (kSendNoFrame, as for silence). The frames that count are copied into reply from
    // index 0 (at most replyCapacity bytes; the rest of reply is zeroed). Bytes already waiting
    // stay in front of the answer, unless the class drains them.
    int qvPrintSendCommand(const std::vector<uint8_t>& frame, unsigned char* reply, size_t replyCapacity,
                           int readSize, int timeoutMs, const AnswerRule& answer);
    template <size_t N>
    int qvPrintSendCommand(const std::vector<uint8_t>& frame, unsigned char (&reply)[N], int readSize, int timeoutMs,
                           const AnswerRule& answer) {
        return qvPrintSendCommand(frame, reply, N, readSize, timeoutMs, answer);
    }
    // What this class takes as the answer to each command it sends (AnswerBook.h says how a
    // class writes its book). The base: the discovery probe's handshake. Any thread.
    virtual const AnswerBook& answerBook() const;
    // The rule of frame's row in the class's book. A frame without a row takes only its echo,
    // logged as an error.
    AnswerRule answerFor(const std::vector<uint8_t>& frame) const;
    // Writes frame without waiting for an answer (reply and readSize are not used).
    bool writeCommand(const std::vector<uint8_t>& frame, unsigned char* reply, int readSize, int timeoutMs);
    // Waits for bytes the printer sends on its own (about 4.5 s at most): 0 read, 2 none, 4 failure.
    // Frames that came behind the last exchange's answer in the same read are its first bytes.
    int readCommand(unsigned char* reply, size_t replyCapacity);
    // The longest readCommand waits for the printer, in real milliseconds (its looks and pauses
    // after the clock's time scale).
    static uint32_t readCommandPatienceMs();
    template <size_t N>
    int readCommand(unsigned char (&reply)[N]) {
        return readCommand(reply, N);
    }
    // Records the printer status of an error frame (reply[2] 0xDB, status reply[4]).
    static void checkErrorReply(const unsigned char* reply);

    // --- reports the printer sends on its own (copy reports) ---
    // Frames of this command (-1: none, the default) that an exchange of this object reads are
    // never taken as its answer: they go, in arrival order, to the report inbox, from which the
    // thread that waits for them takes them. A report cut at the end of an exchange goes there
    // too, and the bytes that complete it are taken from the front of the next read. Any thread.
    void setUnaskedReportCommand(int command);
    // Appends the inbox's bytes to out and empties it. Any thread; hold the exchange lock when
    // the port is read right after, so that a report cut in two stays in order.
    void takeUnaskedReports(std::vector<uint8_t>& out);
    void clearUnaskedReports();
    // Appends to out the reports an exchange set aside, then what the port has now (up to n
    // bytes, waiting up to timeoutMs), under one hold of the exchange lock, so that a report an
    // exchange cut in two continues in order. False when there is no open port; the port's
    // exceptions pass through. The thread that waits for the reports.
    bool readUnaskedReports(std::vector<uint8_t>& out, size_t n, uint32_t timeoutMs);
    // Reads up to n bytes from the port and sets the reports in them aside (the caller holds the
    // exchange lock); the port's exceptions pass through.
    std::string readSettingAside(serial::Serial& port, size_t n);
    // Byte dumps of frames when m_printLog is set.
    void logSentBytes(const std::string& prefix, const std::vector<uint8_t>& bytes) const;
    void logReceivedBytes(const std::string& prefix, const unsigned char* reply,
                          size_t replyCapacity = kLoggedReplyBytes) const;

    // --- connect handshake and identification ---
    // The connect frame (with its leading 0x03 wake byte) until the printer reports status 1-3.
    // A generation with a handshake of its own replaces it; connectPrinter runs the object's.
    virtual bool qvSetConnect();
    // Basic-information query of the given type into reply (zero-filled by the caller).
    bool qvGetPrinterBasicInfo(uint8_t type, unsigned char* reply, size_t replyCapacity);
    template <size_t N>
    bool qvGetPrinterBasicInfo(uint8_t type, unsigned char (&reply)[N]) {
        return qvGetPrinterBasicInfo(type, reply, N);
    }

    // Job-progress lists (under m_jobMutex) and update progress (under m_progressMutex).
    void pushPrintPage(int32_t printPage);
    void pushPrintedCopy(int32_t copyCounter, int32_t printPage);
    // The same with the copy's length in millimetres (families that report page lengths), and
    // its EPC text (empty: none). Entries without a length or EPC before it get 0 and an empty
    // text, so that the lists stay paired by index.
    void pushPrintedCopy(int32_t copyCounter, int32_t printPage, double lengthMm);
    void pushPrintedCopy(int32_t copyCounter, int32_t printPage, double lengthMm, const std::string& epc);
    void takeCompletedPages(std::vector<int>& pages, std::vector<int>& copies, std::vector<double>& lengths,
                            std::vector<std::string>& epcCodes);
    void takePageLengths(std::vector<double>& lengths);
    void pushUpdateProgress(int percent);
    void takeUpdateProgress(std::vector<int>& values);

    // Identity and state the SDK reads and writes directly.
    // Written by the device-type queries while other threads read it (the connection query, the
    // page head): atomic, and stored only whole.
    std::atomic<int> m_typeCode{0};  // the K52 family's m_deviceTypeCode, the SDK's printerTypeCode
    std::string m_name;  // through name() and setPrinterName() once the object is shared
    std::atomic<int> m_comPort{0};  // written by the selection, read by the connection query
    int m_headMode = 0;
    bool m_printLog = false;

protected:
    // --- the first-generation firmware update, shared by every serial printer class ---
    // Reply buffer of the update's reads (a printer message from its first byte).
    static constexpr size_t kFirmwareReplySize = 128;
    // Reads the file into m_firmwareData and compares its CRC-32 with crcText (8 hex digits, all
    // lower or all upper case). A missing file records {false, 4, "firmWareFile does not exist"};
    // a mismatch records nothing. Caller's thread.
    bool readFirmwareFile(const std::string& fileName, const std::string& crcText);
    // True when either text is empty; a text without '.' records {false, 2, "Error hardware version
    // format!"}; else asks the printer afresh and compares type code and versions up to their
    // last '.'. Exchanges on the port.
    bool checkFirmwareVersion(const std::string& strSwVersion, const std::string& strHwVersion, int nPrinterType);
    // Writes one block frame (CRC-32 or XOR check) with 50 ms port time-outs, without reading: 0
    // written; 1 bad arguments; 4 port failure ({false, 6, "printer disconnect!"}).
    int writeCrcCommand(const uint8_t* command, const uint8_t* data, int n);
    int writeXorBlockCommand(const uint8_t* command, const uint8_t* data, int n);
    // The printer-paced block transfer: serves block requests (0x9A) with blocks (0x9B), ends
    // with 0x9C when the printer asks for the block after the last one and every block has gone
    // out, judges the verdict 0x9D and finishes with 0x92. A request for any other block outside
    // the file fails the transfer ({false, 6, "updateFirmware data error!"}). Progress goes to
    // the update list when its percentage changes; a cancel request stops it at the printer's
    // next request, which is read but not served ({false, 7, "cancle update firmware!"}).
    // Requests are bounded by the file's block count. Blocks for the whole transfer (the printer
    // paces it).
    bool sendFirmwareData();
    bool sendFirmwareDataXor();
    void freeFirmware();
    // Runs one of the two transfers above with m_updating set, keeps a cancel request only when
    // the transfer failed, and releases the firmware image. Blocks like the transfer.
    bool transferLoadedFirmware(bool (cPrinter::*transfer)());
    // Clears a cancel request left over from an earlier update; the first step of every update.
    void beginFirmwareUpdate();
    // The update after the version check: file and CRC, announce (the class's start command;
    // false ends the update with its record), 0x90, the file CRC (0x91), the transfer with
    // m_updating set. The firmware image is released on every way out.
    bool updateFirmwareWithCrc(const std::string& fileName, const std::string& strCrc,
                               const std::function<bool()>& announce);
    // The same for printers that take no file CRC (XOR-checked blocks).
    bool updateFirmwareNoCrc(const std::string& fileName, const std::function<bool()>& announce);
    // The cancel of a running update from another thread: refused ({false, 2, noneText}) when
    // none runs; else asks the transfer to stop and looks every 500 ms until it has ended (at
    // most twice the patience of a read, the longest the transfer takes to reach its next
    // request). True ({true, 0, "no error!"}) when the cancel ended it; {false, 2, notStoppedText}
    // when it ended otherwise (finished or failed: its own reply says which) or is still running.
    bool cancelRunningUpdate(const char* notStoppedText, const char* noneText = "updateFirmware error!");

    // Frees the held page raster, if any.
    void dropPicture();

    // --- bodies the printer classes of the maker's protocols share (cPrinterCommonBodies.cpp) ---
    // The resolution of the 300-dpi heads (the K52 and R7 families, every generation): 11.81
    // dots per millimetre.
    static float dpi300();
    // Print mode: only mode 1 is taken (without a frame); another records -3 "no support!".
    bool takeModeOne(int mode);
    bool reportModeOne(int* mode);
    // Raw bytes through the port under the exchange lock. receiveRawData: the object's 128-byte
    // buffer with what came within two short reads, or null (22 nothing came, 23 no port).
    unsigned char* receiveRawData();
    // Writes length bytes as they are; -3 for a bad buffer, 23 without a port.
    bool sendRawData(const unsigned char* data, int length);
    // The fixed speed and density scope documents (1 to 5).
    static bool fixedSpeedScope(std::string* json);
    static bool fixedDensityScope(std::string* json);
    // Keeps the page raster (taking ownership whatever the result): 22 while a page is held
    // (startPage first), 24 for no raster, an empty size or more than kMaxPageRows rows.
    bool keepPageRaster(unsigned char* raster, int32_t rows, int32_t width);
    // Frees the raster of the last page; its size stays, a stop sizes its wait by it.
    void releasePageRaster();
    // False, with {false, -1, "frame too long!"}, when a row of the held page is wider than a
    // frame carries: such a page would fail in the middle, after the printer began it.
    bool pageRowsFitFrames();
    // Opens "COM<comPort>" anew (any port held before is let go) and runs the object's handshake;
    // failText opens the log line of a failed handshake (followed by the port number). Records
    // {true, 0, "success"} first, {false, 23, "open serial port fail!"} when the port does not
    // open; a failed handshake leaves its own record and lets go of the port. Caller's thread.
    bool connectNew(int comPort, const char* failText);
    // The connection-information query (0xDC [03], 50 ms a try) up to five times; each 0xDE
    // answer goes to onAnswer, which returns true to end the passes. False after a failed
    // exchange (logged) or when no answer ended them. Exchanges on the port.
    bool connectInfoPasses(const std::function<bool(const unsigned char* reply)>& onAnswer);
    // True when the object has a port that is open.
    bool hasOpenPort() const;
    // Lets go of the port; the last user closes it (now, when no other thread is using it).
    void dropSerial();
    // The open COM port, or null. Every operation takes its own reference for as long as it uses
    // the port, so a close on another thread (a client's "closePrinter" during a page, say) never
    // pulls the port away in the middle of an exchange. Any thread.
    std::shared_ptr<serial::Serial> port() const;
    void setPort(std::shared_ptr<serial::Serial> port);

    // The exchange throws away what waits in the port before it writes a command (the third
    // generation, whose printers say nothing unasked that a later command must hear).
    bool m_drainBeforeCommand = false;
    unsigned char* m_recvBuffer = nullptr;
    unsigned char* m_pictureData = nullptr;
    // The K52 family's m_pictureHeight: written by the page export (the worker), read by a stop
    // on a request thread to size its wait.
    std::atomic<int> m_pageRows{0};
    int m_pageWidth = 0;  // the K52 family's m_pictureWidth
    int m_pictureCount = 0;
    // Copies of the job still to print (R7 family): a stop's job end on a request thread clears
    // it while the page on the worker counts it down.
    std::atomic<int> m_remainCount{0};
    std::vector<int> m_printedCopies;  // the K52 family's m_printCounts
    std::vector<int> m_printPages;
    std::vector<double> m_pageLengths;
    std::vector<int> m_updateProgress;
    std::vector<std::string> m_epcCodes;
    int m_updatePercent = 0;
    platform::Mutex m_jobMutex;  // the K52 family's m_hListMutex
    platform::Mutex m_progressMutex;
    unsigned char* m_firmwareData = nullptr;
    int m_firmwareSize = 0;
    std::atomic<bool> m_updating{false};
    std::atomic<bool> m_cancelUpdate{false};
    std::atomic<bool> m_updateCancelled{false};  // the last transfer ended on a cancel request
    std::string m_softwareVersion;
    std::string m_hardwareVersion;
    std::string m_macAddress;
    std::string m_serialNumber;  // the K52 family's m_printerSn
    bool m_jobStarted = false;
    std::atomic<int> m_jobState{0};
    // Last page number a printer reported (K52 family): the waiting thread and a stop write it.
    std::atomic<int> m_lastPageNumber{0};

private:
    // The row senders' shared looks for the printer's word read the port under the exchange lock.
    friend class RowCommands;

    int writeFirmwareFrame(const std::vector<uint8_t>& frame);
    bool sendBlocks(bool withCrc);
    // Moves the complete reports in received to the inbox (and the front bytes that complete a
    // cut one already there); atEnd: a report cut at the end of received goes there too.
    void setAsideReports(std::string& received, bool atEnd);

    std::atomic<int> m_reportCommand{-1};
    std::mutex m_inboxLock;
    std::vector<uint8_t> m_inbox;  // under m_inboxLock
    size_t m_inboxCut = 0;         // bytes of a report at the inbox's end whose tail is still to come
    mutable std::recursive_mutex m_exchangeLock;
    // What followed the last exchange's answer in its read, from the first frame head on (the
    // first message of an update may come right behind the announcement's answer); under
    // m_exchangeLock, taken by readCommand.
    std::string m_behindAnswer;
    std::recursive_mutex m_pageLock;
    mutable std::mutex m_portLock;
    mutable std::mutex m_nameLock;
    std::shared_ptr<serial::Serial> m_serial;
};
