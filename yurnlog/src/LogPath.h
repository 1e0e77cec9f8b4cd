// Where a module's files lie: splitting the configured name and building the module's folder.
#pragma once

#include <string>
#include <string_view>

struct LogPathParts {
  std::string drive;      // "/" for an absolute path, else empty
  std::string folder;     // up to and including the last separator, may be empty
  std::string name;       // file name without extension
  std::string extension;  // with its leading dot, or empty
};

class LogPath {
 public:
  static constexpr std::size_t kMaxFolder = 260;

  static LogPathParts splitLogPath(std::string_view path);

  // folder, a "/" unless it ends in a separator already, then name and extension.
  static std::string joinLogPath(std::string_view folder, std::string_view name, std::string_view extension);

  // The folder of the module's files, "/"-separated and ending in "/": the drive and folder of an
  // absolute name, or the library's folder followed by the folder of a relative one.
  static std::string moduleFolder(const LogPathParts& parts, const std::string& libraryFolder);

  // The last component of a path, "/" or "\\" separated.
  static std::string_view lastComponent(std::string_view path);
};
