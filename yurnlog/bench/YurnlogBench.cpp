// Lines per second of one module written from one and from four threads, beside spdlog writing
// the same lines with a like head to a rotating file in the same run.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Yurnlog.h"
#include "tools/benchRatio/RatioReporter.h"

namespace {

constexpr std::uint32_t kFileSize = 64u << 20;
std::string folder;
LOG_HANDLE buffered = 0;   // flushes every 64 KiB
LOG_HANDLE eachLine = 0;   // flushes after every line
std::shared_ptr<spdlog::logger> spdBuffered;
std::shared_ptr<spdlog::logger> spdEachLine;

LOG_HANDLE openModule(const char* name, std::uint32_t flushSize) {
  LogModuleConfig s{
      .size = sizeof(LogModuleConfig),
      .file_name = {},
      .mode = Log_Mode_Rollback,
      .level = Log_Level_Info,
      .max_file_size = kFileSize,
      .max_backup_index = 2,
      .flush_size = flushSize,
      .time_span = 0,
      .format = "%D%T%E%N",
      .SysConfFormat = "%N",
      .PidAndTid = "%N",
      .module_name = "bench",
      .encrypt = 0,
  };
  std::snprintf(s.file_name, sizeof s.file_name, "%s%s", folder.c_str(), name);
  LOG_HANDLE h = 0;
  if (LOG_MODULE_INIT_New_Ex(&s, &h) != 0) std::abort();
  return h;
}

std::shared_ptr<spdlog::logger> openSpdlog(const char* name, bool flushEachLine) {
  auto logger = spdlog::rotating_logger_mt(name, folder + name + std::string(".log"), kFileSize, 2);
  logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%^%l%$]  bench  %v");
  if (flushEachLine) logger->flush_on(spdlog::level::info);
  return logger;
}

void runYurnlog(benchmark::State& state, LOG_HANDLE h) {
  int i = 0;
  for (auto _ : state) LOG_INFO(h, "label %d printed on port %s, %d copies left", i++, "COM3", 42);
  state.SetItemsProcessed(state.iterations());
}

void runSpdlog(benchmark::State& state, spdlog::logger& logger) {
  int i = 0;
  for (auto _ : state) logger.info("label {} printed on port {}, {} copies left", i++, "COM3", 42);
  state.SetItemsProcessed(state.iterations());
}

void BM_Yurnlog_Buffered(benchmark::State& state) { runYurnlog(state, buffered); }
void BM_Spdlog_Buffered(benchmark::State& state) { runSpdlog(state, *spdBuffered); }
void BM_Yurnlog_FlushEachLine(benchmark::State& state) { runYurnlog(state, eachLine); }
void BM_Spdlog_FlushEachLine(benchmark::State& state) { runSpdlog(state, *spdEachLine); }

BENCHMARK(BM_Yurnlog_Buffered)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Spdlog_Buffered)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Yurnlog_FlushEachLine)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Spdlog_FlushEachLine)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "yurnlog-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  folder = pattern + "/";
  buffered = openModule("yurnlog-buffered.log", 64u << 10);
  eachLine = openModule("yurnlog-each.log", 0);
  spdBuffered = openSpdlog("spdlog-buffered", false);
  spdEachLine = openSpdlog("spdlog-each", true);

  // Both sides share the disk and the machine with whatever else runs: by default each pair is
  // measured five times, in random order, and the ratio is that of the means, so a passing load
  // weighs on both alike. Flags given on the command line take precedence.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  bool chosen = false;
  for (int i = 1; i < argc; ++i) chosen = chosen || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!chosen) {
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  RatioReporter reporter;
  RatioReporter::run(reporter, &count, args.data());

  LOG_MODULE_DESTORY(&buffered);
  LOG_MODULE_DESTORY(&eachLine);
  spdlog::shutdown();
  std::filesystem::remove_all(folder);
  std::string line = "lines/s against spdlog:";
  for (const char* mode : {"Buffered", "FlushEachLine"})
    for (const char* threads : {"1", "4"})
      line += std::string(" ") + mode + "/threads:" + threads + " " +
              reporter.ratio(std::string("BM_Yurnlog_") + mode + "/real_time/threads:" + threads,
                             std::string("BM_Spdlog_") + mode + "/real_time/threads:" + threads, "items_per_second");
  std::printf("%s\n", line.c_str());
  return 0;
}
