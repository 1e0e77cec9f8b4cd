// One open log module: its settings, its lock, its files and the writing of lines.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "LineHead.h"
#include "LogEnvironment.h"
#include "LogFileSet.h"
#include "LogPath.h"
#include "ModuleLock.h"
#include "Yurnlog.h"

class LogModuleContext {
 public:
  static constexpr int kTag = 0xF0F0;

  // Checks the settings, opens the file of the mode and writes the opening lines. 0 with the
  // module in `out`, or the failure code (1, 4, 5, 7, 9, 10, 12) with `out` empty. Runs before
  // any handle names the module, so it takes no lock.
  static int openLogModule(const LogModuleConfig* settings, LogEnvironment& env,
                           std::unique_ptr<LogModuleContext>& out);

  ~LogModuleContext();
  LogModuleContext(const LogModuleContext&) = delete;
  LogModuleContext& operator=(const LogModuleContext&) = delete;

  int tag() const { return tag_; }
  int level() const { return level_; }

  // Writes text as one line of `level` (1..8) unless the module's level filters it out (0).
  // Blocks on the module's lock; 0, or 1 (no file), 5, 7, 10, 12.
  int writeLevelMsg(int level, std::string_view text);
  // Flushes what is unflushed, under the lock: 0 or 7.
  int flush();
  void setSource(const char* file, int line);
  // Takes the lock and closes the file; the module is untagged afterwards.
  void close();

  const LogFileSet* files() const { return files_.get(); }

 private:
  LogModuleContext(LogEnvironment& env, const LogModuleConfig& s);
  int openFiles(const LogModuleConfig& s, const LogPathParts& parts);
  int writeSysConfInfo(const LogModuleConfig& s);
  int writePidAndTid(const LogModuleConfig& s);
  // Under the lock: the file switch of the mode, then the line.
  int logMsgWrite(int level, std::string_view text);
  // The line itself: head, text, counters and the flush. Called with the lock held.
  int logMsgWriteFile(int level, std::string_view text);
  int writeBytes(std::string_view bytes, const char* failure);
  int flushFile();

  int tag_ = 0;
  int level_ = 9;
  LogEnvironment& env_;
  LineHead head_;
  std::string moduleName_;
  std::uint32_t flushSize_ = 0;
  bool scramble_ = false;

  ModuleLock mutex_;
  std::unique_ptr<LogFileSet> files_;  // none at level 9
  std::string sourceFile_;
  int sourceLine_ = 0;
  // Scratch texts used under the lock: the head, and a scrambled copy of what is written.
  std::string headText_;
  std::string line_;
};
