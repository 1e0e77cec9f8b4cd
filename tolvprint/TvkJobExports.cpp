// The job and page exports (page images too) and the raw printing exports.
#include "CTolvprint.h"
#include "ExportLock.h"
#include "Tolvprint.h"

using namespace tolv;

extern "C" {

// Job and page
int TvkStartJob(int width, int height, int thirdLength, int orientation, int unit, const char* jobName) {
    // The captures are references to this call's parameters, so the lambda must not be kept past
    // the return of locked.
    return locked([&](CTolvprint& e) { return e.StartJob(width, height, thirdLength, orientation, unit, jobName); });
}
int TvkStartPage(void) { return locked([](CTolvprint& e) { return e.StartPage(); }); }
int TvkEndPage(void) { return locked([](CTolvprint& e) { return e.EndPage(); }); }
int TvkCommitJob(void) { return locked([](CTolvprint& e) { return e.CommitJob(); }); }
int TvkAbortJob(void) { return locked([](CTolvprint& e) { return e.AbortJob(); }); }
int TvkGetJobID(int* jobId) {
    return locked([&](CTolvprint& e) {
        // The pointer has to be tested before the write below. jobId is read under the lock, so it
        // belongs to the engine's state at that moment.
        if (!jobId) return int{kBadArgument};
        *jobId = e.jobId;
        return int{kOk};
    });
}
int TvkGetJobInfo(const char* printerName, int jobId, void* buffer) {
    return locked([&](CTolvprint& e) { return e.GetJobInfo(printerName, jobId, buffer); });
}
int TvkGetPageInfo(int* width, int* height, int* pageCount) {
    // The out pointers are independent: a null one is skipped and the result stays kOk, so a
    // caller after the page count alone can pass null for the other two. Width and height are the
    // values held in the settings, in whatever state the job is.
    return locked([&](CTolvprint& e) {
        if (width) *width = e.settings.pageWidth;
        if (height) *height = e.settings.pageHeight;
        if (pageCount) *pageCount = e.pageCount;
        return int{kOk};
    });
}
int TvkGetPageImage(int index, int format, char* buffer) {
    return locked([&](CTolvprint& e) { return e.GetPageImage(index, format, buffer); });
}

// Raw printing
int TvkPrintRawData(const void* data, int length, int copies, const char* docName) {
    return locked([&](CTolvprint& e) { return e.PrintRawData(data, length, copies, docName); });
}
int TvkPrintPackage(const void* data, int length, int width, int copies, const char* docName) {
    return locked([&](CTolvprint& e) { return e.PrintPackage(data, length, width, copies, docName); });
}
int TvkPrintImageD(const void* data, int length, int format, int sourceWidth, int sourceStride, int width, int height,
                   int unit, int threshold, int orientation, int copies, const char* docName) {
    // Size, unit, orientation and copies travel in one call, so the engine handles the whole
    // request under a single lock and no other thread's export can come in between.
    return locked([&](CTolvprint& e) {
        return e.PrintImageData(data, length, format, sourceWidth, sourceStride, width, height, unit, threshold,
                                orientation, copies, docName);
    });
}

}  // extern "C"
