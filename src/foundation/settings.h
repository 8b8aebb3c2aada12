// Settings files ("OVRegistry.dat"): key = value lines with percent escapes, guarded by lock files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/file.h"

// The name of a settings file in the per-user and install folders.
constexpr const char* kSettingsFileName = "OVRegistry.dat";

// The characters a key may hold once upper-cased.
constexpr const char* VALID_KEY_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_ /";

// The contents of one settings file, shared by reference count between handles.
//
// A reader holds the file's lock while it reads. A writer of an existing file holds it from Open to
// Close. Close writes a new file beside the old one and renames it over it, so a failed or interrupted
// write leaves the old settings in place.
class OVRegistryImpl {
 public:
  // New contents on file, closed, with reference count 1.
  static OVRegistryImpl* New(const OVFile& file);
  // Drops one reference; destroys the contents when none is left.
  static void Delete(OVRegistryImpl* impl);
  // Adds a reference; returns this.
  OVRegistryImpl* AddRef();
  // Drops one reference, as Delete(this).
  void DeleteRef();
  virtual ~OVRegistryImpl();

  // Reads the file (closing first when open). False when another process holds the lock, a folder is
  // in the file's place, or the file cannot be read. Writable when asked and the file can be written.
  bool Open(bool writable);
  // Ends the open state; writable contents are written out first. False when that write failed (it is
  // also reported on standard error).
  bool Close();
  bool IsWritable() const { return writable_; }

  // Whether the (upper-cased) key has a value.
  bool Exists(std::string key) const;
  // The key's value, or the empty text.
  std::string GetString(std::string key) const;
  // The key's value read as a boolean, or def.
  bool GetBool(std::string key, bool def) const;
  // Stores a value under the upper-cased key; false when not writable or the key is invalid.
  bool SetString(std::string key, std::string value);
  // SetString with "TRUE" or "FALSE".
  bool SetBool(std::string key, bool value);
  // Removes the upper-cased key, if present.
  void Remove(std::string key);

  // Reads one key straight from a file; the empty text when it is not there or the file is locked.
  static std::string FastGetString(const OVFile& file, const std::string& key);

  // Every byte outside A-Z, a-z, 0-9 and ".-_*" written as %XX.
  static std::string EscapeData(const std::string& text);
  // %XX turned into its byte; a '%' with fewer than two characters after it ends the text.
  static std::string UnescapeData(const std::string& text);
  // Splits line at its first '='; false when it has none.
  static bool SplitLine(const std::string& line, std::string* key, std::string* value);
  // Whether an upper-cased key is non-empty, of VALID_KEY_CHARACTERS, without a '/' at either end or
  // two in a row.
  static bool ValidateKey(const std::string& key);
  // Whether c is written unescaped.
  static bool CharIsSafe(char c);

 private:
  explicit OVRegistryImpl(const OVFile& file) : file_(file) {}
  void Keep_lock(OVFileInternalLock* lock);
  bool Write_file() const;

  bool open_ = false;                       // read and not yet closed
  bool writable_ = false;                   // opened for writing and the file can be written
  OVFile file_;                             // the settings file
  OVFileInternalLock* lock_ = nullptr;      // the lock kept while open for writing
  std::map<std::string, std::string> map_;  // upper-case key to value, in byte order of the keys
  int32_t references_ = 1;                  // handles sharing these contents
};

// A handle on one settings file.
class OVRegistry {
 public:
  explicit OVRegistry(const OVFile& file) : impl_(OVRegistryImpl::New(file)) {}
  OVRegistry(const OVRegistry& other) : impl_(other.impl_->AddRef()) {}
  OVRegistry& operator=(const OVRegistry&) = delete;
  virtual ~OVRegistry() { OVRegistryImpl::Delete(impl_); }

  bool Open(bool writable) { return impl_->Open(writable); }
  bool Close() { return impl_->Close(); }
  bool IsWritable() const { return impl_->IsWritable(); }
  bool Exists(std::string key) const { return impl_->Exists(std::move(key)); }
  std::string GetString(std::string key) const { return impl_->GetString(std::move(key)); }
  bool GetBool(std::string key, bool def) const { return impl_->GetBool(std::move(key), def); }
  bool SetString(std::string key, std::string value) { return impl_->SetString(std::move(key), std::move(value)); }
  bool SetBool(std::string key, bool value) { return impl_->SetBool(std::move(key), value); }
  void Remove(std::string key) { impl_->Remove(std::move(key)); }
  static std::string FastGetString(const OVFile& file, const std::string& key) {
    return OVRegistryImpl::FastGetString(file, key);
  }

 private:
  OVRegistryImpl* impl_;  // the shared contents
};

// Several settings files; the first file holding a key wins.
class OVRegistryList {
 public:
  using Iterator = std::vector<OVRegistry*>::const_iterator;

  OVRegistryList() = default;
  OVRegistryList(const OVRegistryList&) = delete;
  OVRegistryList& operator=(const OVRegistryList&) = delete;
  virtual ~OVRegistryList();

  // Opens file read-only and appends it; false (and nothing added) when it cannot be opened.
  bool AddRegistryFile(const OVFile& file);
  // The first registry holding key, or End().
  Iterator Find(std::string key) const;
  Iterator End() const { return registries_.end(); }
  bool Exists(std::string key) const;
  std::string GetString(std::string key) const;
  bool GetBool(std::string key, bool def) const;

  // The per-user file, then the install file; a folder that is not known (no $HOME, no install path)
  // adds no file. The caller owns the list.
  static OVRegistryList* GetStandardRegistry();
  // One key from the standard list.
  static bool QuickGetBool(const std::string& key, bool def);
  static std::string QuickGetString(const std::string& key);

 private:
  std::vector<OVRegistry*> registries_;  // owned, in search order
};
