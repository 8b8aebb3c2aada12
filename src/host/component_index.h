// The component index: the files "compindx_v2.dat" in the component directories, each listing components
// with their version and installed files. The list is built anew from disk by every query. Only absolute
// directories are searched, and only file names inside an index's directory are taken.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/file.h"

// The index file's name in each component directory.
constexpr const char* kComponentIndexName = "compindx_v2.dat";
// The file in the preferences folder naming more component directories, one a line.
constexpr const char* kComponentSearchName = "ComponentSearch";

// One component as an index describes it.
struct ComponentInfo {
  std::string name;                    // upper case
  int version = 0;
  std::map<std::string, OVFile> files;  // installed files by kind (e.g. "library")

  // Adds a file unless one of the kind is there.
  void AddInstalledFile(const std::string& kind, const OVFile& file);
  bool FindFile(const std::string& kind, OVFile& out) const;
};

// A reader of one index file.
class ComponentFileReader {
 public:
  ~ComponentFileReader() { Close(); }
  // Opens the index (closing any open one); false when it cannot be opened.
  bool Open(const OVFile& index);
  void Close();
  // The next non-empty line ended by a line feed or carriage return, as a lower-cased key and its value
  // (both trimmed; a bare word has an empty value). False at the end of the file.
  bool ReadLine(std::string& key, std::string& value);
  // The next record through its "componentend": its upper-cased name, version and files by kind (names
  // relative to the index's directory). False when no whole record is left.
  bool ReadComponent(std::string& name, int& version, std::map<std::string, std::string>& files);

 private:
  FILE* file_ = nullptr;
  int line_count_ = 0;
  std::string path_;
};

// Every installed component by upper-case name.
class ComponentList {
 public:
  // Reads the directory's index: a record replaces a component of lower version.
  void AddDirectory(const OVFile& directory);
  // The component's version, 0 when not installed.
  int Available(const std::string& name) const;
  // The component's installed file of the kind.
  bool FindFile(const std::string& name, const std::string& kind, OVFile& out) const;
  // Version by name.
  std::map<std::string, int> CurrentlyInstalled() const;

 private:
  std::map<std::string, ComponentInfo> components_;
};

// The install directory, "Components-System", unless system only "Components-User", then each line of
// "ComponentSearch"; empty and relative ones are left out.
std::vector<OVFile> GetComponentDirectories(bool systemOnly);
// AddDirectory for every component directory in order.
void BuildComponentList(ComponentList& list, bool systemOnly);
// The component's installed "library" file.
bool FindComponentLibrary(const std::string& name, OVFile& out);
// Each installed component in name order as "NAME:version ".
std::string currently_installed_components();

// Receives one written line; false stops the writing.
using ComponentLineWriter = bool (*)(void* user, const char* bytes, size_t length);
// Writes one index record through the callback; false when the callback refused a line.
bool write_component_index_entry(const std::string& name, int version,
                                 const std::map<std::string, std::string>& files, ComponentLineWriter write,
                                 void* user);
