// What an applet file declares beside its program: tag records, minimum player versions, component
// requirements with extra header tags, and inline resources.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "foundation/file.h"

struct OVVMFILE;

// The interpreter component that every applet requires, and the version the writer declares.
extern const char* const g_ovvm_def_comp_id;
extern const long g_ovvm_def_comp_version;
// The extra header tag that the writer adds; the reader ignores it.
extern const char* const g_ovvm_eg_sign_tag;

// Tag records and the minimum player versions.
class AppletTagData {
 public:
  AppletTagData() { Reset(); }
  // Empty tag map, minimum absolute version 13, minimum recommended version 0.
  void Reset();
  void SetMinAbsolutePlayerVersion(unsigned version) { min_absolute_player_version = version; }
  void SetMinRecommendedPlayerVersion(unsigned version) { min_recommended_player_version = version; }
  unsigned GetMinAbsolutePlayerVersion() const { return min_absolute_player_version; }
  unsigned GetMinRecommendedPlayerVersion() const { return min_recommended_player_version; }
  // Stores a record: "tags" is ignored, "ires" goes to the inline resources, others replace their tag.
  void SetTagData(const char* tag, const char* bytes, unsigned length);
  // The same, taking the payload over without copying it.
  void SetTagData(const char* tag, std::string&& payload);
  // The payload of a tag (zero-terminated), or null when the tag is absent.
  const char* GetTagData(const char* tag) const;
  const char* GetStudioDistributor() const { return GetTagData("stdi"); }
  const char* GetStudioVersion() const { return GetTagData("stvr"); }
  const char* GetCopyright() const { return GetTagData("copy"); }
  // Fills year, month, day, hour, minute and second from "bldt"; error type 10 when it is missing or short.
  void GetCompileTime(tm* time) const;
  // Writes the "tags" record with payload, the tag map, the inline resources and "endt".
  void WriteTagsToCompressor(OVVMFILE* handle, const std::string& payload) const;
  // Every stored tag with its payload, by tag.
  const std::map<std::string, std::string>& Tags() const { return tag_map; }

 private:
  unsigned min_absolute_player_version;     // the lowest interpreter version the applet was built for
  unsigned min_recommended_player_version;  // the recommended player version
  std::map<std::string, std::string> tag_map;  // tag (up to four characters) to payload bytes
};

// Component requirements and the extra tags of the header line.
class AppletHeaderTags {
 public:
  // The requirement "interpreter1" at 13 and the extra tag "EG-SIGN".
  AppletHeaderTags();
  // The name's requirement becomes the larger of the stored one (0 when absent) and version.
  void AddReq(const std::string& name, long version);
  // The name's requirement becomes version, lower or higher than the stored one.
  void SetReq(const std::string& name, long version) { requirements[name] = int32_t(version); }
  // AddReq for each entry.
  void AddReqs(const std::map<std::string, long>& requirements);
  // Appends an extra tag.
  void AddTag(const std::string& tag);
  // The header-tags text: "run=%s:%ld" or "req=%s:%ld" per requirement in name order, then the extra tags.
  std::string Write() const;
  // The requirements, by component name.
  const std::map<std::string, int32_t>& Requirements() const { return requirements; }

 private:
  std::map<std::string, int32_t> requirements;  // component name to the highest required version
  std::vector<std::string> extra_tags;          // written after the requirements
};

// Resource files stored inside the applet, by name.
class AppletInlineResources {
 public:
  // Empty map.
  void Reset() { resources.clear(); }
  // Stores an "ires" payload: a name, a zero byte, the bytes. Without the zero byte nothing is stored.
  void Insert(const char* data, unsigned length);
  // The same, taking the payload's bytes over without copying them.
  void Insert(std::string&& payload);
  // Stores bytes under name, replacing an earlier entry.
  void Insert(const std::string& name, const std::string& bytes);
  // Reads a whole file under name; false when it cannot be opened or read.
  bool Insert(const std::string& name, const OVFile& file);
  // The stored bytes, or null; valid until the entry is replaced or the map is reset.
  const std::string* Find(const std::string& name) const;
  // Writes one "ires" record per entry, in name order.
  void Write(OVVMFILE* handle) const;
  // Every resource, by name.
  const std::map<std::string, std::string>& Resources() const { return resources; }

 private:
  std::map<std::string, std::string> resources;  // name to bytes, in byte order of the names
};

extern AppletTagData g_AppletTagData;
extern AppletHeaderTags g_AppletHeaderTags;
extern AppletInlineResources g_AppletInlineResources;

// Writes one tag record (tag of up to four characters, 32-bit little-endian length, bytes).
void Write_tag_record(OVVMFILE* handle, const std::string& tag, const std::string& bytes);

// Resets the three globals to their defaults, as at the start of a process.
void Init_applet_tags();
