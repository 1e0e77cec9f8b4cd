#pragma once
#include <cstdint>

#include "tolvprint/Tolvprint.h"

// What wyPrinter asks of the world: the label drawing library's exports, the spooler helpers
// of the SDK, and time. library() forwards to the real ones; tests put in their own to record
// the calls in order and to control the spooler's answers and the clock.
//
// Threads: a printer's commitJob and its stopPrint call these from two threads at once.
class WyPrinterServices {
public:
    virtual ~WyPrinterServices() = default;

    // Tolvprint (each returns the export's result).
    virtual int openPrinter(const char* name) { return TvkOpenPrinter(name); }
    virtual int closePrinter() { return TvkClosePrinter(); }
    virtual int getPrinterName(char* buffer261) { return TvkGetPrinterName(buffer261); }
    virtual int startJob(int width, int height, int thirdLength, int orientation, int unit, const char* jobName) {
        return TvkStartJob(width, height, thirdLength, orientation, unit, jobName);
    }
    virtual int drawBitmap(const TvkBitmap* bitmap, const TvkPalette* palette, int x, int y, int width, int height,
                           int threshold) {
        return TvkDrawBitmap(bitmap, palette, x, y, width, height, threshold);
    }
    virtual int drawImage(const char* source, int x, int y, int width, int height, int threshold) {
        return TvkDrawImage(source, x, y, width, height, threshold);
    }
    virtual int endPage() { return TvkEndPage(); }
    virtual int commitJob() { return TvkCommitJob(); }
    virtual int setParam(int id, int value) { return TvkSetParam(id, value); }

    // The spooler helpers (our jobs of the printer only).
    virtual int printerJobCount(const char* printerName);
    virtual void deleteAllPrinterJobs(const char* printerName);

    // A protocol pause of ms milliseconds (after the clock seam's time scale), and the steady
    // clock in real milliseconds.
    virtual void sleepMs(uint32_t ms);
    virtual uint64_t tickMs();

    static WyPrinterServices& library();
};
