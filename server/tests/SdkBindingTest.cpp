#include "server/SdkBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Console.h"

namespace {

class SdkBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = platform::Console::setSink([this](const std::string& l) { m_console += l; });
    }
    void TearDown() override { platform::Console::setSink(m_old); }
    std::string m_console;
    platform::Console::Sink m_old;
};

// Reads the counter the stubs raise; the reading itself does not raise it.
int callsOf(platform::DynamicLibrary& lib) { return lib.function<int (*)()>("standinCallCount")(); }

}  // namespace

TEST_F(SdkBindingTest, AMissingExportStopsBindingWithItsName) {
    struct Case {
        const char* library;
        const char* message;
    } cases[] = {
        {"qvStandinNocommitJobEx.dll", "get commitJobEx API error!\n"},
        {"qvStandinNogetProtocolVersion.dll", "get getProtocalVersion API error!\n"},
    };
    for (const Case& c : cases) {
        m_console.clear();
        SdkBinding binding;
        EXPECT_FALSE(binding.loadPrinterSdk(c.library));
        EXPECT_EQ(m_console, c.message);
        // Nothing of the library ran: initImage and initLog come only after a full binding.
        platform::DynamicLibrary probe;
        ASSERT_TRUE(probe.load(c.library));
        EXPECT_EQ(callsOf(probe), 0);
    }
    SdkBinding binding;
    EXPECT_FALSE(binding.loadPrinterSdk("qvStandinNocommitJobEx.dll"));
    EXPECT_NE(binding.api().startJobEx, nullptr);  // the 64 names before it stay bound
}

TEST_F(SdkBindingTest, AMissingLibraryIsReported) {
    SdkBinding binding;
    EXPECT_FALSE(binding.loadPrinterSdk("qvNoSuchLibrary.dll"));
    // rfind from position 0 can match only at the start, so whatever follows the prefix is left
    // open.
    EXPECT_EQ(m_console.rfind("init qvPrinterSdk.dll error:", 0), 0u);
}

TEST_F(SdkBindingTest, TheRealLibraryBindsAllNames) {
    // Must be set in the environment: the path below is built from it, and a null pointer cannot
    // become a string.
    const char* dir = std::getenv("QV_BIN_DIR");
    ASSERT_NE(dir, nullptr);
    SdkBinding binding;
    ASSERT_TRUE(binding.loadPrinterSdk(std::string(dir) + "/qvPrinterSdk.dll"));
    EXPECT_EQ(SdkBinding::exportCount(), 65);
    EXPECT_NE(binding.api().commitJobEx, nullptr);
    EXPECT_EQ(binding.api().getAllPrinters(), nullptr);  // no printer attached here
    EXPECT_EQ(binding.api().getPrintLastError()->code, 23);
    EXPECT_TRUE(binding.unloadPrinterSdk());
    EXPECT_EQ(m_console, "");
}
