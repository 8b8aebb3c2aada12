// The contents of one settings file: reading under the lock, the text format, and the replacing write.
#include "foundation/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/console.h"
#include "foundation/string_functions.h"

namespace {

// Takes the lock for a read. True when the read may go on: with the lock, or without one when the lock
// file cannot be made at all (a folder the user cannot write); false when another process holds it.
bool Lock_for_reading(const OVFile& file, OVFileInternalLock** lock) {
  *lock = file.LockFile(0, 0);
  return *lock || !OVFile(file.Swizzle() + kLockSuffix).Exists();
}

// A settings line as key and value: trimmed, split at the first '=', unescaped, the key upper-cased.
// False for empty lines, comments, lines without '=' and invalid keys.
bool Parse_line(std::string line, std::string* key, std::string* value) {
  TrimWhitespace(&line, true, true);
  if (line.empty() || line[0] == '#') return false;
  if (!OVRegistryImpl::SplitLine(line, key, value)) return false;
  *key = ToUpper(OVRegistryImpl::UnescapeData(TrimWhitespace(*key, true, true)));
  *value = OVRegistryImpl::UnescapeData(TrimWhitespace(*value, true, true));
  return OVRegistryImpl::ValidateKey(*key);
}

// Calls take(key, value) for each valid line of f until it returns false.
template <typename Take>
void Read_lines(FILE* f, Take take) {
  std::string line, key, value;
  for (bool more = true; more;) {
    more = FReadLine(line, f);
    if (Parse_line(line, &key, &value) && !take(key, value)) return;
  }
}

// The folder of a file's path, ending in '/'.
OVFile Folder_of(const OVFile& file) {
  std::string path = file.Swizzle();
  size_t slash = path.rfind('/');
  return OVFile(slash == std::string::npos ? "./" : path.substr(0, slash + 1));
}

// Whether a new file can be made beside file and renamed over it, and file itself may be written.
bool Can_write(const OVFile& file) {
  if (access(Folder_of(file).Swizzle().c_str(), W_OK | X_OK) != 0) return false;
  return !file.Exists() || access(file.Swizzle().c_str(), W_OK) == 0;
}

// Writes the entries to f, gives it the old file's mode (when there was one), makes it durable and
// closes it. False when any step failed.
bool Write_entries(FILE* f, const std::map<std::string, std::string>& map, const OVFile& old) {
  bool written = true;
  for (const auto& [key, value] : map) {
    std::string line = OVRegistryImpl::EscapeData(key) + "=" + OVRegistryImpl::EscapeData(value) + "\n";
    written = written && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  }
  struct stat info;
  if (stat(old.Swizzle().c_str(), &info) == 0) fchmod(fileno(f), info.st_mode & 07777);
  written = written && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  return std::fclose(f) == 0 && written;
}

bool Parse_bool(std::string value, bool def) {
  static const char* const kFalse[] = {"FALSE", "NO", "OFF", "N", "F", "0"};
  static const char* const kTrue[] = {"TRUE", "YES", "ON", "Y", "T", "1"};
  ToUpper(&value);
  for (const char* word : kFalse)
    if (value == word) return false;
  for (const char* word : kTrue)
    if (value == word) return true;
  return def;
}

}  // namespace

OVRegistryImpl* OVRegistryImpl::New(const OVFile& file) { return new OVRegistryImpl(file); }

void OVRegistryImpl::Delete(OVRegistryImpl* impl) {
  if (--impl->references_ <= 0) delete impl;
}

OVRegistryImpl* OVRegistryImpl::AddRef() {
  ++references_;
  return this;
}

void OVRegistryImpl::DeleteRef() { Delete(this); }

OVRegistryImpl::~OVRegistryImpl() {
  Close();
  Keep_lock(nullptr);
}

void OVRegistryImpl::Keep_lock(OVFileInternalLock* lock) {
  OVFile::UnlockFile(lock_);
  lock_ = lock;
}

bool OVRegistryImpl::Open(bool writable) {
  if (open_) Close();
  writable_ = false;  // contents that fail to open take no changes
  OVFileInternalLock* lock = nullptr;
  bool may_read = writable ? (lock = file_.LockFile(0, 0)) != nullptr : Lock_for_reading(file_, &lock);
  if (!may_read) return false;
  bool isDirectory = false;
  bool existed = file_.Exists(&isDirectory);
  FILE* f = existed && !isDirectory ? file_.Open("rb") : nullptr;
  if (existed && !f) {
    OVFile::UnlockFile(lock);
    return false;
  }
  writable_ = writable && Can_write(file_);
  map_.clear();
  if (f) {
    if (writable_) {
      Keep_lock(lock);
      lock = nullptr;
    }
    Read_lines(f, [this](const std::string& key, const std::string& value) {
      map_.emplace(key, value);
      return true;
    });
    std::fclose(f);
  }
  open_ = true;
  OVFile::UnlockFile(lock);
  return true;
}

bool OVRegistryImpl::Close() {
  if (!open_) return true;
  open_ = false;
  bool written = true;
  if (writable_) {
    written = Write_file();
    if (!written) OVErrPrintf("Could not write the settings file %s\n", file_.Swizzle().c_str());
    Keep_lock(nullptr);
  }
  map_.clear();
  return written;
}

bool OVRegistryImpl::Write_file() const {
  OVFile temp = Folder_of(file_);
  if (!temp.GetUniqueFile((file_.Name() + ".").c_str(), "tmp", false)) return false;
  FILE* f = temp.Open("wb");
  bool written = f && Write_entries(f, map_, file_) &&
                 std::rename(temp.Swizzle().c_str(), file_.Swizzle().c_str()) == 0;
  if (!written) temp.DeleteFile();
  return written;
}

bool OVRegistryImpl::Exists(std::string key) const { return map_.count(ToUpper(key)) != 0; }

std::string OVRegistryImpl::GetString(std::string key) const {
  auto found = map_.find(ToUpper(key));
  return found == map_.end() ? std::string() : found->second;
}

bool OVRegistryImpl::GetBool(std::string key, bool def) const {
  auto found = map_.find(ToUpper(key));
  return found == map_.end() ? def : Parse_bool(found->second, def);
}

bool OVRegistryImpl::SetString(std::string key, std::string value) {
  if (!writable_) return false;
  ToUpper(&key);
  if (!ValidateKey(key)) return false;
  map_[key] = std::move(value);
  return true;
}

bool OVRegistryImpl::SetBool(std::string key, bool value) {
  return SetString(std::move(key), value ? "TRUE" : "FALSE");
}

void OVRegistryImpl::Remove(std::string key) { map_.erase(ToUpper(key)); }

std::string OVRegistryImpl::FastGetString(const OVFile& file, const std::string& key) {
  OVFileInternalLock* lock = nullptr;
  if (!Lock_for_reading(file, &lock)) return "";
  std::string found;
  bool isDirectory = false;
  FILE* f = file.Exists(&isDirectory) && !isDirectory ? file.Open("rb") : nullptr;
  if (f) {
    const std::string wanted = ToUpper(key);
    Read_lines(f, [&](const std::string& line_key, const std::string& value) {
      if (line_key != wanted) return true;
      found = value;
      return false;
    });
    std::fclose(f);
  }
  OVFile::UnlockFile(lock);
  return found;
}

std::string OVRegistryImpl::EscapeData(const std::string& text) { return Percent_escape(text, false); }

std::string OVRegistryImpl::UnescapeData(const std::string& text) { return Percent_unescape(text, false); }

bool OVRegistryImpl::SplitLine(const std::string& line, std::string* key, std::string* value) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  *key = line.substr(0, equals);
  *value = line.substr(equals + 1);
  return true;
}

bool OVRegistryImpl::ValidateKey(const std::string& key) {
  if (key.empty() || key.front() == '/' || key.back() == '/') return false;
  if (key.find("//") != std::string::npos) return false;
  return key.find_first_not_of(VALID_KEY_CHARACTERS) == std::string::npos;
}

bool OVRegistryImpl::CharIsSafe(char c) { return Is_percent_safe(c); }
