// The shared library exports its 51 functions by name, and nothing else of the engine.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Loads the built library at run time and looks functions up by name, so a missing export shows up
// as a failed lookup here and not as a link error of the test.
TEST(ExportTable, TheSharedLibraryExportsEveryTvkFunctionByName) {
    const char* bin = std::getenv("QV_BIN_DIR");
    // Without QV_BIN_DIR the path is ./libTolvprint.so; the slash makes dlopen take it as a path
    // instead of searching the system's library directories.
    const std::string path = std::string(bin ? bin : ".") + "/libTolvprint.so";
    // RTLD_NOW resolves undefined functions at load, so a missing one fails here and not at a
    // later call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* names[] = {
        "TvkAbortJob", "TvkClosePrinter", "TvkCommitJob", "TvkDraw1DBarcode2", "TvkDraw1DBarcode",
        "TvkDraw2DPdf417", "TvkDraw2DPdf417_2", "TvkDraw2DQRCode2", "TvkDraw2DQRCode", "TvkDrawBitmap",
        "TvkDrawDashLine2", "TvkDrawDashLine4", "TvkDrawDashLine", "TvkDrawEllipse", "TvkDrawIcon", "TvkDrawImage2",
        "TvkDrawImage", "TvkDrawImageD", "TvkDrawLine", "TvkDrawRectangle", "TvkDrawRoundRectangle", "TvkDrawText",
        "TvkEndPage", "TvkFillEllipse", "TvkFillRectangle", "TvkFillRoundRectangle", "TvkGetAllPrinters",
        "TvkGetItemHorizontalAlignment", "TvkGetItemOrientation", "TvkGetItemVerticalAlignment", "TvkGetJobID",
        "TvkGetJobInfo", "TvkGetPageImage", "TvkGetPageInfo", "TvkGetPrinterName", "TvkGetParam", "TvkGetPrinters",
        "TvkGetSupportedPrinters", "TvkIsPrinterOnline", "TvkIsPrinterOpened", "TvkOpenPrinter", "TvkPrintPackage",
        "TvkPrintRawData", "TvkPrintImageD", "TvkSetItemHorizontalAlignment", "TvkSetItemOrientation",
        "TvkSetItemVerticalAlignment", "TvkSetParam", "TvkShowProperty", "TvkStartJob", "TvkStartPage",
    };
    // Guards the list above: a name dropped from it would otherwise go unchecked.
    EXPECT_EQ(std::size(names), 51u);
    for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The engine's own classes stay inside.
    EXPECT_EQ(dlsym(library, "_ZN4tolv10CTolvprint8instanceEv"), nullptr);
    // Through the loaded library: a preview job and its page, as a caller sees it.
    using StartJob = int (*)(int, int, int, int, int, const char*);
    using NoArgs = int (*)();
    using PageInfo = int (*)(int*, int*, int*);
    // dlsym returns an untyped pointer, so these aliases must match the exported signatures by
    // hand.
    auto start = reinterpret_cast<StartJob>(dlsym(library, "TvkStartJob"));
    auto commit = reinterpret_cast<NoArgs>(dlsym(library, "TvkCommitJob"));
    auto info = reinterpret_cast<PageInfo>(dlsym(library, "TvkGetPageInfo"));
    // The fourth argument, 1, turns the page: 100 x 50 is reported as 50 x 100.
    ASSERT_EQ(start(100, 50, 0, 1, 0, "#!#Preview"), 0);
    int w = 0, h = 0;
    ASSERT_EQ(info(&w, &h, nullptr), 0);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 100);
    // No page was started, so the commit returns 5.
    EXPECT_EQ(commit(), 5);
    dlclose(library);
}

}  // namespace
