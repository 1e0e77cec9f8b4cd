/*
 * Looks up an INI value by scanning the file from the top. find opens the file, seekSection moves
 * the stream just past the wanted header, and the loop in find goes on from that position until
 * the key, the next header or a malformed line. The two readProfile functions check their
 * arguments, call find and turn its result into text or a number. Nothing is cached, so an edit to
 * the file shows at the next call.
 */
#include "IniReader.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  s = trimLeft(s);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class LineRead { Line, End };

// One line: LF, CR and NUL end it and are dropped; form feed and 0x1A end it and stay.
LineRead readLine(std::FILE* file, std::string& line) {
  line.clear();
  for (;;) {
    int c = std::fgetc(file);
    // A last line without a line end still counts, but after a read error the partial line is
    // dropped.
    if (c == EOF) return (!std::ferror(file) && !line.empty()) ? LineRead::Line : LineRead::End;
    // CR LF therefore yields the line and then an empty one.
    if (c == '\n' || c == '\r' || c == '\0') return LineRead::Line;
    line.push_back(static_cast<char>(c));
    if (c == 0x0C || c == 0x1A || line.size() == IniReader::kMaxLine) return LineRead::Line;
  }
}

bool skippable(std::string_view line) { return line.empty() || line.front() == '#'; }

class FileCloser {
 public:
  explicit FileCloser(std::FILE* f) : file_(f) {}
  ~FileCloser() { if (file_) std::fclose(file_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
 private:
  std::FILE* file_;
};

bool seekSection(std::FILE* file, std::string_view section) {
  std::string raw;
  while (readLine(file, raw) == LineRead::Line) {
    std::string_view line = trim(raw);
    if (skippable(line) || line.front() != '[') continue;
    // An unclosed header of three or more characters ends the whole search, even if the wanted
    // section follows later.
    if (line.size() >= 3 && line.back() != ']') return false;
    // Blanks inside the brackets belong to the name, and the comparison is case-sensitive: "[ net
    // ]" does not match "net".
    std::string_view name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
    if (name == section) return true;
  }
  return false;
}

// Leading digits with an optional sign, saturated just past the int range.
long long leadingNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Once n exceeds INT_MAX further digits are ignored, so n stays below about ten times INT_MAX
    // and cannot overflow a long long.
    if (n <= INT_MAX) n = n * 10 + (c - '0');
  }
  if (n > INT_MAX) n = static_cast<long long>(INT_MAX) + 1;
  return negative ? -n : n;
}

}  // namespace

bool IniReader::find(const char* iniPath, std::string_view section, std::string_view key, std::string& value) {
  std::FILE* file = std::fopen(iniPath, "r");
  if (!file) return false;
  FileCloser closer(file);
  if (!seekSection(file, section)) return false;

  std::string raw;
  std::string next;
  while (readLine(file, raw) == LineRead::Line) {
    std::string line(trim(raw));
    if (skippable(line)) continue;
    // Only the first section of that name is searched; a second one further down is not reached.
    if (line.front() == '[') return false;
    // A trailing "+" joins the next line without its leading blanks: "a=1+" followed by "  2"
    // reads as "a=12".
    while (!line.empty() && line.back() == '+') {
      line.pop_back();
      if (readLine(file, next) != LineRead::Line) break;
      line.append(trimLeft(next));
      if (line.size() > kMaxLine) return false;
    }
    std::size_t eq = line.find('=');
    // A line without "=" or with nothing before it ends the search, so keys below it are not
    // found.
    if (eq == std::string::npos || eq == 0) return false;
    std::string_view whole(line);
    if (trim(whole.substr(0, eq)) == key) {
      value.assign(trimLeft(whole.substr(eq + 1)));
      return true;
    }
  }
  return false;
}

std::size_t IniReader::readProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                                  std::size_t size, const char* iniPath) {
  if (!section || !*section || !key || !*key || !buffer || !iniPath || !*iniPath || size == 0) return 0;
  std::string value;
  // A key that is present but empty counts as found and gives an empty string here, whereas
  // readProfileInt returns its fallback for it.
  if (!find(iniPath, section, key, value)) {
    if (!fallback || !*fallback) {
      buffer[0] = '\0';
      return 0;
    }
    value = fallback;
  }
  std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

int IniReader::readProfileInt(const char* section, const char* key, int fallback, const char* iniPath) {
  if (!section || !*section || !key || !*key || !iniPath || !*iniPath) return fallback;
  std::string value;
  if (!find(iniPath, section, key, value) || value.empty()) return fallback;
  long long n = leadingNumber(value);
  if (n < 0) return 0;
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}
