// CResourceFinder: the ordered list of folders in which the engine looks for an applet's resources, and
// the depth-first search for the folder that holds a named resource.
#pragma once

#include <string>
#include <vector>

// Whether the applet's own folder is a resource folder: true in both programs.
bool IsRendererStandalone();

class CResourceFinder {
 public:
  // The instance, made with an empty list on first use.
  static CResourceFinder* Instance();
  // Deletes the instance, if any; the next Instance() starts with an empty list.
  static void Destroy();
  virtual ~CResourceFinder() = default;

  // Appends a folder; duplicates are kept.
  void AddSearchPath(const std::string& path);
  // Appends each non-empty ';'-separated piece in order.
  void AddPaths(const std::string& list);
  // The number of folders.
  int GetNumSearchPaths() const;
  // Copies the folder at a zero-based index; false when the index is out of range.
  bool GetSearchPath(int index, std::string* out) const;
  // Removes the folder at a zero-based index; false, changing nothing, when out of range.
  bool RemoveSearchPath(int index);
  // Empties the list.
  void ClearPaths();
  // Searches each folder in order, and the folders below it depth first, for the name; true with the
  // folder that holds it. Links are not descended into. False when nothing holds it or folder is null.
  bool FindFileInDirTree(const std::string& name, std::string* folder) const;

  static CResourceFinder* g_pInstance;  // the instance, or null

 private:
  std::vector<std::string> paths_;  // the folders, in the order they were added
};
