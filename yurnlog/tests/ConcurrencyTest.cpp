// Several threads writing to one module through the library: no line is lost and none is mixed
// with another, also across file switches, while the source is changed and while it is destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "Yurnlog.h"

namespace {

constexpr int kThreads = 6;
constexpr int kLines = 1500;

// The thread and line numbers in the text make each line unique, so a loss or a repeat can be
// pinned to its writer.
void writeFromThreads(LOG_HANDLE h) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([h, t] {
      for (int i = 0; i < kLines; ++i) EXPECT_EQ(LOG_WARN(h, "t%d i%d %s", t, i, "payload-payload-payload"), 0);
    });
  }
  // After the joins no writer is running, so the caller may destroy the module and then read
  // complete files.
  for (auto& th : threads) th.join();
}

// Every line of every file in dir, checked to be one whole line as written.
void expectAllLinesOnce(const TempDir& dir) {
  // Line numbers found per thread, gathered over all files, since a switch may spread a thread's
  // lines over several.
  std::map<int, std::set<int>> seen;
  for (const std::string& name : listNames(dir.path())) {
    std::istringstream in(readFile(dir / name));
    std::string line;
    while (std::getline(in, line)) {
      int t = -1, i = -1;
      char tail[64] = "";
      ASSERT_EQ(std::sscanf(line.c_str(), "[WARN]    t%d i%d %63s", &t, &i, tail), 3) << line;
      ASSERT_STREQ(tail, "payload-payload-payload") << line;
      // sscanf stops after the tail and ignores extra blanks, so the exact length catches
      // leftovers: t3 i42 must give 37 + 1 + 2 = 40 characters.
      ASSERT_EQ(line.size(), std::strlen("[WARN]    t i payload-payload-payload") + std::to_string(t).size() +
                                 std::to_string(i).size())
          << line;
      EXPECT_TRUE(seen[t].insert(i).second) << "twice: " << line;
    }
  }
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads));
  for (auto& [t, lines] : seen) EXPECT_EQ(lines.size(), static_cast<std::size_t>(kLines)) << "thread " << t;
}

TEST(Concurrency, ThreadsLoseNoLineAndMixNone) {
  TempDir dir;
  LogModuleConfig s = moduleRecord(dir / "w.log", 1, 64u << 20, 1, "%E%N");
  LOG_HANDLE h = 0;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  writeFromThreads(h);
  LOG_MODULE_DESTORY(&h);
  expectAllLinesOnce(dir);
}

TEST(Concurrency, ThreadsLoseNoLineAcrossFileSwitches) {
  TempDir dir;
  // About 40 bytes a line: 9000 lines fill some 24 files of 16 KiB, fewer than the 64 in the ring.
  LogModuleConfig s = moduleRecord(dir / "w.log", 2, 16u << 10, 64, "%E%N");
  s.flush_size = 4096;
  LOG_HANDLE h = 0;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  writeFromThreads(h);
  LOG_MODULE_DESTORY(&h);
  // Shows that switches did happen; otherwise the check below would only repeat the single-file
  // test.
  EXPECT_GT(listNames(dir.path()).size(), 10u);
  expectAllLinesOnce(dir);
}

TEST(Concurrency, SourceChangesNeverTearALine) {
  TempDir dir;
  LogModuleConfig s = moduleRecord(dir / "w.log", 1, 64u << 20, 1, "%E%N");
  std::strcpy(s.format, "%F%L%N");
  LOG_HANDLE h = 0;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  const std::string longName(60, 'a');
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int n = 0; !done; ++n) {
      // Name and line change together between a long and a short pair, so a half-updated source
      // would show as a mixed pair.
      if (n % 2) SourceInfo(h, (longName + ".c").c_str(), 111111);
      else SourceInfo(h, "b.c", 2);
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([h] {
      for (int i = 0; i < 3000; ++i) LOG_INFO(h, "x");
    });
  }
  for (auto& w : writers) w.join();
  // Stopped only after the writers, so the source keeps changing while they write; joined before
  // the destroy, which sets the h it reads to 0.
  done = true;
  changer.join();
  LOG_MODULE_DESTORY(&h);

  // The bare form belongs to lines written before the first SourceInfo call; a mix such as "[b.c]
  // [111111]" is not allowed.
  const std::set<std::string> allowed = {"  x", "  [" + longName + ".c] [111111] x", "  [b.c] [2] x"};
  std::istringstream in(readFile(dir / "w.log"));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    ASSERT_TRUE(allowed.count(line)) << line;
  }
  EXPECT_EQ(count, 12000);
}

TEST(Concurrency, DestroyWhileThreadsWriteIsSafe) {
  TempDir dir;
  LogModuleConfig s = moduleRecord(dir / "w.log", 1, 64u << 20, 1, "%E%N");
  LOG_HANDLE h = 0;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  // A copy, because the destroy sets h to 0 while the writers still use the handle.
  const LOG_HANDLE shared = h;
  std::atomic<int> refused{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        if (LOG_INFO(shared, "line %d", i) == 1) ++refused;
      }
    });
  }
  // Gives the writers time to start, so the destroy is likely to fall among their calls.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  LOG_MODULE_DESTORY(&h);
  for (auto& w : writers) w.join();
  EXPECT_EQ(h, 0u);
  // The old value is no longer registered, so the call is refused with 1 without following it.
  EXPECT_EQ(LOG_INFO(shared, "after"), 1);
}

}  // namespace
