// The library as it ships: the hooks of the library's own tests are in its test build only, so
// the shipped file names neither their namespace nor the folder redirect that the tests use.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SdkRig.h"

namespace bsdktest {
namespace {

TEST(ShippedLibrary, CarriesNoTestSeam) {
    const fs::path library = fs::path(binDir()) / "libValdricSDKForBarcodePrinter.so";
    std::ifstream in(library, std::ios::binary);
    ASSERT_TRUE(in) << library;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100000u);
    for (const char* seam : {"valdric_test", "QV_BARCODE_SDK_DIR", "setBuilderMaker", "setPieceObserver"})
        EXPECT_EQ(bytes.find(seam), std::string::npos) << seam;
    // The interface is there: the check reads the right file.
    EXPECT_NE(bytes.find("FactoryPrinter"), std::string::npos);
}

}  // namespace
}  // namespace bsdktest
