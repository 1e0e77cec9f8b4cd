/*
 * Gives each test a known starting point inside the test process: image library initialised, label
 * type zero, success in the calling thread's record. Console output goes to a sink that appends to
 * a list under a lock, which tests read with console(). TearDown undoes the set-up, so the
 * process-wide settings don't reach the next test.
 */
#pragma once
// In-process set-up for the page exports: the stand-in image library bound as the library's own
// record, a printer object selected directly, and the standard-output lines captured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "src/control/ImageLibrary.h"
#include "src/control/LastError.h"
#include "src/control/PrinterSelection.h"
#include "src/control/SdkState.h"

class SdkPages : public ::testing::Test {
protected:
    static std::string imageLibraryPath() {
        const char* dir = std::getenv("QV_BIN_DIR");
        return std::string(dir ? dir : ".") + "/qvImageSdk.dll";
    }
    void SetUp() override {
        ASSERT_TRUE(ImageLibrary::init(imageLibraryPath()));
        m_previousSink = platform::Console::setSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lk(m_lock);
            m_console.push_back(text);
        });
        g_jobLabelType = 0;
        LastError::set(true, 0, "no error!");
    }
    // The selected printer is dropped while the sink and the image library are still in place. The
    // sink captures this fixture, so the previous one must be back before the fixture is
    // destroyed.
    void TearDown() override {
        PrinterSelection::select(nullptr);
        platform::Console::setSink(m_previousSink);
        ImageLibrary::uninit();
        g_jobLabelType = 0;
    }
    template <class P>
    std::shared_ptr<P> select(std::shared_ptr<P> p) {
        PrinterSelection::select(p);
        return p;
    }
    // Returns a copy, so lines written later don't change what the test is looking at.
    std::vector<std::string> console() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_console;
    }
    void clearConsole() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_console.clear();
    }
    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }

private:
    platform::Console::Sink m_previousSink;
    std::mutex m_lock;
    std::vector<std::string> m_console;
};
