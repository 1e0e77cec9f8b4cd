// The whole print path: a WebSocket client on loopback, the qvPrinter program, the printer
// library, a pseudo-terminal and the simulated first-generation printer. Host pacing and the
// worker's settle wait are scaled away (QV_TIME_SCALE), so the figures are the host's own cost.
// Reports pages per second, host CPU milliseconds per page (server process plus this process,
// which runs the simulator), the page's bytes on the wire and their transfer time at 230400 baud.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

double processCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);  // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double selfCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

size_t wireBytes(const qvsim::PrinterSim& sim) {
    size_t n = 0;
    for (const auto& f : sim.frames()) n += f.raw.size();
    return n;
}

fs::path binDir() {
    if (const char* d = std::getenv("QV_BIN_DIR")) return d;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

// The running path, set up once for the whole program.
struct PrintPath {
    fs::path dir;
    qvsim::PrinterSim sim;
    pid_t server = -1;
    BenchWsClient ws;
    std::string error;

    // A K6T answering protocol generation `protocol`.
    static qvsim::SimProfile k6t(int protocol) {
        qvsim::SimProfile p = *qvsim::SimProfile::find("K6T");
        p.protocol = static_cast<uint8_t>(protocol);
        return p;
    }

    explicit PrintPath(int protocol) : sim(k6t(protocol)) {
        char templ[] = "/tmp/qvbench.XXXXXX";
        dir = ::mkdtemp(templ);
        const std::string portMap = (dir / "ports").string();
        if (!sim.start(7, portMap)) {
            error = "simulator did not start";
            return;
        }
        const int port = freePort();
        fs::create_directories(dir / "bin");
        server = ::fork();
        if (server == 0) {
            ::setenv("QV_PORT", std::to_string(port).c_str(), 1);
            ::setenv("QV_PORT_MAP", portMap.c_str(), 1);
            ::setenv("QV_TIME_SCALE", "0.001", 1);
            ::setenv("QV_REGISTRY_DIR", (dir / "registry").c_str(), 1);
            if (::chdir((dir / "bin").c_str()) != 0) ::_exit(127);
            const std::string program = (binDir() / "qvPrinter").string();
            std::freopen("/dev/null", "w", stdout);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!ws.connect(port, 20000)) {
            error = "no WebSocket connection to qvPrinter";
            return;
        }
        // The connection selects the first printer found; the list request confirms there is one.
        if (ask("{\"apiName\":\"getAllPrinters\",\"parameter\":{}}", "getAllPrinters").find("K6T") ==
            std::string::npos)
            error = "the simulated printer is not listed";
    }
    ~PrintPath() {
        if (server > 0) {
            ::kill(server, SIGINT);
            ::waitpid(server, nullptr, 0);
        }
        sim.stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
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
    const double cpuBefore = processCpuMs(path.server) + selfCpuMs();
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
    state.counters["host_cpu_ms_per_page"] = (processCpuMs(path.server) + selfCpuMs() - cpuBefore) / double(pages);
    state.counters["wire_bytes_per_page"] = bytesPerPage;
    state.counters["wire_ms_at_230400"] = bytesPerPage * kBitsPerByte / kBaud * 1000.0;
}
BENCHMARK(BM_PrintPagePath)->ArgName("generation")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
