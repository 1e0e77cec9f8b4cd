// The whole print path: a WebSocket client on loopback, the qvPrinter program, the printer
// library, a pseudo-terminal and a simulated printer, for one label of three copies: on the first
// and second generations (every copy sent), and on the third generation sent once with its copy count or
// once per copy (a printer whose one-pass limit is below the label's rows). The simulated printer
// prints a copy in 1 ms. Reports pages per second, host CPU milliseconds per page (the server
// process, and this process, which runs the simulator and the client), the page's bytes on the
// wire and their transfer time at 230400 baud, and the time from sending "commitJob" to the
// page's first byte at the printer.
//
// The first generation's page, once as BMP and once as PNG, runs on the real clock: its CPU per
// page is the figure set against the wire time. A scaled clock (QV_TIME_SCALE) shortens every
// wait at once, and the 1 ms floor of a scaled wait turns the 500 ms progress poll into one a
// millisecond, each a serial exchange: tens of polls a page instead of about two, which
// outweighed the page itself, and taking their idle cost off left the difference of two noisy
// figures. On the real clock the page carries the polls and connection ticks a real page carries
// (its time at the printer, the answers' waits, the worker's 700 ms settle); the price is about
// two seconds of wall time a page, so these run a fixed few pages. The server's CPU is read from
// its process CPU clock (nanoseconds), not /proc's 10 ms ticks.
// Beside them, the least such a page can cost the host: for each record the printer received,
// one port write with its flushed "write message:" log line and one pacing pause, run here on a
// pseudo-terminal with the library's own port and log unit (the printer's answers, the
// connection's ticks and the page's decoding come on top).
// The other generations run scaled for throughput; their idle polling cost is measured before
// the pages and taken off (the raw figure is reported too).
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "BenchWsClient.h"
#include "platform/Clock.h"
#include "platform/graphics/PictureEncoder.h"
#include "third/serial/Serial.h"
#include "tools/benchRatio/RatioReporter.h"
#include "tools/qvPrinterSim/PrinterSim.h"
#include "unit/log/LogUnit.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidthMm = 40, kHeightMm = 30, kDotsPerMm = 8;
constexpr double kBaud = 230400.0;
constexpr int kBitsPerByte = 10;  // start, 8 data, stop

std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8 | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += t[(v >> s) & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The label's picture, grey, rows top down: a frame, diagonal stripes and a solid block, so the
// page has blank rows, repeated rows and varied rows.
std::vector<uint8_t> labelGrey() {
    const int w = kWidthMm * kDotsPerMm, h = kHeightMm * kDotsPerMm;
    std::vector<uint8_t> grey(size_t(w) * h);
    for (int top = 0; top < h; ++top)
        for (int x = 0; x < w; ++x) {
            const bool black = (top < 40 && top > 8 && x > 8 && x < w - 8 && ((x + top) / 6) % 2 == 0) ||
                               (top >= 120 && top < 200 && x >= 40 && x < 120);
            grey[size_t(top) * w + x] = black ? 0 : 0xFF;
        }
    return grey;
}

// The picture as a 24-bit BMP, rows bottom up.
std::string labelBmp() {
    const int w = kWidthMm * kDotsPerMm, h = kHeightMm * kDotsPerMm;
    const std::vector<uint8_t> grey = labelGrey();
    const int stride = (w * 3 + 3) & ~3;
    std::string bmp(54 + size_t(stride) * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            bmp[at] = bmp[at + 1] = bmp[at + 2] = char(grey[size_t(h - 1 - y) * w + x]);
        }
    return bmp;
}

std::string labelPng() {
    const std::vector<uint8_t> png =
        platform::graphics::PictureEncoder::pngGrey(labelGrey(), kWidthMm * kDotsPerMm, kHeightMm * kDotsPerMm);
    return std::string(png.begin(), png.end());
}

double selfCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6) * 1000.0;
}

std::string compact(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

size_t wireBytes(const qvsim::PrinterSim& sim) {
    size_t n = 0;
    for (const auto& f : sim.frames()) n += f.raw.size();
    return n;
}

// One simulated printer and the label's copy count.
struct Profile {
    const char* model;
    uint8_t protocol;
    uint16_t pageRowLimit;  // third generation: the longest page sent once with its copy count
    int com;
    const char* timeScale;  // the server's QV_TIME_SCALE
};

constexpr int kCopies = 3;

// The frames of the last page printed on the real clock, replayed by the floor case.
std::vector<std::vector<uint8_t>> g_lastPageFrames;

// The running path of one profile, set up once for the whole program.
struct PrintPath {
    fs::path portMap = fs::temp_directory_path() / ("qvbench_ports." + std::to_string(::getpid()));
    qvsim::PrinterSim sim;
    std::unique_ptr<BenchServer> server;
    BenchWsClient ws;
    std::string error;

    static qvsim::SimProfile simProfile(const Profile& p) {
        qvsim::SimProfile s = *qvsim::SimProfile::find(p.model);
        s.protocol = p.protocol;
        s.pageRowLimit = p.pageRowLimit;
        s.copyMs = 1;
        return s;
    }

    explicit PrintPath(const Profile& profile) : sim(simProfile(profile)), realClock(std::string(profile.timeScale) == "1") {
        portMap += "." + std::to_string(profile.com);
        if (!sim.start(profile.com, portMap.string())) {
            error = "simulator did not start";
            return;
        }
        server = std::make_unique<BenchServer>(std::vector<std::pair<std::string, std::string>>{
            {"QV_PORT_MAP", portMap.string()}, {"QV_TIME_SCALE", profile.timeScale}});
        if (!ws.connect(server->port(), 20000)) {
            error = "no WebSocket connection to qvPrinter";
            return;
        }
        // The connection selects the first printer found; the list request confirms there is one.
        if (ask("{\"apiName\":\"getAllPrinters\",\"parameter\":{}}", "getAllPrinters").find(profile.model) ==
            std::string::npos)
            error = "the simulated printer is not listed";
    }
    ~PrintPath() {
        server.reset();
        sim.stop();
        std::error_code ec;
        fs::remove(portMap, ec);
    }
    // Sends a request and returns the first text that names `until` (empty on time-out).
    std::string ask(const std::string& request, const std::string& until) {
        if (!ws.sendText(request)) return {};
        return await(until);
    }
    double serverCpuMs() const { return BenchServer::processCpuMs(server->pid()); }
    double hostCpuMs() const { return serverCpuMs() + selfCpuMs(); }
    // Host CPU per second of wall time with a job started and no page, and the commands the
    // printer hears meanwhile (the polls' queries).
    void measureIdle() {
        if (idleMeasured) return;
        idleMeasured = true;
        const uint64_t from = platform::Clock::tickMs();
        const double cpu = hostCpuMs();
        const double server = serverCpuMs();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        idleCpuMsPerS = (hostCpuMs() - cpu) / seconds;
        serverIdleCpuMsPerS = (serverCpuMs() - server) / seconds;
        for (const auto& f : sim.frames())
            if (f.atMs >= from) idleCommands.insert(f.command);
    }
    const bool realClock;
    bool idleMeasured = false;
    double idleCpuMsPerS = 0;
    double serverIdleCpuMsPerS = 0;
    std::set<uint8_t> idleCommands;

    std::string await(const std::string& until) {
        std::string text;
        // Notices come in the styled form too ("key" : value): compared without white space.
        const std::string wanted = compact(until);
        while (ws.receive(text, 20000))
            if (compact(text).find(wanted) != std::string::npos) return text;
        return {};
    }
};

void printPages(benchmark::State& state, PrintPath& path, const std::string& picture) {
    if (!path.error.empty()) {
        state.SkipWithError(path.error.c_str());
        return;
    }
    const std::string size = "\"width\":" + std::to_string(kWidthMm) + ",\"height\":" + std::to_string(kHeightMm);
    // The label: one picture over the whole label, thresholded.
    const std::string label = "{" + size + ",\"items\":[{\"type\":\"image\",\"x\":0,\"y\":0," + size +
                              ",\"rotate\":0,\"imageData\":\"" + base64(picture) +
                              "\",\"imageProcessingType\":0,\"imageProcessingValue\":128}]}";
    const std::string page = "{\"apiName\":\"commitJob\",\"parameter\":{\"printData\":" + label +
                             ",\"printerImageProcessingInfo\":{\"width\":" + std::to_string(kWidthMm) +
                             ",\"height\":" + std::to_string(kHeightMm) +
                             ",\"orientation\":0,\"margin\":[0,0,0,0],\"printQuantity\":" +
                             std::to_string(kCopies) + "}}}";
    // A printer without a density setting first reports that, then starts: wait for the start.
    // (The third generation carries the job's page count in 16 bits.)
    if (path.ask("{\"apiName\":\"startJob\",\"parameter\":{\"count\":60000,\"printDensity\":3,"
                 "\"printLabelType\":1,\"printMode\":1}}",
                 "startJob ok!")
            .empty()) {
        state.SkipWithError("startJob refused");
        return;
    }
    const std::string lastCopy = "\"onPrintPageCompleted\":" + std::to_string(kCopies);
    path.measureIdle();
    const size_t bytesBefore = wireBytes(path.sim);
    const double serverBefore = path.serverCpuMs();
    const double selfBefore = selfCpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::vector<uint64_t> sentAt;
    int64_t pages = 0;
    for (auto _ : state) {
        sentAt.push_back(platform::Clock::tickMs());
        path.ws.sendText(page);
        if (path.await(lastCopy).empty()) {
            state.SkipWithError("no page notice");
            break;
        }
        ++pages;
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double serverMs = path.serverCpuMs() - serverBefore;
    const double selfMs = selfCpuMs() - selfBefore;
    path.ask("{\"apiName\":\"endJob\",\"parameter\":{}}", "endJob");
    if (pages == 0) return;
    // The first frame after each commit that is not one of the polls' queries.
    const std::vector<qvsim::SimFrame> frames = path.sim.frames();
    double firstByteMs = 0;
    int timed = 0;
    for (size_t i = 0; i < sentAt.size(); ++i) {
        const uint64_t until = i + 1 < sentAt.size() ? sentAt[i + 1] : UINT64_MAX;
        for (const auto& f : frames)
            if (f.atMs >= sentAt[i] && f.atMs < until && !path.idleCommands.count(f.command)) {
                firstByteMs += double(f.atMs - sentAt[i]);
                ++timed;
                break;
            }
    }
    const double bytesPerPage = double(wireBytes(path.sim) - bytesBefore) / double(pages);
    if (path.realClock) {
        g_lastPageFrames.clear();
        for (const auto& f : frames)
            if (f.atMs >= sentAt.back() && !path.idleCommands.count(f.command)) g_lastPageFrames.push_back(f.raw);
    }
    state.counters["copies_per_page"] = kCopies;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    if (path.realClock) {
        state.counters["server_cpu_ms_per_page"] = serverMs / double(pages);
        state.counters["sim_client_cpu_ms_per_page"] = selfMs / double(pages);
        // The server's own background (connection ticks, progress polls) with a job started and
        // no page: a share of every page, as long as the page lasts.
        state.counters["server_idle_cpu_ms_per_s"] = path.serverIdleCpuMsPerS;
    } else {
        const double rawPerPage = (serverMs + selfMs) / double(pages);
        state.counters["host_cpu_ms_per_page_raw"] = rawPerPage;
        state.counters["host_cpu_ms_per_page"] = std::max(0.0, rawPerPage - path.idleCpuMsPerS * wallS / double(pages));
        state.counters["idle_cpu_ms_per_s"] = path.idleCpuMsPerS;
    }
    state.counters["wire_bytes_per_page"] = bytesPerPage;
    state.counters["wire_ms_at_230400"] = bytesPerPage * kBitsPerByte / kBaud * 1000.0;
    if (timed > 0) state.counters["first_byte_ms"] = firstByteMs / timed;
}

// The first generation on the real clock: every copy goes over the wire.
constexpr int kRealClockPages = 8;
void BM_PrintPagePath(benchmark::State& state, const std::string& picture) {
    static PrintPath path({"K6T", 1, 0, 7, "1"});
    printPages(state, path, picture);
}
BENCHMARK_CAPTURE(BM_PrintPagePath, BMP, labelBmp())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRealClockPages);
BENCHMARK_CAPTURE(BM_PrintPagePath, PNG, labelPng())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRealClockPages);

// The floor: the last real-clock page's frames written through the library's port, each with its
// log line and a pause of the row loop's least 3 ms (a longer pause costs no more CPU).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
void BM_RecordFloor(benchmark::State& state) {
    if (g_lastPageFrames.empty()) {
        state.SkipWithError("no real-clock page printed before");
        return;
    }
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const fs::path logDir = fs::temp_directory_path() / ("qvbench_log." + std::to_string(::getpid()));
    qvlog::LogUnit::init(logDir.string());
    const std::string slaveName = ::ttyname(slave);
    // The printer's side only takes the bytes off the line.
    std::jthread drain([master] {
        char buf[4096];
        while (::read(master, buf, sizeof buf) > 0) {
        }
    });
    double cpuMs = 0;
    {
        serial::Serial port(slaveName, 230400, serial::Timeout::command(100));
        for (auto _ : state) {
            const double before = threadCpuMs();
            for (const auto& frame : g_lastPageFrames) {
                port.write(frame);
                platform::Clock::sleepMs(3);
            }
            cpuMs += threadCpuMs() - before;
        }
    }
    ::close(slave);
    ::close(master);
    drain.join();
    qvlog::LogUnit::uninit();
    std::error_code ec;
    fs::remove_all(logDir, ec);
    state.counters["records_per_page"] = double(g_lastPageFrames.size());
    state.counters["floor_cpu_ms_per_page"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_RecordFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRealClockPages);

// The second generation: every copy goes over the wire, each confirmed by the page counter.
void BM_SecondGeneration(benchmark::State& state) {
    static PrintPath path({"K6T", 2, 0, 10, "0.001"});
    printPages(state, path, labelBmp());
}
BENCHMARK(BM_SecondGeneration)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The third generation, the label within the printer's one-pass limit: sent once.
void BM_ThirdGenerationOnePass(benchmark::State& state) {
    static PrintPath path({"K40", 3, 1000, 8, "0.001"});
    printPages(state, path, labelBmp());
}
BENCHMARK(BM_ThirdGenerationOnePass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The third generation, the label beyond the printer's one-pass limit: sent once per copy.
void BM_ThirdGenerationPassPerCopy(benchmark::State& state) {
    static PrintPath path({"K40", 3, 100, 9, "0.001"});
    printPages(state, path, labelBmp());
}
BENCHMARK(BM_ThirdGenerationPassPerCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    RatioReporter::run(reporter, &argc, argv);
    // The goal: the server's CPU per page at most 2% of the page's time on the wire.
    std::string line = "host CPU per page against its wire time at 230400 baud, real clock (goal 2%):";
    for (const char* format : {"BMP", "PNG"}) {
        const std::string name = std::string("BM_PrintPagePath/") + format + "/iterations:" +
                                 std::to_string(kRealClockPages) + "/real_time";
        const double server = reporter.value(name, "server_cpu_ms_per_page");
        const double peers = reporter.value(name, "sim_client_cpu_ms_per_page");
        const double wire = reporter.value(name, "wire_ms_at_230400");
        const double first = reporter.value(name, "first_byte_ms");
        char part[240];
        if (wire > 0)
            std::snprintf(part, sizeof part,
                          " %s server %.2f ms = %.2f%% of %.1f ms (%.2f%% with the simulator and client), first byte %.0f ms;",
                          format, server, 100.0 * server / wire, wire, 100.0 * (server + peers) / wire, first);
        else
            std::snprintf(part, sizeof part, " %s n/a;", format);
        line += part;
    }
    const std::string floorName = "BM_RecordFloor/iterations:" + std::to_string(kRealClockPages) + "/real_time";
    const double floorMs = reporter.value(floorName, "floor_cpu_ms_per_page");
    const double wire = reporter.value(std::string("BM_PrintPagePath/BMP/iterations:") +
                                           std::to_string(kRealClockPages) + "/real_time",
                                       "wire_ms_at_230400");
    if (floorMs > 0 && wire > 0) {
        char part[240];
        std::snprintf(part, sizeof part,
                      " least per-record work of such a page (%.0f records, each a logged port write and a pause): "
                      "%.2f ms = %.2f%%;",
                      reporter.value(floorName, "records_per_page"), floorMs, 100.0 * floorMs / wire);
        line += part;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}
