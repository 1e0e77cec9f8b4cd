// Creates the folder of a module's files, component by component.
#pragma once

#include <string>

class LogFolder {
 public:
  static constexpr std::size_t kMaxLength = 248;

  // True when the folder exists afterwards. A leading "/" is the root and is only tested. When a
  // component cannot be created, the folders this call created are removed again.
  static bool createLogFolder(const std::string& folder);
};
