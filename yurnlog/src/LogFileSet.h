// The files of one module in its file mode: choosing and opening the file when the module opens,
// switching to the next one when it is full, and the byte counters of the current file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "LogEnvironment.h"

// The module's settings that its files need, in the order the module context holds them.
struct LogFileSettings {
  int mode = 1;                   // 1 simple, 2 rollback, 3 dated
  std::uint64_t maxFileSize = 0;
  std::uint32_t count = 1;        // numbered files in modes 2 and 3, at least 1
  std::string folder;             // ends in "/"
  std::string base;
  std::string extension;
  bool clearAtOpen = false;       // the format letter C
  int timeSpan = 0;               // mode 3: age in days of files to delete, 0 keeps them
  std::uint32_t bufferSize = 0;   // the stream's buffer; 0 keeps the C library's own
};

class LogFileSet {
 public:
  LogFileSet(LogFileSettings settings, LogEnvironment& env);
  ~LogFileSet();
  LogFileSet(const LogFileSet&) = delete;
  LogFileSet& operator=(const LogFileSet&) = delete;

  // Creates the folder and opens the file of the mode: 0, or 4 (folder), 5 (file), 12 (clock).
  // Runs while the module opens, before any other thread can reach it.
  int openLogFileByMode();
  // Run before each line under the module's lock: the switch of the mode when the current file
  // is full. 0, or 5 (file), 12 (clock).
  int switchLogFile();
  void close();

  std::FILE* file() const { return file_; }
  std::uint32_t index() const { return index_; }

  // Bytes counted into the current file, and the count at the last flush.
  std::uint64_t written = 0;
  std::uint64_t flushed = 0;

 private:
  int switchSimpleLogFile();
  int switchRollbackLogFile();
  int switchDateLogFile();
  // The two halves of every switch: close the full file, then open the next one emptied.
  void closeFullFile();
  int openEmptied(std::uint32_t index);

  std::string pathFor(std::uint32_t index) const;
  bool openPath(const char* how, const char* failure);
  bool readSize(std::uint64_t& size);
  void cleanDated();

  LogFileSettings s_;
  LogEnvironment& env_;
  std::unique_ptr<char[]> buffer_;  // outlives every stream it serves (closed first)
  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint32_t index_ = 0;
  int date_ = 0;
};
