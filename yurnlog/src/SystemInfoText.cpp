/*
 * Builds the opening texts from facts already gathered, asking the system for nothing itself.
 * collectSysConfInfo picks the parts by letter and joins them without a separator of its own, so
 * the blanks between them come from the parts. formatPidAndTid stands apart and works from the two
 * ids alone.
 */
#include "SystemInfoText.h"

#include <cstdio>
#include <string_view>

namespace {

struct LanguageName {
  std::string_view prefix;
  const char* text;
};

constexpr LanguageName kLanguages[] = {
    {"zh", " Chinese "},
    {"en", " English "},
};

std::string format(const char* fmt, auto... values) {
  char buffer[256];
  // snprintf returns the full length even when it cut the text, so a longer result is taken as the
  // 255 characters that fit.
  int n = std::snprintf(buffer, sizeof buffer, fmt, values...);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1)
               : std::string();
}

}  // namespace

std::string SystemInfoText::formatOsInfo(const SystemFacts& f) {
  std::string text = f.osName.empty() ? "OS: Unknown system" : "OS: " + f.osName;
  text += format(" Version: %d.%d.%d,", f.major, f.minor, f.build);
  for (const LanguageName& row : kLanguages) {
    // "en_US.UTF-8" matches by its first two letters; an empty or other language adds nothing.
    if (std::string_view(f.language).substr(0, row.prefix.size()) == row.prefix) text += row.text;
  }
  if (f.bits == 64) text += "64 bits ";
  if (f.bits == 32) text += "32 bits ";
  if (f.versionRead) text += f.versionText + ". ";
  return text;
}

std::string SystemInfoText::formatCpuInfo(const SystemFacts& f) {
  std::string text = "CPU: ";
  if (!f.cpuModel.empty()) text += f.cpuModel + " ";
  text += format("%d core ", f.processors);
  if (f.mhz > 0) text += format("%dMHz. ", f.mhz);
  return text;
}

std::string SystemInfoText::formatMemoryInfo(const SystemFacts& f) {
  // The shifts round down: 8589934592 bytes >> 20 gives 8192MB, and disk bytes >> 30 give whole
  // GB.
  return format("Physical Memory: %lluMB ", static_cast<unsigned long long>(f.physicalBytes >> 20)) +
         format("Virtual Memory: %lluMB, ", static_cast<unsigned long long>(f.virtualBytes >> 20)) +
         format("Hard Disk Size: %lldGB. ", static_cast<long long>(f.diskBytes >> 30));
}

std::string SystemInfoText::collectSysConfInfo(const SystemFacts& facts, LogLineFormat letters) {
  using Part = std::string (*)(const SystemFacts&);
  struct Row {
    char letter;
    Part part;
  };
  static constexpr Row kParts[] = {{'O', &formatOsInfo}, {'C', &formatCpuInfo}, {'M', &formatMemoryInfo}};
  std::string text;
  // The table sets the order, not the letters: with M and O set, the O text still comes first.
  for (const Row& row : kParts) {
    if (letters.has(row.letter)) text += row.part(facts);
  }
  return text;
}

std::string SystemInfoText::formatPidAndTid(long processId, long threadId, LogLineFormat letters) {
  // Ids 12 and 34 give "[ 12  34 ]"; with neither letter set the text is "[]".
  std::string text = "[";
  if (letters.has('P')) text += format(" %ld ", processId);
  if (letters.has('T')) text += format(" %ld ", threadId);
  return text + "]";
}
