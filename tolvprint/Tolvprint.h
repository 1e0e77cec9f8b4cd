#ifndef TOLVPRINT_H
#define TOLVPRINT_H
/*
 * Tolvprint: the label drawing library. Draws labels of shapes, text, pictures and barcodes
 * onto pages that are printed through the print spooler (CUPS) or kept as preview images, and
 * sends raw printer bytes and page packages.
 *
 * Every export returns an int: 0 success, 1 bad argument, 2 system or drawing failure, 3 no
 * printer opened, 5 nothing to end or commit, 6 the page orientation needs a page width or
 * height that the job lacks, 7 an image or page package cannot be decoded.
 * TvkGetPageImage and TvkGetJobInfo return byte counts, -1 when there is nothing to report and
 * -2 on failure.
 *
 * Texts are zero-terminated UTF-8. Coordinates and sizes are printer dots, or hundredths of a
 * millimetre when the job's unit is 1. One engine serves the process; every export runs under
 * one process-wide lock, so calls from several threads are served one at a time.
 *
 * A job whose name begins with "#!#Previ" (any letter case) keeps its pages as white images,
 * "#!#Trans" as images on a transparent background; TvkGetPageImage hands them out. Any other
 * job prints on the printer opened with TvkOpenPrinter (a CUPS queue; blanks in the name stand
 * for '_' in the queue name).
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TVK_API __attribute__((visibility("default")))

/* A bitmap: width x height pixels of 32 bits, 0xAARRGGBB in native byte order, rows top to
 * bottom, `stride` bytes from one row to the next (0: width x 4). As a bitmap the alpha byte is
 * ignored (pixels are opaque); as an icon it is the pixel's opacity. */
typedef struct TvkBitmap {
    int width;
    int height;
    int stride;
    const uint32_t* pixels;
} TvkBitmap;

/* A bitmap's palette: accepted for the call's shape; 32-bit pixels need none. */
typedef struct TvkPalette {
    int count;
    const uint32_t* entries;
} TvkPalette;

/* A spooler job (TvkGetJobInfo). Texts are zero-terminated, cut to their arrays. */
typedef struct TvkJobInfo {
    int jobId;
    char printerName[261];
    char document[261]; /* the job's title */
    char userName[261]; /* who submitted it */
    int state;          /* 3 pending, 4 held, 5 processing, 6 stopped */
    int pagesPrinted;
} TvkJobInfo;

/* A cairo image surface (cairo_surface_t) of format ARGB32 or RGB24. */
struct _cairo_surface;

/* Job and page */
TVK_API int TvkStartJob(int width, int height, int thirdLength, int orientation, int unit, const char* jobName);
TVK_API int TvkStartPage(void);
TVK_API int TvkEndPage(void);
TVK_API int TvkCommitJob(void);
TVK_API int TvkAbortJob(void);
/* The spooler's id of the running job from its start, else of the last printed (or raw) job; 0
 * for a preview job and after a job was aborted or committed without a page. */
TVK_API int TvkGetJobID(int* jobId);
/* The job's record (a TvkJobInfo) while the spooler still holds the job: its size, the record
 * copied into buffer when buffer is not null; 0 when the job has left the queue or is unknown.
 * printerName null or empty: the opened printer; jobId 0: the job TvkGetJobID gives, the running
 * or last committed job there (-1 when there is none, or the name is another printer's); -2 no
 * printer or no spooler. */
TVK_API int TvkGetJobInfo(const char* printerName, int jobId, void* buffer);
TVK_API int TvkGetPageInfo(int* width, int* height, int* pageCount);
/* format 32 (RGBA) or 33 (BGRA): 4-byte header (width, height, 16 bits big-endian each) and
 * the pixels; 95: "data:image/png;base64,..." text, 96: base64 text of the PNG, 97: PNG bytes.
 * A null buffer returns the size needed. */
TVK_API int TvkGetPageImage(int index, int format, char* buffer);

/* Shapes and text */
TVK_API int TvkDrawLine(int x1, int y1, int x2, int y2, int lineWidth);
TVK_API int TvkDrawDashLine(int x1, int y1, int x2, int y2, int lineWidth, const int* dashes, int count);
TVK_API int TvkDrawDashLine2(int x1, int y1, int x2, int y2, int lineWidth, int dash, int space);
TVK_API int TvkDrawDashLine4(int x1, int y1, int x2, int y2, int lineWidth, int dash1, int space1, int dash2,
                             int space2);
TVK_API int TvkDrawRectangle(int x, int y, int width, int height, int lineWidth);
TVK_API int TvkDrawEllipse(int x, int y, int width, int height, int lineWidth);
TVK_API int TvkDrawRoundRectangle(int x, int y, int width, int height, int cornerWidth, int cornerHeight,
                                  int lineWidth);
TVK_API int TvkFillRectangle(int x, int y, int width, int height);
TVK_API int TvkFillEllipse(int x, int y, int width, int height);
TVK_API int TvkFillRoundRectangle(int x, int y, int width, int height, int cornerWidth, int cornerHeight);
TVK_API int TvkDrawText(const char* text, int x, int y, int width, int height, const char* fontName,
                        int fontHeight, int fontStyle);

/* Images. threshold 1..255 makes the picture black and white at that grey level, 256 grey,
 * 257 or more keeps its colours, 0 or less takes the job's default (257). */
TVK_API int TvkDrawBitmap(const TvkBitmap* bitmap, const TvkPalette* palette, int x, int y, int width, int height,
                          int threshold);
TVK_API int TvkDrawIcon(const TvkBitmap* icon, int x, int y, int width, int height, int threshold);
TVK_API int TvkDrawImage2(struct _cairo_surface* image, int x, int y, int width, int height, int threshold);
/* source: a picture file path, or a "data:image/...;base64," URL. URLs with "://" are not
 * fetched (7). */
TVK_API int TvkDrawImage(const char* source, int x, int y, int width, int height, int threshold);
/* format 1/2 (1-bit rows, set bit black/white), 32-35 (RGBA, BGRA, RGB-, BGR-), 90 (page
 * package), 93 (a BMP, PNG, JPEG, GIF or TIFF file). length <= 0: data is base64 text. */
TVK_API int TvkDrawImageD(const void* data, int length, int format, int sourceWidth, int sourceStride, int x, int y,
                          int width, int height, int threshold);

/* Barcodes */
TVK_API int TvkDraw1DBarcode2(const void* data, int length, int type, int x, int y, int width, int height,
                              int textHeight);
TVK_API int TvkDraw1DBarcode(const char* text, int type, int x, int y, int width, int height, int textHeight);
TVK_API int TvkDraw2DPdf417_2(const void* data, int length, int x, int y, int width, int height);
TVK_API int TvkDraw2DPdf417(const char* text, int x, int y, int width, int height);
TVK_API int TvkDraw2DQRCode2(const void* data, int length, int x, int y, int width, int height);
TVK_API int TvkDraw2DQRCode(const char* text, int x, int y, int width, int height);

/* Item settings (until the next job start) */
TVK_API int TvkSetItemOrientation(int orientation);
TVK_API int TvkSetItemHorizontalAlignment(unsigned alignment);
TVK_API int TvkSetItemVerticalAlignment(unsigned alignment);
TVK_API int TvkGetItemOrientation(int* orientation);
TVK_API int TvkGetItemHorizontalAlignment(int* alignment);
TVK_API int TvkGetItemVerticalAlignment(int* alignment);

/* Printer */
TVK_API int TvkOpenPrinter(const char* printerName);
TVK_API int TvkClosePrinter(void);
TVK_API int TvkIsPrinterOpened(void);
TVK_API int TvkIsPrinterOnline(void);
TVK_API int TvkGetPrinterName(char* buffer); /* 261 bytes */
/* TvkIsPrinterOnline: 0 when the opened printer's queue takes jobs and is not stopped, else 3. */
/* Printer data values kept by the opened printer's queue: id 1 "GapType" (0..3), 2
 * "PrintDarkness" (0..14), 3 "PrintSpeed" (0..4); 255 stands for "not set" for each. GetParam
 * gives 255 for a missing value; SetParam answers 2 for a value outside the range or a write
 * the spooler refuses (changing a queue needs its administrator rights). */
TVK_API int TvkGetParam(int id, int* value);
TVK_API int TvkSetParam(int id, int value);
/* The printer's properties window: there is none on this platform and nothing is started.
 * 1 when neither printerName nor an opened printer names one, else 2. */
TVK_API int TvkShowProperty(const char* printerName, int preferences);
/* Printer names separated by line feeds, zero-terminated; returns the text's length plus one and
 * copies it when buffer is not null and size is at least that. onlySupported: only printers
 * whose queue has the default option "tolvprint-kind". */
TVK_API int TvkGetPrinters(char* buffer, int size, int onlySupported);
TVK_API int TvkGetAllPrinters(char* buffer, int size);
TVK_API int TvkGetSupportedPrinters(char* buffer, int size);

/* Raw printing */
TVK_API int TvkPrintRawData(const void* data, int length, int copies, const char* docName);
TVK_API int TvkPrintPackage(const void* data, int length, int width, int copies, const char* docName);
TVK_API int TvkPrintImageD(const void* data, int length, int format, int sourceWidth, int sourceStride, int width,
                           int height, int unit, int threshold, int orientation, int copies, const char* docName);

#ifdef __cplusplus
}
#endif

#endif /* TOLVPRINT_H */
