/*
 * Walks the path from its front and adds one component at a time, so a parent exists before its
 * child is made.
 */
#include "LogFolder.h"

#include <vector>

#include "FileSystem.h"

bool LogFolder::createLogFolder(const std::string& folder) {
  if (folder.empty() || folder.size() > kMaxLength || folder.front() == '\\' || folder.front() == ':') return false;
  std::string path;
  std::size_t pos = 0;
  if (folder.front() == '/') {
    path = "/";
    if (!FileSystem::isDirectory(path)) return false;
    pos = 1;
  }
  std::vector<std::string> created;
  while (pos < folder.size()) {
    // Runs of separators count as one and a trailing one ends the walk: "a//b/" handles "a", then
    // "a/b".
    std::size_t start = folder.find_first_not_of("/\\", pos);
    if (start == std::string::npos) break;
    std::size_t end = folder.find_first_of("/\\", start);
    if (end == std::string::npos) end = folder.size();
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(folder, start, end - start);
    pos = end;
    if (path.size() > kMaxLength) return false;
    if (FileSystem::isDirectory(path)) continue;
    if (!FileSystem::makeDirectory(path)) {
      // Newest first, since a folder can be removed only when the folders inside it are gone.
      for (auto it = created.rbegin(); it != created.rend(); ++it) FileSystem::removeDirectory(*it);
      return false;
    }
    created.push_back(path);
  }
  return true;
}
