// The well-known folders (per-user data, install, temporary) and the process-wide table of named paths.
#include <cstdlib>
#include <map>

#include "foundation/file.h"
#include "foundation/string_functions.h"

namespace {

// The named-path table, made on first use and kept for the life of the process.
std::map<std::string, NamePathInfo>& Named_paths() {
  static std::map<std::string, NamePathInfo> table;
  return table;
}

// An environment variable's value, or the empty text when it is unset or empty.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string With_slash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The first line of the install-path file, or the empty text.
std::string Install_path_line() {
  std::string file = Environment(kInstallPathFileVariable);
  FILE* f = std::fopen(file.empty() ? kInstallPathFile : file.c_str(), "rb");
  if (!f) return "";
  std::string line;
  FReadLine(line, f);
  std::fclose(f);
  return line;
}

void Register(const std::string& name, bool set, const OVFile& path) {
  Named_paths().emplace(name, NamePathInfo{set, path});
}

}  // namespace

bool OVFile::GetAppPrefsPath() {
  path_.clear();
  std::string home = Environment("HOME");
  if (home.empty()) return false;
  path_ = With_slash(home) + kUserDataFolder + "/";
  return CreateDirectory();
}

bool OVFile::GetUserDataPath() { return GetAppPrefsPath(); }

void OVFile::GetAppInstallPath() { path_ = With_slash(Install_path_line()); }

void OVFile::GetSystemDataPath() { GetAppInstallPath(); }

void OVFile::GetTempPath() {
  std::string folder = Environment("TMPDIR");
  path_ = !folder.empty() && IsWritableDir(folder.c_str()) ? folder : kFallbackTempPath;
}

void OVFile::SetNamedPath(const OVFile& path, const std::string& name) { Register(name, true, path); }

void OVFile::SetNamedPathNone(const std::string& name) { Register(name, false, OVFile()); }

bool OVFile::GetNamedPath(OVFile& out, const std::string& name) {
  auto found = Named_paths().find(name);
  if (found == Named_paths().end() || !found->second.set) return false;
  out = found->second.path;
  return true;
}

void OVFile::SetNamedPathComponentsPlayer() {
  OVFile system;
  system.GetAppInstallPath();
  system.AppendDirectory(kComponentsFolder);
  SetNamedPath(system, PATH_NAME_COMPONENTS_SYSTEM);
  OVFile user;
  if (user.GetUserDataPath()) {
    user.AppendDirectory(kComponentsFolder);
    SetNamedPath(user, PATH_NAME_COMPONENTS_USER);
  } else {
    SetNamedPathNone(PATH_NAME_COMPONENTS_USER);
  }
}

void OVFile::SetNamedPathComponentsStudio() {
  SetNamedPath(OVFile(std::string(kComponentsFolder) + "/"), PATH_NAME_COMPONENTS_SYSTEM);
  SetNamedPathNone(PATH_NAME_COMPONENTS_USER);
}

void Init_named_paths() { Named_paths().clear(); }
