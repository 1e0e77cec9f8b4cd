#pragma once
// A bench for firmware updates: generated files with their CRC, the progress list, the end.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "src/printer/FirmwareFile.h"
#include "src/printer/qvPrinter/tests/SimBench.h"

template <class Printer>
class FirmwareBenchOf : public SimBenchOf<Printer> {
public:
    void TearDown() override {
        for (const auto& f : m_files) std::filesystem::remove(f);
        SimBenchOf<Printer>::TearDown();
    }
    // A firmware file of size pseudo-random bytes; its CRC as 8 lower-case hex digits.
    std::string makeFile(size_t size, std::string* crc = nullptr) {
        qvsim::Bytes data(size);
        std::mt19937 gen(static_cast<unsigned>(size));
        for (auto& b : data) b = static_cast<uint8_t>(gen());
        const auto path = std::filesystem::temp_directory_path() /
                          ("qv-fw-" + std::to_string(getpid()) + "-" + std::to_string(m_files.size()) + ".bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        m_files.push_back(path);
        m_data = data;
        if (crc) {
            char text[9];
            std::snprintf(text, sizeof text, "%08x", FirmwareFile::crc32(data.data(), data.size()));
            *crc = text;
        }
        return path.string();
    }
    std::vector<int> progress() {
        std::vector<int> v;
        this->p->takeUpdateProgress(v);
        return v;
    }
    // The host does not wait for anything after its finish frame; the record's read waits until
    // the printer has taken it in.
    bool updateFinished() { return this->sim->update().finished(); }
    static void expectRising(const std::vector<int>& v) {
        ASSERT_FALSE(v.empty());
        for (size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1], v[i]);
        EXPECT_GE(v.front(), 0);
        EXPECT_EQ(v.back(), 100);
    }

    qvsim::Bytes m_data;  // the last file made
    std::vector<std::filesystem::path> m_files;
};
