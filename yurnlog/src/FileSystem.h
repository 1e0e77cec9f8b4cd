// The few file-system calls the logger makes beyond standard streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FileSystem {
 public:
  static bool isDirectory(const std::string& path);
  static bool makeDirectory(const std::string& path);
  static bool removeDirectory(const std::string& path);
  static bool removeFile(const std::string& path);
  // True when both paths name one existing file.
  static bool sameFile(const std::string& a, const std::string& b);
  // Names (not paths) of the entries of folder that end in extension, all listed before the
  // caller deletes any; empty when the folder cannot be read.
  static std::vector<std::string> listLogFiles(const std::string& folder, const std::string& extension);
  // Size of an open file; false when it cannot be read.
  static bool fileSize(std::FILE* file, std::uint64_t& size);
  // Folder of the file that holds this code (the library), ending in "/".
  static std::string libraryFolder();
};
