/*
 * Wraps POSIX calls so that callers get a plain bool, an empty list or a fallback folder instead
 * of errno. The functions keep no state between calls.
 */
#include "FileSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

bool FileSystem::isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates one level only: a missing parent makes it fail, and so does a path that already exists.
bool FileSystem::makeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool FileSystem::removeDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool FileSystem::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// Device and inode together identify a file, so two spellings of a path, a symbolic link or a hard
// link all count as the same file.
bool FileSystem::sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::vector<std::string> FileSystem::listLogFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The size test comes first because the subtraction below would wrap around for a name shorter
    // than extension.
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  return names;
}

bool FileSystem::fileSize(std::FILE* file, std::uint64_t& size) {
  struct stat st {};
  if (!file || ::fstat(::fileno(file), &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::string FileSystem::libraryFolder() {
  Dl_info info{};
  // Any address inside this binary would do for dladdr; a static object supplies one.
  static const int anchor = 0;
  if (::dladdr(&anchor, &info) == 0 || !info.dli_fname) return "./";
  std::string path = info.dli_fname;
  char resolved[PATH_MAX];
  // Follows symbolic links to the real file, so the folder is where the library lies, not where a
  // link to it does. If that fails, the path as loaded is used.
  if (::realpath(path.c_str(), resolved)) path = resolved;
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
