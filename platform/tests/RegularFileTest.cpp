/*
 * Checks that RegularFile::read returns whole regular files up to a size bound and answers
 * everything else with a distinct result. The fixture makes a folder per process and helpers for
 * patterned files and a socket. The tests then cover good sizes, other kinds of path, the bound
 * itself and an error after opening.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;
using platform::RegularFile;
using R = RegularFile::Result;

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("qv-regular-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // The descriptor is closed here because the socket must stay open while a test uses its
        // path.
        if (m_socket >= 0) close(m_socket);
        fs::remove_all(m_dir);
    }
    // Byte i is i x 7 modulo 256, for example 188 at i = 100, so shifted or missing data shows up.
    // The stream closes on return, before the caller reads the file.
    std::string file(const std::string& name, size_t size) {
        const fs::path p = m_dir / name;
        std::ofstream out(p, std::ios::binary);
        for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
        return p.string();
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    // bind() is what creates the socket's entry in the folder. The address starts zeroed and the
    // copy stops one byte short, so the path stays terminated.
    std::string socketFile() {
        m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string p = path("sock");
        std::strncpy(addr.sun_path, p.c_str(), sizeof(addr.sun_path) - 1);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return p;
    }

    fs::path m_dir;
    // -1 means no socket was opened, and TearDown then closes nothing.
    int m_socket = -1;
};

}  // namespace

TEST_F(RegularFileTest, ReadsRegularFilesWholeWithinTheBound) {
    // From an empty file to one of exactly 70000 bytes, the bound passed below, which is still
    // allowed.
    for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{70000}}) {
        const std::string p = file("f" + std::to_string(size), size);
        // The old three bytes must be replaced, not appended to; with size 0 the vector has to end
        // up empty.
        std::vector<uint8_t> data{1, 2, 3};
        ASSERT_EQ(RegularFile::read(p, 70000, data), R::Ok) << size;
        ASSERT_EQ(data.size(), size);
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(data[i], static_cast<uint8_t>(i * 7)) << i;
    }
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory_symlink(m_dir, path("dirlink"));
    fs::create_symlink(file("target", 10), path("filelink"));
    fs::create_symlink(path("nowhere"), path("dangling"));
    file("plain", 3);
    // Links are judged by their target: one to a file is Ok, one to a folder is NotRegular and a
    // dangling one is Missing. The name with a zero byte must not be shortened to "a".
    struct Case {
        std::string path;
        R expected;
    } cases[] = {
        {m_dir.string(), R::NotRegular},
        {path("fifo"), R::NotRegular},  // would block in open() if it were opened
        {"/dev/null", R::NotRegular},
        {"/dev/zero", R::NotRegular},  // would never end if it were read
        {socketFile(), R::NotRegular},
        {path("dirlink"), R::NotRegular},
        {path("missing"), R::Missing},
        {path("dangling"), R::Missing},
        {path("plain") + "/below", R::Missing},
        {"", R::Missing},
        {std::string("a\0b", 3), R::Missing},
        {path("filelink"), R::Ok},
    };
    for (const Case& c : cases) {
        // Run apart so that a blocking open fails the test instead of hanging it.
        auto result = std::async(std::launch::async, [&] {
            std::vector<uint8_t> data;
            return RegularFile::read(c.path, 1 << 20, data);
        });
        ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.path;
        EXPECT_EQ(result.get(), c.expected) << c.path;
    }
}

TEST_F(RegularFileTest, FileAboveTheBoundIsRefusedAndLeavesNoData) {
    // One byte above the first bound and exactly at the second, so the limit is inclusive.
    const std::string p = file("big", 1001);
    std::vector<uint8_t> data{9};
    EXPECT_EQ(RegularFile::read(p, 1000, data), R::TooLarge);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(RegularFile::read(p, 1001, data), R::Ok);
    EXPECT_EQ(data.size(), 1001u);
}

// A regular file that opens but cannot be read (the process's own memory at address 0).
TEST_F(RegularFileTest, AReadErrorAfterOpeningIsReadFailed) {
    // The 9 stands for earlier content, which must be gone after a failure.
    std::vector<uint8_t> data{9};
    EXPECT_EQ(RegularFile::read("/proc/self/mem", 1 << 20, data), R::ReadFailed);
    EXPECT_TRUE(data.empty());
}
