// The whole print path: a WebSocket client on loopback, the qvPrinter program, the printer
// library, a pseudo-terminal and a simulated printer of each protocol generation. Host pacing and the
// worker's settle wait are scaled away (QV_TIME_SCALE), so the figures are the host's own cost.
// Reports pages per second, host CPU milliseconds per page (server process plus this process,
// which runs the simulator), the page's bytes on the wire and their transfer time at 230400 baud.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "BenchWsClient.h"
#include "tools/qvPrinterSim/PrinterSim.h"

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

// A label-sized 24-bit BMP: a frame, diagonal stripes and a solid block, so the page has blank
// rows, repeated rows and varied rows.
std::string labelPicture() {
    const int w = kWidthMm * kDotsPerMm, h = kHeightMm * kDotsPerMm;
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
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int top = h - 1 - y;  // rows bottom-up
            const bool black = (top < 40 && top > 8 && x > 8 && x < w - 8 && ((x + top) / 6) % 2 == 0) ||
                               (top >= 120 && top < 200 && x >= 40 && x < 120);
            const char v = black ? 0 : char(0xFF);
            const size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            bmp[at] = bmp[at + 1] = bmp[at + 2] = v;
        }
    }
    return bmp;
}

double selfCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6) * 1000.0;
}

size_t wireBytes(const qvsim::PrinterSim& sim) {
    size_t n = 0;
    for (const auto& f : sim.frames()) n += f.raw.size();
    return n;
}

// The running path, set up once for the whole program.
struct PrintPath {
    qvsim::PrinterSim sim;
    fs::path portMap;
    std::unique_ptr<BenchServer> server;
    BenchWsClient ws;
    std::string error;

    // A K6T answering protocol generation `protocol`.
    static qvsim::SimProfile k6t(int protocol) {
        qvsim::SimProfile p = *qvsim::SimProfile::find("K6T");
        p.protocol = static_cast<uint8_t>(protocol);
        return p;
    }

    explicit PrintPath(int protocol)
        : sim(k6t(protocol)),
          portMap(fs::temp_directory_path() /
                  ("qvbench_ports." + std::to_string(::getpid()) + "." + std::to_string(protocol))) {
        if (!sim.start(7, portMap.string())) {
            error = "simulator did not start";
            return;
        }
        server = std::make_unique<BenchServer>(std::vector<std::pair<std::string, std::string>>{
            {"QV_PORT_MAP", portMap.string()}, {"QV_TIME_SCALE", "0.001"}});
        if (!ws.connect(server->port(), 20000)) {
            error = "no WebSocket connection to qvPrinter";
            return;
        }
        // The connection selects the first printer found; the list request confirms there is one.
        if (ask("{\"apiName\":\"getAllPrinters\",\"parameter\":{}}", "getAllPrinters").find("K6T") ==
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
    std::string await(const std::string& until) {
        std::string text;
        while (ws.receive(text, 20000))
            if (text.find(until) != std::string::npos) return text;
        return {};
    }
};

// One path per protocol generation, each with its own server and simulator, set up once.
PrintPath& pathFor(int protocol) {
    static PrintPath first(1), second(2);
    return protocol == 2 ? second : first;
}

// state.range(0): the printer's protocol generation (1 or 2).
void BM_PrintPagePath(benchmark::State& state) {
    PrintPath& path = pathFor(static_cast<int>(state.range(0)));
    if (!path.error.empty()) {
        state.SkipWithError(path.error.c_str());
        return;
    }
    const std::string size = "\"width\":" + std::to_string(kWidthMm) + ",\"height\":" + std::to_string(kHeightMm);
    // The label: one picture over the whole label, thresholded.
    const std::string label = "{" + size + ",\"items\":[{\"type\":\"image\",\"x\":0,\"y\":0," + size +
                              ",\"rotate\":0,\"imageData\":\"" + base64(labelPicture()) +
                              "\",\"imageProcessingType\":0,\"imageProcessingValue\":128}]}";
    const std::string page = "{\"apiName\":\"commitJob\",\"parameter\":{\"printData\":" + label +
                             ",\"printerImageProcessingInfo\":{\"width\":" + std::to_string(kWidthMm) +
                             ",\"height\":" + std::to_string(kHeightMm) +
                             ",\"orientation\":0,\"margin\":[0,0,0,0],\"printQuantity\":1}}}";
    // A printer without a density setting first reports that, then starts: wait for the start.
    if (path.ask("{\"apiName\":\"startJob\",\"parameter\":{\"count\":100000000,\"printDensity\":8,"
                 "\"printLabelType\":1,\"printMode\":1}}",
                 "startJob ok!")
            .empty()) {
        state.SkipWithError("startJob refused");
        return;
    }
    const size_t bytesBefore = wireBytes(path.sim);
    const double cpuBefore = BenchServer::processCpuMs(path.server->pid()) + selfCpuMs();
    int64_t pages = 0;
    for (auto _ : state) {
        path.ws.sendText(page);
        if (path.await("onPrintPageCompleted").empty()) {
            state.SkipWithError("no page notice");
            break;
        }
        ++pages;
    }
    path.ask("{\"apiName\":\"endJob\",\"parameter\":{}}", "endJob");
    if (pages == 0) return;
    const double bytesPerPage = double(wireBytes(path.sim) - bytesBefore) / double(pages);
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["host_cpu_ms_per_page"] = (BenchServer::processCpuMs(path.server->pid()) + selfCpuMs() - cpuBefore) / double(pages);
    state.counters["wire_bytes_per_page"] = bytesPerPage;
    state.counters["wire_ms_at_230400"] = bytesPerPage * kBitsPerByte / kBaud * 1000.0;
}
BENCHMARK(BM_PrintPagePath)->ArgName("generation")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
