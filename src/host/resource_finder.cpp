// CResourceFinder: the ordered list of resource folders and the search below them.
#include "host/resource_finder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

CResourceFinder* CResourceFinder::g_pInstance = nullptr;

namespace {

// How deep below a search folder the search descends.
constexpr int kMaxSearchDepth = 64;

// Whether something (a file or a folder) exists at folder/name.
bool findFileInDir(const std::string& name, const std::string& folder) {
  struct stat status;
  return stat((folder + "/" + name).c_str(), &status) == 0;
}

// Depth first: the folder itself, then each sub-folder in listing order. On success folder names the
// folder that holds the name.
bool findFileInDirTree(const std::string& name, std::string& folder, int depth) {
  if (findFileInDir(name, folder)) return true;
  if (depth >= kMaxSearchDepth) return false;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    if (entry->d_type != DT_DIR || !strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::string sub = folder + entry->d_name;
    if (findFileInDirTree(name, sub, depth + 1)) {
      folder = sub;
      found = true;
    }
  }
  closedir(listing);
  return found;
}

}  // namespace

CResourceFinder* CResourceFinder::Instance() {
  if (!g_pInstance) g_pInstance = new CResourceFinder;
  return g_pInstance;
}

void CResourceFinder::Destroy() {
  delete g_pInstance;
  g_pInstance = nullptr;
}

void CResourceFinder::AddSearchPath(const std::string& path) { paths_.push_back(path); }

void CResourceFinder::AddPaths(const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) paths_.push_back(list.substr(start, end - start));
    start = end + 1;
  }
}

int CResourceFinder::GetNumSearchPaths() const { return static_cast<int>(paths_.size()); }

bool CResourceFinder::GetSearchPath(int index, std::string* out) const {
  if (index < 0 || index >= GetNumSearchPaths()) return false;
  *out = paths_[index];
  return true;
}

bool CResourceFinder::RemoveSearchPath(int index) {
  if (index < 0 || index >= GetNumSearchPaths()) return false;
  paths_.erase(paths_.begin() + index);
  return true;
}

void CResourceFinder::ClearPaths() { paths_.clear(); }

bool CResourceFinder::FindFileInDirTree(const std::string& name, std::string* folder) const {
  if (folder == nullptr) return false;
  for (const std::string& path : paths_) {
    std::string where = path;
    if (findFileInDirTree(name, where, 0)) {
      *folder = where;
      return true;
    }
  }
  return false;
}

bool IsRendererStandalone() { return true; }
