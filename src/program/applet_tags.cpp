// Tag records, header tags and inline resources of the applet file, with their writers.
#include "program/applet_tags.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/errors.h"
#include "program/compressed_stream.h"
#include "program/le_words.h"

const char* const g_ovvm_def_comp_id = "interpreter1";
const long g_ovvm_def_comp_version = 13;
const char* const g_ovvm_eg_sign_tag = "EG-SIGN";

AppletTagData g_AppletTagData;
AppletHeaderTags g_AppletHeaderTags;
AppletInlineResources g_AppletInlineResources;

namespace {

constexpr unsigned kDefaultMinAbsoluteVersion = 13;
constexpr size_t kTagLength = 4;
// Files are read into inline resources in pieces of this size.
constexpr size_t kResourceReadSize = 16384;
// An inline resource must fit a tag record, and a reader delivers no more than this from one stream.
constexpr uint64_t kMaxResourceSize = kMaxStreamOutput;

// The tag as the text of at most four characters that ends at a zero byte.
std::string Tag_text(const char* tag) { return std::string(tag, strnlen(tag, kTagLength)); }

void Write_all(OVVMFILE* handle, const char* bytes, size_t length) {
  while (length > 0) {
    unsigned piece = unsigned(std::min<size_t>(length, 1u << 30));
    int written = Compress_Write(handle, bytes, piece);
    if (written <= 0) return;  // the stream records the failure; its close reports nothing more
    bytes += written;
    length -= size_t(written);
  }
}

// The record header: the tag padded with zero bytes, then the payload length, little-endian.
void Write_record_header(OVVMFILE* handle, const std::string& tag, uint32_t length) {
  char header[8] = {};
  std::memcpy(header, tag.data(), std::min(tag.size(), kTagLength));
  Store_le32(length, reinterpret_cast<unsigned char*>(header) + 4);
  Write_all(handle, header, sizeof header);
}

// A header-tag value as the header line reads it back: in double quotes when it holds white space (a quoted
// value has no escapes, so one that also holds a quote stays as it is).
std::string Header_value(const std::string& value) {
  bool white =
      std::any_of(value.begin(), value.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  if (!white || value.find('"') != std::string::npos) return value;
  return '"' + value + '"';
}

}  // namespace

// ---- AppletTagData ----

void AppletTagData::Reset() {
  tag_map.clear();
  min_absolute_player_version = kDefaultMinAbsoluteVersion;
  min_recommended_player_version = 0;
}

void AppletTagData::SetTagData(const char* tag, const char* bytes, unsigned length) {
  SetTagData(tag, std::string(bytes, length));
}

void AppletTagData::SetTagData(const char* tag, std::string&& payload) {
  std::string name = Tag_text(tag);
  if (name == "tags") return;
  if (name == "ires") {
    g_AppletInlineResources.Insert(std::move(payload));
    return;
  }
  tag_map[name] = std::move(payload);
}

const char* AppletTagData::GetTagData(const char* tag) const {
  auto found = tag_map.find(Tag_text(tag));
  return found == tag_map.end() ? nullptr : found->second.c_str();
}

void AppletTagData::GetCompileTime(tm* time) const {
  const char* text = GetTagData("bldt");
  if (!text || std::sscanf(text, "%d %d %d %d %d %d", &time->tm_year, &time->tm_mon, &time->tm_mday,
                           &time->tm_hour, &time->tm_min, &time->tm_sec) != 6) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "The bytecode file is incorrectly formatted");
  }
}

void AppletTagData::WriteTagsToCompressor(OVVMFILE* handle, const std::string& payload) const {
  Write_tag_record(handle, "tags", payload);
  for (const auto& [tag, bytes] : tag_map) Write_tag_record(handle, tag, bytes);
  g_AppletInlineResources.Write(handle);
  Write_tag_record(handle, "endt", "");
}

void Write_tag_record(OVVMFILE* handle, const std::string& tag, const std::string& bytes) {
  Write_record_header(handle, tag, uint32_t(bytes.size()));
  Write_all(handle, bytes.data(), bytes.size());
}

// ---- AppletHeaderTags ----

AppletHeaderTags::AppletHeaderTags() {
  requirements[g_ovvm_def_comp_id] = int32_t(g_ovvm_def_comp_version);
  extra_tags.push_back(g_ovvm_eg_sign_tag);
}

void AppletHeaderTags::AddReq(const std::string& name, long version) {
  auto [entry, added] = requirements.try_emplace(name, 0);
  (void)added;
  entry->second = std::max<int32_t>(entry->second, int32_t(version));
}

void AppletHeaderTags::AddReqs(const std::map<std::string, long>& more) {
  for (const auto& [name, version] : more) AddReq(name, version);
}

void AppletHeaderTags::AddTag(const std::string& tag) { extra_tags.push_back(tag); }

std::string AppletHeaderTags::Write() const {
  std::string text;
  for (const auto& [name, version] : requirements) {
    if (!text.empty()) text += ' ';
    const char* item = name == g_ovvm_def_comp_id ? "run" : "req";
    text += std::string(item) + "=" + Header_value(name + ":" + std::to_string(long(version)));
  }
  for (const std::string& tag : extra_tags) {
    if (!text.empty()) text += ' ';
    text += tag;
  }
  return text;
}

// ---- AppletInlineResources ----

void AppletInlineResources::Insert(const char* data, unsigned length) { Insert(std::string(data, length)); }

void AppletInlineResources::Insert(std::string&& payload) {
  size_t end = payload.find('\0');
  if (end == std::string::npos) return;
  std::string name = payload.substr(0, end);
  payload.erase(0, end + 1);
  resources[name] = std::move(payload);
}

void AppletInlineResources::Insert(const std::string& name, const std::string& bytes) { resources[name] = bytes; }

bool AppletInlineResources::Insert(const std::string& name, const OVFile& file) {
  bool existed = resources.count(name) != 0;
  std::string& bytes = resources[name];
  bytes.clear();
  FILE* in = file.Open("rb");
  if (!in) {
    if (!existed) resources.erase(name);
    return false;
  }
  char piece[kResourceReadSize];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, in)) > 0 && bytes.size() + got <= kMaxResourceSize) {
    bytes.append(piece, got);
  }
  bool failed = std::ferror(in) || got > 0;
  std::fclose(in);
  if (failed) resources.erase(name);
  return !failed;
}

const std::string* AppletInlineResources::Find(const std::string& name) const {
  auto found = resources.find(name);
  return found == resources.end() ? nullptr : &found->second;
}

void AppletInlineResources::Write(OVVMFILE* handle) const {
  for (const auto& [name, bytes] : resources) {
    Write_record_header(handle, "ires", uint32_t(name.size() + 1 + bytes.size()));
    Write_all(handle, name.c_str(), name.size() + 1);
    Write_all(handle, bytes.data(), bytes.size());
  }
}

void Init_applet_tags() {
  g_AppletTagData.Reset();
  g_AppletHeaderTags = AppletHeaderTags();
  g_AppletInlineResources.Reset();
}
