// FileMapper: the process-wide table from the logical file names an applet asks for to local files.
#pragma once

#include <map>
#include <string>

class FileMapper {
 public:
  // Marks an inline name in a mapping file (names are compared in lower case).
  static constexpr const char* INLINE_RESOURCE_PREFIX = "inline:";
  // The reserved mapping name that holds the resource search paths.
  static constexpr const char* kSearchPathsName = "OVE_SEARCH_PATHS";

  // The instance, made empty on first use. Not locked: first asked for on the engine thread.
  static FileMapper* Instance();
  // Destroys the instance, if any; the next Instance() makes a new one.
  static void Destroy();
  virtual ~FileMapper() = default;

  // Maps the lower-cased name to path unless the name is mapped already.
  void AddMapping(const char* name, const char* path);
  // Copies the path of the lower-cased name into *path; false (path untouched) when it is not mapped.
  bool MapFile(const char* name, std::string* path) const;
  // Stores the mapped path's length in *length (0 when unmapped); writes nothing into buffer and
  // returns false.
  bool MapFile(const char* name, char* buffer, unsigned long* length) const;
  // Maps the reserved search-paths name to paths (unless mapped already); returns true.
  bool AddResourcePaths(const char* paths);
  // Reads a mapping file of name=path lines ("inline:" names hold text); false when it cannot be read
  // or a name has nothing after its '='.
  bool ParseFile(const char* file);
  // Inline name (lower case, without its prefix) to text.
  const std::map<std::string, std::string>& GetInlineFiles() const { return inlineFiles_; }
  // Whether any mapping has been added.
  bool IsMapped() const { return mapped_; }

  // Lower-cases text in place, tolower per byte.
  static void MakeLower(std::string& text);

  static FileMapper* g_pFileMapperInstance;  // the instance, or null

 private:
  bool mapped_ = false;                             // some mapping was added
  std::map<std::string, std::string> mappings_;     // lower-case logical name to local path
  std::map<std::string, std::string> inlineFiles_;  // lower-case inline name to its text
};
