// The printer library loaded from a folder that holds no image library: initImage fails as the
// binder says, and nothing that needs the library crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/DynamicLibrary.h"
#include "src/control/qvPrinterSdk.h"

namespace {

// Standard output of the process, while it lives, into a file.
class StdoutCapture {
public:
    explicit StdoutCapture(std::filesystem::path file) : m_file(std::move(file)) {
        std::fflush(stdout);
        m_saved = dup(1);
        FILE* f = std::fopen(m_file.c_str(), "w");
        dup2(fileno(f), 1);
        std::fclose(f);
    }
    std::string stop() {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
        std::ifstream in(m_file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path m_file;
    int m_saved = -1;
};

}  // namespace

TEST(ImageLibraryMissing, InitImageFailsAndPagesFailCleanly) {
    const char* bin = std::getenv("QV_BIN_DIR");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv-noimage-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The SDK with the libraries it links (found beside it), but no image library.
    for (const char* file : {"libqvPrinterSdk.so", "libTolvprint.so"})
        std::filesystem::copy_file(std::filesystem::path(bin ? bin : ".") / file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    platform::DynamicLibrary lib;
    ASSERT_TRUE(lib.load((dir / "qvPrinterSdk.dll").string())) << lib.error();
    auto initImageFn = lib.function<decltype(&::initImage)>("initImage");
    auto uninitImageFn = lib.function<decltype(&::uninitImage)>("uninitImage");
    auto initProcessing = lib.function<decltype(&::initImageProcessing)>("initImageProcessing");
    auto commit = lib.function<decltype(&::commitJob)>("commitJob");
    auto lastError = lib.function<decltype(&::getPrintLastError)>("getPrintLastError");

    StdoutCapture capture(dir / "stdout.txt");
    const bool loaded = initImageFn();
    const std::string out = capture.stop();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(out, "load qvImageSdk error!...\n");

    ImageSdkStatus status{0, "No error!"};
    EXPECT_TRUE(initProcessing("font.ttf", nullptr, &status));
    EXPECT_EQ(status.code, -1);
    EXPECT_EQ(commit("{}", "{\"printerImageProcessingInfo\":{\"printQuantity\":1}}", &status), 0);
    EXPECT_EQ(lastError()->code, 26);
    uninitImageFn();
    uninitImageFn();
    lib.unload();
    std::filesystem::remove_all(dir);
}
