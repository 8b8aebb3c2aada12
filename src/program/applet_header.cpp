// The header line of an applet file: magic word, header type, version, reserved field and header tags.
#include <cctype>
#include <climits>
#include <cstdlib>

#include "foundation/errors.h"
#include "foundation/string_functions.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"

const char* const g_ovvm_id = "Orvantium3D:";

namespace {

// Versions below this have no header tags; versions from it up to kFirstTaggedVersion are refused.
constexpr long kFirstRefusedVersion = 5;
constexpr long kFirstTaggedVersion = 10;

// A decimal number as atol reads it, clamped to the range of long.
long Read_number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

bool Is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void Skip_white(const std::string& text, size_t* at) {
  while (*at < text.size() && Is_blank(text[*at])) ++*at;
}

// A key or value: quoted text without escapes, or text up to white space (and, for a key, up to '=').
bool Read_item(const std::string& text, size_t* at, bool is_key, std::string* item) {
  if (*at < text.size() && text[*at] == '"') {
    size_t close = text.find('"', *at + 1);
    if (close == std::string::npos) return false;
    *item = text.substr(*at + 1, close - *at - 1);
    *at = close + 1;
    return true;
  }
  size_t start = *at;
  while (*at < text.size() && !Is_blank(text[*at]) && !(is_key && text[*at] == '=')) ++*at;
  *item = text.substr(start, *at - start);
  return true;
}

// name:version, the version 0 when it is missing.
Requirement Split_requirement(std::string value) {
  std::string name;
  Next_token(value, name, ":");
  return {name, Read_number(value)};
}

[[noreturn]] void Refuse_line() {
  OVError(kErrNotApplet, 0, __FILE__, __LINE__, nullptr);
  std::abort();  // OVError does not return for this type
}

// The RUN and REQ requirements of the header tags, REQ ones in order and RUN last.
std::vector<Requirement> Tag_requirements(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> tags;
  if (!ReadOVVMHeaderTags(line, tags)) Refuse_line();
  Requirement run;
  std::vector<Requirement> requirements;
  for (const auto& [key, value] : tags) {
    std::string upper = ToUpper(key);
    if (upper == "RUN") run = Split_requirement(value);
    if (upper == "REQ") requirements.push_back(Split_requirement(value));
  }
  requirements.push_back(run);
  return requirements;
}

}  // namespace

bool ReadOVVMHeaderTags(const std::string& header_line, std::vector<std::pair<std::string, std::string>>& tags) {
  tags.clear();
  std::string rest = header_line;
  std::string field;
  for (int i = 0; i < 4; ++i) {
    if (!Next_token(rest, field, " ")) return false;
    if (i == 0 && field != g_ovvm_id) return false;
  }
  size_t at = 0;
  for (Skip_white(rest, &at); at < rest.size(); Skip_white(rest, &at)) {
    std::string key;
    std::string value;
    if (!Read_item(rest, &at, true, &key)) return false;
    Skip_white(rest, &at);
    if (at < rest.size() && rest[at] == '=') {
      ++at;
      Skip_white(rest, &at);
      if (!Read_item(rest, &at, false, &value)) return false;
    }
    tags.emplace_back(key, value);
  }
  return true;
}

bool ReadOVVMPrereqs(bool& unsupported_type, const std::string& header_line, long* version_out, Requirement* run,
                     std::vector<Requirement>* requirements, unsigned* header_type) {
  unsupported_type = false;
  std::string rest = header_line;
  std::string magic;
  std::string type_field;
  std::string version_field;
  if (!Next_token(rest, magic, " ") || magic != g_ovvm_id) Refuse_line();
  if (!Next_token(rest, type_field, " ")) Refuse_line();
  long type = Read_number(type_field);
  if (type < 0 || type > long(kCurrentHeaderType)) {
    unsupported_type = true;
    return true;
  }
  if (!Next_token(rest, version_field, " ")) Refuse_line();
  long version = Read_number(version_field);
  if (version >= kFirstRefusedVersion && version < kFirstTaggedVersion) {
    OVError(kErrUnsupportedVersion, 0, __FILE__, __LINE__, nullptr);
  }
  std::vector<Requirement> found;
  if (version < kFirstRefusedVersion) {
    found.push_back({g_ovvm_def_comp_id, version});
    version = 0;
  } else {
    found = Tag_requirements(header_line);
  }
  if (version_out) *version_out = version;
  if (run) *run = found.back();
  if (requirements) *requirements = found;
  if (header_type) *header_type = unsigned(type);
  return true;
}
