// OVFile: a file-system path with the file, folder, lock-file and well-known-folder operations of the engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

// Names of the two component folders in the named-path table.
constexpr const char* PATH_NAME_COMPONENTS_SYSTEM = "Components-System";
constexpr const char* PATH_NAME_COMPONENTS_USER = "Components-User";

// The per-user data folder under $HOME.
constexpr const char* kUserDataFolder = ".orvantium";
// The file whose first line is the install folder.
constexpr const char* kInstallPathFile = "/etc/orvantium_3d_player";
// Tests may name another install-path file in this environment variable.
constexpr const char* kInstallPathFileVariable = "ORV_INSTALL_PATH_FILE";
// The components folder under the install and per-user folders.
constexpr const char* kComponentsFolder = "components";
// The temporary folder when $TMPDIR is unset or unusable.
constexpr const char* kFallbackTempPath = "/var/tmp/";
// The probe file that IsWritableDir creates and deletes.
constexpr const char* kWritableProbeName = "/.orvandummyfile";
// Appended to a path to name its lock file.
constexpr const char* kLockSuffix = ".lock";

// A held lock: the open lock file and its path.
struct OVFileInternalLock {
  int32_t descriptor;  // the lock file's descriptor, holding the flock
  std::string path;    // the lock file's path
};

class OVFile;

// Called for each entry of a walked folder; returns true to go on.
using OVWalkCallback = bool (*)(OVFile& entry, void* data, bool isDirectory);

class OVFile {
 public:
  // The kind of lock asked of LockFile; it is not used and callers pass 0.
  using LockType = int;

  OVFile() = default;
  OVFile(const std::string& path) : path_(path) {}  // NOLINT: a path converts to a file
  OVFile(const char* path) : path_(path ? path : "") {}  // NOLINT: a null path is the empty path

  // Replace the path (the flag is not used).
  void Init(const std::string& path, bool unused = false);
  void Init(const OVFile& other, bool unused = false);

  // Whether something exists at the path; *isDirectory (when given) says whether it is a folder.
  bool Exists(bool* isDirectory = nullptr) const;
  // The file's size in bytes, 0 when it cannot be examined.
  int64_t Size() const;
  // Whether the path ends in '/'.
  bool LooksLikeDirectory() const;
  // The last path component, without a trailing '/'.
  std::string Name() const;
  // Exact equality of the two path strings.
  bool operator==(const OVFile& other) const { return path_ == other.path_; }
  // The path as a string to store, and back.
  std::string Swizzle() const { return path_; }
  static OVFile Unswizzle(const char* stored) { return OVFile(stored); }

  // fopen of the path; null for an empty path or on failure.
  FILE* Open(const char* mode) const;
  // Opens a stream on the path for input, or for output (truncating); true when it opened.
  bool Open(std::ifstream& stream) const;
  bool Open(std::ofstream& stream) const;

  // Cuts the last component (and a trailing '/'); a path without '/' stays.
  void ParentDirectory();
  // Appends a file name, first going to the parent when the path names a file.
  void AppendFile(const std::string& name);
  // Appends a folder name as AppendFile does, ending the path in '/'.
  void AppendDirectory(const std::string& name);
  // Extends the last component with text (before a trailing '/').
  void AppendName(const std::string& text);

  // Deletes a file; true when nothing is left at the path, false for a folder.
  bool DeleteFile() const;
  // Removes an empty folder; true when nothing is left at the path, false for a file.
  bool RemoveDirectory() const;
  // Makes the folder; true when a folder is there afterwards.
  bool CreateDirectory() const;
  // Makes the folder and any missing parents.
  bool CreateDirectoryTree() const;
  // Sets or clears the read (0444) or execute (0111) bits; false when nothing exists at the path.
  bool SetGlobalReadable(bool on) const;
  bool SetGlobalExecutable(bool on) const;
  // Copies this file to destination; false when destination exists and overwrite is not set.
  bool CopyFile(const OVFile& destination, bool overwrite) const;
  // Appends this file's bytes to destination; false when both name the same file.
  bool CatFile(const OVFile& destination) const;
  // Calls callback for each entry of the folder ("." and ".." left out), then walks the sub-folders
  // when recurse is set, each folder once: a link back to a folder already walked is listed but not
  // entered again. False when the path is not a folder that can be listed.
  bool WalkDirectory(OVWalkCallback callback, void* data, bool recurse) const;
  // Creates a new empty file named prefix, 8 hexadecimal digits and extension in this folder (or in
  // the temporary folder) and sets the path to it.
  bool GetUniqueFile(const char* prefix, const char* extension, bool inTemp);

  // Takes an exclusive flock on the path with ".lock" appended, retrying for up to timeoutMs
  // milliseconds; a time-out of 0 makes one attempt. Returns the lock or null.
  OVFileInternalLock* LockFile(unsigned long timeoutMs, LockType kind) const;
  // Releases a lock made by LockFile. The lock file stays, so that every process locks the same file.
  static void UnlockFile(void* lock);

  // Well-known folders; each sets the path. $HOME/.orvantium/, made when missing; false without $HOME.
  bool GetAppPrefsPath();
  bool GetUserDataPath();
  // The install folder: the first line of /etc/orvantium_3d_player (or of the file named by
  // $ORV_INSTALL_PATH_FILE, for tests), ending in '/'; empty when there is none.
  void GetAppInstallPath();
  void GetSystemDataPath();
  // $TMPDIR when it is a writable folder, else "/var/tmp/".
  void GetTempPath();

  // Named paths: the first registration of a name wins.
  static void SetNamedPath(const OVFile& path, const std::string& name);
  static void SetNamedPathNone(const std::string& name);
  static bool GetNamedPath(OVFile& out, const std::string& name);
  // The player's component folders: install path + "components/" and $HOME/.orvantium/components/.
  static void SetNamedPathComponentsPlayer();
  // The studio's component folders: "components/" and none.
  static void SetNamedPathComponentsStudio();

 private:
  std::string path_;  // the path, '/' separated; a trailing '/' names a folder
};

// Opens the file for reading when it is a regular file: a descriptor that reads as usual, or -1. Opening never
// waits, not even for a FIFO that no one writes; anything else at the path (a FIFO, a device, a folder) is
// refused with a word on standard error naming the file as what ("sound", "image"...).
int Open_regular_file(const OVFile& file, const char* what);
// Open_regular_file's descriptor as a binary stream, or null.
FILE* Open_regular_stream(const OVFile& file, const char* what);

// Whether a name is relative and stays inside its folder: not empty, no leading '/', no ".." component.
bool Is_inside_name(const std::string& name);

// Whether a file can be created in folder (a probe file is made and deleted).
bool IsWritableDir(const char* folder);

// An entry of the named-path table.
struct NamePathInfo {
  bool set;     // the name has a path
  OVFile path;  // the path, empty when not set
};

// Empties the named-path table, as at the start of a process.
void Init_named_paths();
