#pragma once
// A printer object without a port, for in-process tests of the exports: it records the pages it
// is given and prints them as told, and lets a test hold a commit in the middle of printing.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"
#include "src/printer/wyPrinter/PageBitmap.h"

class FakePrinter : public cPrinter {
public:
    explicit FakePrinter(std::string name, float dpi = 8.0f) : m_dpi(dpi) { m_name = std::move(name); }
    ~FakePrinter() override { std::free(raster); }

    // The page the SDK drew: rows of (width + 7) / 8 bytes.
    unsigned char* raster = nullptr;
    std::unique_ptr<PageBitmap> bitmap;  // the page of a spooler printer
    int rows = 0, width = 0;
    int drawCalls = 0, startPageCalls = 0, commitCalls = 0;
    // commitJob prints this many copies (at most the quantity asked for); -1: all of them.
    int copiesToPrint = -1;
    std::string lastEpc;
    // Refusals of the job setters: code left in the record (0: accept).
    int densityRefusal = 0, labelRefusal = 0, modeRefusal = 0;
    bool startJobRefuses = false;
    bool bitmapRefuses = false;  // drawImageBitmap refuses the page, leaving it with the caller

    void setVersion(const std::string& v) { m_softwareVersion = v; }
    void setHeadPlacement(int v) { m_headMode = v; }
    void addLength(double v) { m_pageLengths.push_back(v); }
    void addEpc(const std::string& v) { m_epcCodes.push_back(v); }

    // Makes the next commitJob wait, after it began printing, until release().
    void holdNextCommit() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_hold = true;
        m_inCommit = false;
    }
    void waitUntilPrinting() {
        std::unique_lock<std::mutex> lk(m_lock);
        m_cv.wait(lk, [this] { return m_inCommit; });
    }
    void release() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_hold = false;
        m_cv.notify_all();
    }

    bool getPrinterType(int* code) override {
        if (code) *code = m_typeCode;
        return true;
    }
    float getPrinterDpi() override { return m_dpi; }
    bool startPage() override {
        ++startPageCalls;
        return true;
    }
    bool endPage() override { return true; }
    bool drawImage(unsigned char* r, int32_t h, int32_t w) override {
        ++drawCalls;
        std::free(raster);
        raster = r;
        rows = h;
        width = w;
        return true;
    }
    // A spooler printer's page: taken over like wyPrinter takes it.
    bool drawImageBitmap(void* bitmap, int32_t h, int32_t w) override {
        auto** handle = static_cast<PageBitmap**>(bitmap);
        if (!handle || !*handle) return false;
        ++drawCalls;
        if (bitmapRefuses) return false;
        this->bitmap.reset(*handle);
        *handle = nullptr;
        rows = h;
        width = w;
        return true;
    }
    int32_t commitJob(int32_t page, int32_t quantity, std::string epc) override {
        ++commitCalls;
        lastEpc = epc;
        {
            std::unique_lock<std::mutex> lk(m_lock);
            m_inCommit = true;
            m_cv.notify_all();
            m_cv.wait(lk, [this] { return !m_hold; });
        }
        const int n = copiesToPrint < 0 ? quantity : std::min(quantity, copiesToPrint);
        for (int c = 1; c <= n; ++c) pushPrintedCopy(c, page);
        return n;
    }
    bool setPrintDensity(int) override { return setter(densityRefusal); }
    bool setPrintLabelType(int) override { return setter(labelRefusal); }
    bool setPrintMode(int) override { return setter(modeRefusal); }
    bool startJob(int32_t, int32_t) override {
        if (startJobRefuses) setPrintLastError(false, 22, "first startJob!");
        return !startJobRefuses;
    }

private:
    static bool setter(int refusal) {
        if (refusal == 0) return true;
        setPrintLastError(false, refusal, "printer said no");
        return false;
    }

    float m_dpi;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_hold = false;
    bool m_inCommit = false;
};
