// CResourceFinder: the ordered list of folders in which the engine looks for an applet's resources.
#pragma once

#include <string>
#include <vector>

class CResourceFinder {
 public:
  // The instance, made with an empty list on first use.
  static CResourceFinder* Instance();
  // Deletes the instance, if any; the next Instance() starts with an empty list.
  static void Destroy();
  virtual ~CResourceFinder() = default;

  // Appends a folder; duplicates are kept.
  void AddSearchPath(const std::string& path);
  // The number of folders.
  int GetNumSearchPaths() const;
  // Copies the folder at a zero-based index; false when the index is out of range.
  bool GetSearchPath(int index, std::string* out) const;

  static CResourceFinder* g_pInstance;  // the instance, or null

 private:
  std::vector<std::string> paths_;  // the folders, in the order they were added
};
