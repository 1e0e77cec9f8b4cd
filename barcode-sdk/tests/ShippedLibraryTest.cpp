// The library as it ships: the hooks of the library's own tests are in its test build only, so
// the shipped file names neither their namespace nor the folder redirect that the tests use, and
// no variable that tests set to steer a program (a clock scale, a folder, a peer) changes it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SdkRig.h"

namespace bsdktest {
namespace {

// The environment variables the tests of the system set, whatever program they steer: the
// platform clock's scale, folders of the platform layers, the test build's library folder, the
// port library stand-ins' printers, the peers of the other libraries. QV_PORT_MAP is not one of
// them: it is the library user's own setting of its COM and LPT names.
const char* const kTestVariables[] = {
    "QV_TIME_SCALE",        "QV_BARCODE_SDK_DIR", "QV_BIN_DIR",         "QV_TEST_DIR",         "QV_NET_PRINTER_LIST",
    "QV_USB_PRINTER_SYSFS", "QV_USB_PRINTER_DEV", "QV_REGISTRY_DIR",    "QV_RUNTIME_DIR",      "QV_SYSTEMD_UNIT_DIR",
    "QV_SYSTEMCTL",         "QV_UHF_SCRIPT",      "QV_UHF_CALL_LOG",    "QV_WATCHDOG_SERVER",  "QV_QUEUED_MB",
    "QV_KEEP_CUPS_DIR",
};

TEST(ShippedLibrary, CarriesNoTestSeam) {
    const fs::path library = fs::path(binDir()) / "libValdricSDKForBarcodePrinter.so";
    std::ifstream in(library, std::ios::binary);
    ASSERT_TRUE(in) << library;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100000u);
    for (const char* seam : {"valdric_test", "setBuilderMaker", "setPieceObserver"})
        EXPECT_EQ(bytes.find(seam), std::string::npos) << seam;
    for (const char* variable : kTestVariables) EXPECT_EQ(bytes.find(variable), std::string::npos) << variable;
    // The interface is there: the check reads the right file.
    EXPECT_NE(bytes.find("FactoryPrinter"), std::string::npos);
    EXPECT_NE(bytes.find("QV_PORT_MAP"), std::string::npos);
}

}  // namespace
}  // namespace bsdktest
