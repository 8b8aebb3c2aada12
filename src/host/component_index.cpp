// The component index reader and the component list.
#include "host/component_index.h"

#include <cctype>
#include <cstdlib>

#include "foundation/string_functions.h"

namespace {

// Gathers the installed components from disk and answers queries by name and kind.
// GetComponentDirectories fixes the search order, BuildComponentList passes each directory to
// ComponentList::AddDirectory, and that pulls whole records out of the directory's index through
// ComponentFileReader. The higher version wins across directories, and on a tie the directory
// searched first keeps its entry. Component names are upper-cased when stored and when looked up,
// whereas kinds and file names keep their letter case.
constexpr unsigned long kIndexLockMs = 250;

std::string Lower(std::string text) {
  // The cast keeps bytes above 127 within the range tolower accepts where char is signed.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) { return TrimWhitespace(text, true, true); }

// An "installed_local" value: kind ";" file, or one word for both.
void Add_installed(const std::string& value, std::map<std::string, std::string>& files) {
  // "library;foo.so" splits at 7 into kind "library" and file "foo.so". A semicolon at either end
  // would leave one half empty, so such a value is dropped.
  size_t split = value.find(';');
  if (split == 0 || (split != std::string::npos && split + 1 == value.size())) return;
  std::string kind = split == std::string::npos ? value : Trimmed(value.substr(0, split));
  std::string file = split == std::string::npos ? value : Trimmed(value.substr(split + 1));
  // emplace keeps the first file of a kind when a record names the kind twice.
  if (Is_inside_name(file)) files.emplace(kind, file);
}

// Text after the digits is ignored and a value without digits gives 0, so "12b" is 12. Numbers
// outside the int range are clamped to its nearest end instead of wrapping.
int Decimal(const std::string& value) {
  long number = std::strtol(value.c_str(), nullptr, 10);
  return number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : int(number);
}

// A directory path ending in '/', or empty when it is not absolute.
std::string Absolute_directory(std::string path) {
  if (path.empty() || path[0] != '/') return "";
  if (path.back() != '/') path += '/';
  return path;
}

void Add_if_absolute(std::vector<OVFile>& directories, const std::string& path) {
  std::string directory = Absolute_directory(path);
  if (!directory.empty()) directories.emplace_back(directory);
}

void Add_search_file(std::vector<OVFile>& directories) {
  OVFile search;
  if (!search.GetAppPrefsPath()) return;
  search.AppendFile(kComponentSearchName);
  FILE* file = search.Open("r");
  if (!file) return;
  std::string line;
  bool more = true;
  while (more) {
    more = FReadLine(line, file);
    // The last line may come together with a false result, so it still counts when it holds text.
    // Blank lines fall out in Absolute_directory.
    if (more || !line.empty()) Add_if_absolute(directories, Trimmed(line));
  }
  std::fclose(file);
}

bool Write_line(ComponentLineWriter write, void* user, bool indented, const std::string& key,
                const std::string& value) {
  // Gives "version= 3" for a value and the bare key for an empty one. ReadLine trims the tab and
  // the blank away again.
  std::string line = (indented ? "\t" : "") + key + (value.empty() ? "" : "= " + value) + "\n";
  return write(user, line.data(), line.size());
}

}  // namespace

void ComponentInfo::AddInstalledFile(const std::string& kind, const OVFile& file) { files.emplace(kind, file); }

bool ComponentInfo::FindFile(const std::string& kind, OVFile& out) const {
  auto found = files.find(kind);
  if (found == files.end()) return false;
  out = found->second;
  return true;
}

bool ComponentFileReader::Open(const OVFile& index) {
  Close();
  line_count_ = 0;
  path_ = index.Swizzle();
  file_ = index.Open("rb");
  return file_ != nullptr;
}

void ComponentFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool ComponentFileReader::ReadLine(std::string& key, std::string& value) {
  if (!file_) return false;
  std::string line;
  for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
    if (c != '\n' && c != '\r') {
      line += char(c);
      continue;
    }
    line_count_++;
    // A carriage return and line feed pair ends two lines, the second of them empty, which is
    // skipped here though counted above.
    if (line.empty()) continue;
    // Only the first equals sign splits, so "a=b=c" gives key "a" and value "b=c". Without one,
    // substr takes the whole line as the key.
    size_t equals = line.find('=');
    key = Lower(Trimmed(line.substr(0, equals)));
    value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    return true;
  }
  return false;  // a last line without its end is not read
}

bool ComponentFileReader::ReadComponent(std::string& name, int& version,
                                        std::map<std::string, std::string>& files) {
  // The results are cleared first because the caller reuses its variables, and a record without a
  // version must not inherit the previous one's.
  version = 0;
  files.clear();
  name.clear();
  std::string key, value;
  // Skips everything up to a "component" line with a name; one with an empty value leaves the loop
  // running.
  while (name.empty()) {
    if (!ReadLine(key, value)) return false;
    if (key == "component") name = ToUpper(value);
  }
  // Unknown keys are ignored. A repeated "version" overrides the earlier one, unlike a repeated
  // file kind.
  while (ReadLine(key, value)) {
    if (key == "componentend") return true;
    if (key == "version") version = Decimal(value);
    if (key == "installed_local") Add_installed(value, files);
  }
  return false;
}

void ComponentList::AddDirectory(const OVFile& directory) {
  OVFile index = directory;
  index.AppendFile(kComponentIndexName);
  // The lock spans the whole read. Reading goes ahead without one too, hence the test before the
  // unlock.
  OVFileInternalLock* lock = index.LockFile(kIndexLockMs, 0);
  ComponentFileReader reader;
  std::string name;
  int version;
  std::map<std::string, std::string> files;
  if (reader.Open(index)) {
    while (reader.ReadComponent(name, version, files)) {
      auto known = components_.find(name);
      // Equal versions are skipped as well, which is what gives earlier directories precedence:
      // with version 3 known, another 3 is passed over and a 4 replaces it.
      if (known != components_.end() && known->second.version >= version) continue;
      ComponentInfo info{name, version, {}};
      for (const auto& [kind, file] : files) {
        OVFile path = directory;
        path.AppendFile(file);
        info.AddInstalledFile(kind, path);
      }
      // The whole entry is replaced, so files of the lower version never mix with those of the
      // higher one.
      components_[name] = info;
    }
  }
  if (lock) OVFile::UnlockFile(lock);
}

int ComponentList::Available(const std::string& name) const {
  auto found = components_.find(ToUpper(name));
  return found == components_.end() ? 0 : found->second.version;
}

bool ComponentList::FindFile(const std::string& name, const std::string& kind, OVFile& out) const {
  auto found = components_.find(ToUpper(name));
  return found != components_.end() && found->second.FindFile(kind, out);
}

std::map<std::string, int> ComponentList::CurrentlyInstalled() const {
  std::map<std::string, int> installed;
  for (const auto& [name, info] : components_) installed[name] = info.version;
  return installed;
}

// The order of these calls decides ties between equal versions. The search file is read even when
// systemOnly is set; that flag leaves out just the user directory.
std::vector<OVFile> GetComponentDirectories(bool systemOnly) {
  std::vector<OVFile> directories;
  OVFile install;
  install.GetAppInstallPath();
  Add_if_absolute(directories, install.Swizzle());
  OVFile named;
  if (OVFile::GetNamedPath(named, PATH_NAME_COMPONENTS_SYSTEM)) Add_if_absolute(directories, named.Swizzle());
  if (!systemOnly && OVFile::GetNamedPath(named, PATH_NAME_COMPONENTS_USER))
    Add_if_absolute(directories, named.Swizzle());
  Add_search_file(directories);
  return directories;
}

void BuildComponentList(ComponentList& list, bool systemOnly) {
  for (const OVFile& directory : GetComponentDirectories(systemOnly)) list.AddDirectory(directory);
}

// Each call reads all the indexes again, so a component installed since the last call is found.
bool FindComponentLibrary(const std::string& name, OVFile& out) {
  ComponentList list;
  BuildComponentList(list, false);
  return list.FindFile(ToUpper(name), "library", out);
}

std::string currently_installed_components() {
  ComponentList list;
  BuildComponentList(list, false);
  std::string text;
  for (const auto& [name, version] : list.CurrentlyInstalled()) text += name + ":" + std::to_string(version) + " ";
  return text;
}

bool write_component_index_entry(const std::string& name, int version,
                                 const std::map<std::string, std::string>& files, ComponentLineWriter write,
                                 void* user) {
  // Stops at the first refused line, so a false result can leave part of a record written.
  // ReadComponent reports no record that lacks its "componentend".
  if (!Write_line(write, user, false, "component", name)) return false;
  if (!Write_line(write, user, true, "version", std::to_string(version))) return false;
  for (const auto& [kind, file] : files)
    if (!Write_line(write, user, true, "installed_local", kind + ";" + file)) return false;
  return Write_line(write, user, false, "componentend", "");
}
