// The binder against the built stand-in and against libraries that lack one name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BoundImageSdk.h"
#include "platform/Console.h"
#include "src/control/ImageSdkFunctions.h"

namespace {

// Every member with the name it must hold, in member order.
struct Member {
    const char* name;
    std::function<void*(const ImageSdkFunctions&)> get;
};

// One token gives both the string and the member access, so an entry's name and getter cannot
// disagree. The cast to void* lets pointers of different function types share one table and be
// compared with module.symbol().
#define MEMBER(n) Member{#n, [](const ImageSdkFunctions& r) { return reinterpret_cast<void*>(r.n); }}
const std::vector<Member> kMembers = {
    MEMBER(thresholdImageTransfer), MEMBER(thresholdImageProcess), MEMBER(getImageSize),
    MEMBER(getPrinterImageSize), MEMBER(gradientImageProcess), MEMBER(gradientImageTransfer),
    MEMBER(imageDataProcess), MEMBER(imageProcess), MEMBER(imageCrop), MEMBER(imageMarginPro),
    MEMBER(thresholdImageData), MEMBER(gradientImageData), MEMBER(freeImageData), MEMBER(drawBitmap),
    MEMBER(imageConvertToBitmapFile), MEMBER(generatePrintPreviewImage), MEMBER(generatePrintData),
    MEMBER(generateTextPreviewImage), MEMBER(generateTimePreviewImage), MEMBER(generateSerialNumberPreviewImage),
    MEMBER(generateBarcodePreviewImage), MEMBER(generateQrCodePreviewImage), MEMBER(generateLinePreviewImage),
    MEMBER(generateGraphPreviewImage), MEMBER(generateImagePreviewImage), MEMBER(generateTablePreviewImage),
    MEMBER(barcodeFormatCheck), MEMBER(qrcodeFormatCheck), MEMBER(mmToPixel), MEMBER(pixelToMm),
    MEMBER(getDisplayMultiple), MEMBER(mmToInch), MEMBER(inchToMm), MEMBER(initImageProcessing),
    MEMBER(initImageProcessingDefault), MEMBER(imageDataConvertToBitmapFile), MEMBER(findCharInFontFile),
    MEMBER(getVersion), MEMBER(isLogInfo), MEMBER(InitDrawingBoard), MEMBER(DrawLableText),
    MEMBER(DrawLableBarCode), MEMBER(DrawLableQrCode), MEMBER(DrawLableLine), MEMBER(DrawLableGraph),
    MEMBER(DrawLableImage), MEMBER(GenerateLableJson),
};
#undef MEMBER

// Collects console lines while it is in scope. The sink captures this, so the destructor must put
// the earlier sink back before lines is gone.
class ConsoleCapture {
public:
    ConsoleCapture() {
        m_previous = platform::Console::setSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~ConsoleCapture() { platform::Console::setSink(m_previous); }
    std::vector<std::string> lines;

private:
    platform::Console::Sink m_previous;
};

std::string stubLibrary(const char* name) {
    return platform::DynamicLibrary::programDir() + "/" + name + ".dll";
}

}  // namespace

TEST(ImageSdkBinder, BindsAll47NamesOfTheStandInEachIntoItsOwnMember) {
    ImageSdkFunctions record;
    // Declared before the bind call, so that whatever bindImageSdk writes is caught.
    ConsoleCapture console;
    ASSERT_TRUE(bindImageSdk(record, outputFolder() + "/qvImageSdk.dll")) << record.module.error();
    EXPECT_TRUE(console.lines.empty());
    // An entry dropped from the table above fails here; the loop alone would pass over it
    // unnoticed.
    ASSERT_EQ(kMembers.size(), 47u);
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        EXPECT_NE(m.get(record), nullptr);
        // A non-null pointer may still belong to another export. Looking the name up again catches
        // two members swapped in the binder.
        EXPECT_EQ(m.get(record), record.module.symbol(m.name));
    }
    // The members point into the library, so unloading comes after their last use.
    record.module.unload();
}

TEST(ImageSdkBinder, MissingLibraryWritesTheLoadLine) {
    ImageSdkFunctions record;
    ConsoleCapture console;
    EXPECT_FALSE(bindImageSdk(record, outputFolder() + "/qvImageSdkAbsent.dll"));
    // Comparing the whole vector also fails on a second line, for example one about a missing name
    // after the failed load.
    EXPECT_EQ(console.lines, std::vector<std::string>{"load qvImageSdk error!...\n"});
    EXPECT_FALSE(record.module.loaded());
    EXPECT_EQ(record.thresholdImageTransfer, nullptr);
}

// The bind order is not the member order: thresholdImageData (bind step 3) is bound before
// getImageSize (member 3), so a library without it leaves getImageSize unbound.
TEST(ImageSdkBinder, StopsAtTheFirstMissingNameInBindOrder) {
    ImageSdkFunctions record;
    ConsoleCapture console;
    EXPECT_FALSE(bindImageSdk(record, stubLibrary("qvImageSdkNoThresholdData")));
    EXPECT_EQ(console.lines, std::vector<std::string>{"get thresholdImageData API error!\n"});
    EXPECT_TRUE(record.module.loaded());  // the caller releases it
    // A failed bind keeps what it had already set: steps 1 and 2 hold pointers, step 3 and later
    // ones are null. A false result can therefore come with a partly filled record.
    EXPECT_NE(record.thresholdImageTransfer, nullptr);
    EXPECT_NE(record.thresholdImageProcess, nullptr);
    EXPECT_EQ(record.thresholdImageData, nullptr);
    EXPECT_EQ(record.getImageSize, nullptr);
    EXPECT_EQ(record.freeImageData, nullptr);
    record.module.unload();
}

TEST(ImageSdkBinder, LibraryWithoutTheLastNameKeeps46Members) {
    ImageSdkFunctions record;
    ConsoleCapture console;
    EXPECT_FALSE(bindImageSdk(record, stubLibrary("qvImageSdkNoLableJson")));
    EXPECT_EQ(console.lines, std::vector<std::string>{"get GenerateLableJson API error!\n"});
    int bound = 0;
    // Each comparison adds 0 or 1, so the sum counts the members that are set. The missing name is
    // last in bind order, which leaves 47 - 1 = 46.
    for (const Member& m : kMembers) bound += m.get(record) != nullptr;
    EXPECT_EQ(bound, 46);
    EXPECT_NE(record.generatePrintData, nullptr);
    EXPECT_NE(record.freeImageData, nullptr);
    EXPECT_EQ(record.GenerateLableJson, nullptr);
    record.module.unload();
}

TEST(ImageSdkBinder, BindOrderListsEveryNameOnce) {
    std::vector<std::string> names(imageSdkBindOrder(), imageSdkBindOrder() + kImageSdkFunctionCount);
    EXPECT_EQ(names.front(), "thresholdImageTransfer");
    // Indexes count from 0, so names[2] is bind step 3, the step at which the library without
    // thresholdImageData stops.
    EXPECT_EQ(names[2], "thresholdImageData");
    EXPECT_EQ(names[26], "mmToPixel");
    EXPECT_EQ(names[35], "barcodeFormatCheck");
    EXPECT_EQ(names.back(), "GenerateLableJson");
    // The spot checks above pin a few positions; this count catches a name dropped from the bind
    // order or listed twice.
    for (const Member& m : kMembers) EXPECT_EQ(std::count(names.begin(), names.end(), m.name), 1) << m.name;
}
