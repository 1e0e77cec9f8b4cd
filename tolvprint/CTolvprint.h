#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LabelSettings.h"
#include "TextMetrics.h"
#include "ResultCode.h"
#include "UnitMapper.h"
#include "platform/PrintSpooler.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Surface.h"

namespace tolv {

// The label drawing engine: the opened printer, the current job and page, the settings the
// items read, and the pages kept for preview. One instance serves the process (instance());
// the exports call it under their process-wide lock, so the engine itself takes none.
class CTolvprint {
public:
    enum class OutputMode : uint8_t {
        printer = 0,             // pages go to the printer
        preview = 1,             // pages kept as white images
        transparentPreview = 2,  // pages kept as images on a fully transparent background
    };
    enum JobState : uint8_t { kNoJob = 0, kStarted = 1, kImplicit = 2 };
    static constexpr size_t kMaxPrinterName = 260;

    static CTolvprint& instance();
    // Quarter turns of an orientation argument: 0..3 as they are, 90, 180, 270 as 1, 2, 3;
    // -1 for any other value.
    static int quarterTurnsOf(int orientation);
    CTolvprint();
    ~CTolvprint();

    // Job and page lifecycle; every call returns a ResultCode.
    int StartJob(int width, int height, int thirdLength, int orientation, int unit, const char* jobName);
    int BeginPage();
    int EndPage();
    int CommitJob();
    int AbortJob();
    int StartPage();  // the export TvkStartPage
    // StartJob with every argument kept or defaulted; the job is then implicit.
    int startImplicitJob();
    void FreePageImages();

    // Printer: by shown or queue name; 0, 1 (null or longer than 260 characters), 2 (no such
    // queue or no scheduler). A running job on another printer is committed first.
    int OpenPrinter(const char* name);
    int ClosePrinter();
    int GetPrinters(char* buffer, int size, bool onlySupported);

    // Printer settings and queries (PrinterSettings.cpp), with the export's result codes.
    int GetParam(int id, int* value);
    int SetParam(int id, int value);
    int IsPrinterOnline();
    int GetJobInfo(const char* name, int id, void* buffer);
    int ShowProperty(const char* name, int preferences);

    // Conversions with the job's unit and the printer's resolution.
    UnitMapper mapper() const { return UnitMapper(settings, dpiX, dpiY); }
    int mapBox(int x, int y, int w, int h, DeviceBox& out) const { return mapper().mapBox(x, y, w, h, out); }

    // Items (ImageItems.cpp): the picture is placed in its box, turned with the page and item
    // orientation and optionally made grey or black and white.
    int DrawImageObject(const platform::graphics::Picture& image, int x, int y, int w, int h, int threshold);
    // Draws the picture (or surface) scaled into a box of the open page as it is.
    int drawPictureInBox(const platform::graphics::Picture& picture, const DeviceBox& box);
    int drawSurfaceInBox(const platform::graphics::Surface& source, const DeviceBox& box);
    int DrawImageSource(const char* source, int x, int y, int w, int h, int threshold);
    int DrawImageData(const void* data, int length, int format, int sourceWidth, int sourceStride, int x, int y,
                      int w, int h, int threshold);

    // Shapes (Shapes.cpp). A dashed line takes `count` pattern entries in pen widths.
    int DrawLine(int x1, int y1, int x2, int y2, int width, bool dashed = false, const int* dashes = nullptr,
                 int count = 0);
    int DrawShape(bool ellipse, int x, int y, int w, int h, int width);
    int FillShape(bool ellipse, int x, int y, int w, int h);
    int RoundRectangle(int x, int y, int w, int h, int cornerW, int cornerH, int width, bool fill);

    // Text (TextItem.cpp): the em size in points whose "WHg" line is heightDots high, fitted in
    // up to three measuring rounds (no page needed). Always finite and not below 0.
    double fontSizeForHeight(const char* name, int style, int heightDots);
    // The em size in points the text item draws with: fitted to heightDots (at most the largest
    // font the graphics layer makes), then shrunk until the text's lines, wrapped at boxWidth,
    // fit boxHeight (all in dots) or the 1.41 mm minimum.
    double fittedTextSize(const std::string& text, const char* fontName, int fontStyle, int heightDots, int boxWidth,
                          int boxHeight);
    // The em size in points of the largest font the graphics layer makes on this page.
    double largestFontSize(const char* name, int style) const;
    int DrawText(const char* text, int x, int y, int w, int h, const char* fontName, int fontHeight, int fontStyle);
    // The font the items draw with: the named family (none known, or a name longer than any family:
    // the generic sans-serif face) at an em size in points.
    FontSpec createFont(const char* name, int style, double points) const;
    TextMetrics& textMetrics();
    // Tests measure with their own metrics; null returns to the graphics layer's.
    void setTextMetrics(TextMetrics* metrics) { m_metrics = metrics; }

    // Barcodes (BarcodeItems.cpp).
    int Draw1DBarcode(const uint8_t* data, int length, int type, int x, int y, int w, int h, int textHeight);
    int DrawQRCode(const uint8_t* data, int length, int x, int y, int w, int h);
    int DrawPdf417(const uint8_t* data, int length, int x, int y, int w, int h);
    // The owner services the barcode engine calls back for human-readable text, in dots.
    int measureTextWidth(const char* text, int length);
    int measureTextHeight() const { return settings.barcodeTextHeight; }

    // Page images (PageImageExport.cpp).
    int GetPageImage(int index, int format, char* buffer);

    // Raw printing (RawPrinting.cpp).
    int PrintRawData(const void* data, int length, int copies, const char* docName);
    int PrintPackage(const void* data, int length, int width, int copies, const char* docName);
    int PrintImageData(const void* data, int length, int format, int sourceWidth, int sourceStride, int width,
                       int height, int unit, int threshold, int orientation, int copies, const char* docName);

    platform::graphics::Canvas* canvas() { return m_canvas.get(); }
    bool printerMode() const { return outputMode == OutputMode::printer; }

    LabelSettings settings;
    std::string printerName;  // empty: no printer open
    uint8_t printerKind = 0;
    uint8_t jobState = kNoJob;
    OutputMode outputMode = OutputMode::printer;
    int dpiX = platform::PrintSpooler::kDefaultDpi;
    int dpiY = platform::PrintSpooler::kDefaultDpi;
    // The spooler's id of the running or last printed job (or raw job); 0 for a preview job and
    // once a job is dropped unprinted.
    int jobId = 0;
    int pageCount = 0;

    std::vector<platform::graphics::Surface> pageImages;  // kept preview pages

private:
    int endOpenPage();
    void dropPage();
    // A printer page's size in dots: the job's sides, the queue's media for a side of 0.
    struct PrinterPage {
        int width;
        int height;
    };
    PrinterPage printerPage(int width, int height) const;
    // Cancels the spooler job at the scheduler; its id is no longer reported.
    void dropSpoolerJob();
    // The queue's media for pages without a size; the fallback label when it names none.
    void takeQueueMedia(const platform::PrintSpooler::PrinterInfo& info);
    // The scheduler's record of a printer by shown or queue name (PrinterSettings.cpp); none for
    // an empty name, an unknown queue or no scheduler. Asks the scheduler; takes no lock.
    static std::optional<platform::PrintSpooler::PrinterInfo> openPrinterHandle(const std::string& name);

    std::unique_ptr<platform::graphics::Surface> m_page;
    std::unique_ptr<platform::graphics::Canvas> m_canvas;
    int m_printerMediaWidth = 0;  // the queue's media, hundredths of a millimetre
    int m_printerMediaLength = 0;
    // Printer mode: the spooler job, created with the job, takes each page as it ends.
    platform::PrintSpooler::PageJob m_spoolerJob;

    TextMetrics* m_metrics = nullptr;
    // PNG of one kept page, by index (PageImageExport.cpp).
    int m_pngCacheIndex = -1;
    std::vector<uint8_t> m_pngCache;
};

}  // namespace tolv
