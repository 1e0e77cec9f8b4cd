// qvCupsPeer: the tests' cupsd as a program, for tests written in other languages.
//
//   qvCupsPeer --out DIR QUEUE...
//
// Starts the cupsd fixture with raw queues of tolvprint-kind 5, prints "CUPS_SERVER=<socket>"
// once it answers (or "UNAVAILABLE: <why>" and exits 77), and writes every page each queue
// receives to DIR/<queue>-<job>-<page>.pgm (binary PGM of the PWG raster's 8-bit grey; jobs and
// pages count from 1; written whole under a temporary name first). Commands on standard input,
// one a line, each answered with "ok" or "failed": disable|enable|reject|accept QUEUE, quit.
// Ends on "quit", at the end of its input, or on SIGTERM.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/cupsFixture/CupsFixture.h"
#include "tools/cupsFixture/PwgRaster.h"

namespace {

std::atomic<bool> g_stop{false};

void writePages(const std::string& dir, const std::string& queue, size_t job, const std::vector<uint8_t>& bytes) {
    size_t number = 0;
    for (const qvtest::RasterPage& page : qvtest::readPwgRaster(bytes)) {
        const std::string name = dir + "/" + queue + "-" + std::to_string(job + 1) + "-" + std::to_string(++number);
        {
            std::ofstream out(name + ".tmp", std::ios::binary | std::ios::trunc);
            out << "P5\n" << page.header.cupsBytesPerLine << " " << page.header.cupsHeight << "\n255\n";
            out.write(reinterpret_cast<const char*>(page.pixels.data()), static_cast<std::streamsize>(page.pixels.size()));
        }
        std::rename((name + ".tmp").c_str(), (name + ".pgm").c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    std::vector<qvtest::CupsFixture::Queue> queues;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            dir = argv[++i];
        } else {
            queues.push_back({argv[i], 5, 0, ""});
        }
    }
    if (dir.empty() || queues.empty()) {
        std::fprintf(stderr, "usage: qvCupsPeer --out DIR QUEUE...\n");
        return 2;
    }
    if (const std::string why = qvtest::CupsFixture::unavailableReason(); !why.empty()) {
        std::printf("UNAVAILABLE: %s\n", why.c_str());
        return 77;
    }
    struct sigaction action {};
    action.sa_handler = [](int) { g_stop = true; };
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    qvtest::CupsFixture cups;
    if (!cups.start(queues)) {
        std::printf("UNAVAILABLE: %s\n", cups.error().c_str());
        return 77;
    }
    std::printf("CUPS_SERVER=%s\n", cups.socketPath().c_str());
    std::fflush(stdout);

    std::thread collector([&] {
        std::map<std::string, size_t> next;
        while (!g_stop) {
            for (const auto& q : queues) {
                std::vector<uint8_t> bytes;
                if (cups.waitForJob(q.name, next[q.name], bytes, 50)) writePages(dir, q.name, next[q.name]++, bytes);
            }
        }
    });
    const std::map<std::string, bool (qvtest::CupsFixture::*)(const std::string&)> commands = {
        {"disable", &qvtest::CupsFixture::disable},
        {"enable", &qvtest::CupsFixture::enable},
        {"reject", &qvtest::CupsFixture::reject},
        {"accept", &qvtest::CupsFixture::accept},
    };
    std::string line;
    while (!g_stop && std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, queue;
        words >> command >> queue;
        if (command == "quit") break;
        const auto it = commands.find(command);
        const bool ok = it != commands.end() && (cups.*(it->second))(queue);
        std::printf("%s\n", ok ? "ok" : "failed");
        std::fflush(stdout);
    }
    g_stop = true;
    collector.join();
    cups.stop();
    return 0;
}
