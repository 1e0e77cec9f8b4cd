/*
 * Works on path texts alone, without looking at the file system. splitLogPath() takes a configured
 * name apart, and moduleFolder() puts its drive and folder back together through joinLogPath().
 */
#include "LogPath.h"

#include <algorithm>

LogPathParts LogPath::splitLogPath(std::string_view path) {
  LogPathParts parts;
  if (!path.empty() && path.front() == '/') {
    // The "/" moves into drive, so "/var/log/app.log" gives "/", "var/log/", "app" and ".log".
    parts.drive = "/";
    path.remove_prefix(1);
  }
  std::size_t sep = path.find_last_of("/\\");
  std::string_view file = path;
  if (sep != std::string_view::npos) {
    parts.folder.assign(path.substr(0, sep + 1));
    file = path.substr(sep + 1);
  }
  // Searched in the last component alone, so the dot in "logs.d/app" starts no extension.
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name.assign(file);
  } else {
    parts.name.assign(file.substr(0, dot));
    parts.extension.assign(file.substr(dot));
  }
  return parts;
}

std::string LogPath::joinLogPath(std::string_view folder, std::string_view name, std::string_view extension) {
  std::string path(folder);
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path.push_back('/');
  path.append(name);
  path.append(extension);
  return path;
}

std::string LogPath::moduleFolder(const LogPathParts& parts, const std::string& libraryFolder) {
  // Joining with two empty texts only adds the closing separator where it is missing.
  std::string folder = joinLogPath((parts.drive.empty() ? libraryFolder : parts.drive) + parts.folder, "", "");
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

std::string_view LogPath::lastComponent(std::string_view path) {
  std::size_t sep = path.find_last_of("/\\");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}
