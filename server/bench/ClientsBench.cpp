// Routing cost of the print server: N clients, each on its own connection and thread, send M
// cheap requests one after another (no printer is attached, so each is answered at once with its
// own name) and wait for each answer. One client beside eight shows what routing adds. The
// per-connection request pacing is scaled to 1 ms (QV_TIME_SCALE), so the figures are the host's
// own. Reports answers per second over all clients and the p50/p99 round trip.
//
// Large messages: one request of 1, 16 and 48 MiB (the longest taken: a picture as Base64),
// received, assembled, parsed and answered; reports megabytes a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "BenchWsClient.h"

namespace {

using Clock = std::chrono::steady_clock;

BenchServer& server() {
    static BenchServer s(std::vector<std::pair<std::string, std::string>>{{"QV_TIME_SCALE", "0.001"}});
    return s;
}

// One client's M requests; false when an answer did not come or was not its own.
bool runClient(int port, int client, int requests, std::vector<double>& latenciesMs) {
    BenchWsClient ws;
    if (!ws.connect(port, 20000)) return false;
    for (int i = 0; i < requests; ++i) {
        const std::string name = "getPrinterSn#" + std::to_string(client) + "-" + std::to_string(i);
        const auto start = Clock::now();
        if (!ws.sendText("{\"apiName\":\"" + name + "\"}")) return false;
        std::string text;
        do {  // status notices go to every client; pass them over
            if (!ws.receive(text, 20000)) return false;
        } while (text.find("getPrinterSn#") == std::string::npos);
        if (text.find("\"" + name + "\"") == std::string::npos) return false;
        latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return true;
}

void BM_CheapRequests(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int requests = static_cast<int>(state.range(1));
    std::vector<double> all;
    int64_t answers = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(clients);
        std::vector<char> ok(clients, 0);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] { ok[c] = runClient(server().port(), c, requests, latencies[c]); });
        }
        for (auto& t : threads) t.join();
        if (std::count(ok.begin(), ok.end(), 0) != 0) {
            state.SkipWithError("an answer was missing or went to another client");
            return;
        }
        for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        answers += int64_t(clients) * requests;
    }
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[size_t(q * double(all.size() - 1))]; };
    state.counters["answers_per_s"] = benchmark::Counter(double(answers), benchmark::Counter::kIsRate);
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}
BENCHMARK(BM_CheapRequests)->Args({1, 200})->Args({8, 200})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeMessage(benchmark::State& state) {
    const size_t size = size_t(state.range(0)) << 20;
    const std::string head = "{\"apiName\":\"getPrinterType\",\"pad\":\"";
    std::string message = head + std::string(size - head.size() - 2, 'p') + "\"}";
    BenchWsClient ws;
    if (!ws.connect(server().port(), 20000)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (!ws.sendText(message)) {
            state.SkipWithError("send failed");
            return;
        }
        std::string text;
        do {  // status notices go to every client; pass them over
            if (!ws.receive(text, 120000)) {
                state.SkipWithError("no answer");
                return;
            }
        } while (text.find("getPrinterType") == std::string::npos);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_LargeMessage)->Arg(1)->Arg(16)->Arg(48)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
