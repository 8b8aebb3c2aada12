// CResourceFinder: the ordered list of resource folders.
#include "host/resource_finder.h"

CResourceFinder* CResourceFinder::g_pInstance = nullptr;

CResourceFinder* CResourceFinder::Instance() {
  if (!g_pInstance) g_pInstance = new CResourceFinder;
  return g_pInstance;
}

void CResourceFinder::Destroy() {
  delete g_pInstance;
  g_pInstance = nullptr;
}

void CResourceFinder::AddSearchPath(const std::string& path) { paths_.push_back(path); }

int CResourceFinder::GetNumSearchPaths() const { return static_cast<int>(paths_.size()); }

bool CResourceFinder::GetSearchPath(int index, std::string* out) const {
  if (index < 0 || index >= GetNumSearchPaths()) return false;
  *out = paths_[index];
  return true;
}
