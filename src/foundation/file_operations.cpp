// OVFile's operations on files and folders: delete, make, permissions, copy, append, walk, unique names.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "foundation/dir_walk.h"
#include "foundation/file.h"
#include "foundation/string_functions.h"

namespace {

constexpr size_t kCopyChunk = 32768;

// Creates path exclusively (mode 0666 less the mask); the descriptor, or -1 with errno set.
int Create_exclusive(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// Copies every byte of from to to; false on a read or write error.
bool Copy_bytes(FILE* from, FILE* to) {
  std::vector<char> chunk(kCopyChunk);
  for (;;) {
    size_t got = std::fread(chunk.data(), 1, chunk.size(), from);
    if (got > 0 && std::fwrite(chunk.data(), 1, got, to) != got) return false;
    if (got < chunk.size()) return !std::ferror(from);
  }
}

// Opens source for reading and destination in mode; when either fails, nothing stays open.
bool Open_pair(const OVFile& source, const OVFile& destination, const char* mode, FILE** from, FILE** to) {
  *from = source.Open("rb");
  if (!*from) return false;
  *to = destination.Open(mode);
  if (*to) return true;
  std::fclose(*from);
  return false;
}

// Copies from into to and closes both; false when a read, write or close failed.
bool Copy_and_close(FILE* from, FILE* to) {
  bool copied = Copy_bytes(from, to);
  std::fclose(from);
  return std::fclose(to) == 0 && copied;
}

// Whether two paths name the same file (so copying one onto the other would empty it).
bool Same_file(const OVFile& a, const OVFile& b) {
  struct stat first, second;
  return stat(a.Swizzle().c_str(), &first) == 0 && stat(b.Swizzle().c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool Set_mode_bits(const std::string& path, mode_t bits, bool on) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  mode = on ? (mode | bits) : (mode & ~bits);
  return chmod(path.c_str(), mode) == 0;
}

// A start for the unique-name counter that other processes cannot predict.
uint32_t Unpredictable_counter() {
  uint32_t counter = 0;
  if (getrandom(&counter, sizeof counter, 0) != sizeof counter) counter = uint32_t(time(nullptr) ^ getpid());
  return counter;
}

// The extension trimmed, with a '.' in front unless it is empty.
std::string Dotted_extension(const char* extension) {
  std::string dotted = TrimWhitespace(std::string(extension ? extension : ""), true, true);
  if (!dotted.empty() && dotted[0] != '.') dotted = "." + dotted;
  return dotted;
}

bool Is_dot_entry(const OVFile& entry) {
  std::string name = entry.Name();
  return name == "." || name == "..";
}

// A folder's device and inode: a link back to a folder already entered names the same pair.
using Folder_identity = std::pair<dev_t, ino_t>;

// Marks the folder as entered; false when it was entered before or cannot be examined.
bool Enter_once(const OVFile& folder, std::set<Folder_identity>* entered) {
  struct stat info;
  if (stat(folder.Swizzle().c_str(), &info) != 0) return false;
  return entered->insert({info.st_dev, info.st_ino}).second;
}

// Lists the folder, calls back for each entry, then walks the sub-folders not entered yet.
bool Walk_folder(const OVFile& folder, OVWalkCallback callback, void* data, bool recurse,
                 std::set<Folder_identity>* entered) {
  if (!Enter_once(folder, entered)) return true;
  PlatformDirWalk walk(folder);
  if (!walk.IsOpen()) return false;
  std::vector<OVFile> listing;
  OVFile entry;
  for (bool more = walk.First(entry); more; more = walk.Next(entry))
    if (!Is_dot_entry(entry)) listing.push_back(entry);

  std::vector<OVFile> folders;
  bool isDirectory = false;
  for (OVFile& item : listing) {
    if (!item.Exists(&isDirectory)) continue;
    if (isDirectory && recurse) folders.push_back(item);
    if (!callback(item, data, isDirectory)) break;
  }
  for (const OVFile& sub : folders) Walk_folder(sub, callback, data, recurse, entered);
  return true;
}

}  // namespace

bool OVFile::DeleteFile() const {
  bool isDirectory = false;
  if (!Exists(&isDirectory)) return true;
  if (isDirectory) return false;
  return unlink(path_.c_str()) == 0;
}

bool OVFile::RemoveDirectory() const {
  bool isDirectory = false;
  if (!Exists(&isDirectory)) return true;
  if (!isDirectory) return false;
  return rmdir(path_.c_str()) == 0;
}

bool OVFile::CreateDirectory() const {
  bool isDirectory = false;
  if (Exists(&isDirectory)) return isDirectory;
  return mkdir(path_.c_str(), 0777) == 0;
}

bool OVFile::CreateDirectoryTree() const {
  bool isDirectory = false;
  if (Exists(&isDirectory)) return isDirectory;
  OVFile parent = *this;
  parent.ParentDirectory();
  if (parent == *this) return false;
  return parent.CreateDirectoryTree() && CreateDirectory();
}

bool OVFile::SetGlobalReadable(bool on) const { return Set_mode_bits(path_, 0444, on); }

bool OVFile::SetGlobalExecutable(bool on) const { return Set_mode_bits(path_, 0111, on); }

bool OVFile::CopyFile(const OVFile& destination, bool overwrite) const {
  if (!overwrite && destination.Exists()) return false;
  if (Same_file(*this, destination)) return false;
  FILE* from = nullptr;
  FILE* to = nullptr;
  if (!Open_pair(*this, destination, "wb", &from, &to)) return false;
  if (Copy_and_close(from, to)) return true;
  destination.DeleteFile();
  return false;
}

bool OVFile::CatFile(const OVFile& destination) const {
  if (Same_file(*this, destination)) return false;  // it would read its own output without end
  FILE* from = nullptr;
  FILE* to = nullptr;
  return Open_pair(*this, destination, "ab", &from, &to) && Copy_and_close(from, to);
}

bool OVFile::WalkDirectory(OVWalkCallback callback, void* data, bool recurse) const {
  bool isDirectory = false;
  if (!Exists(&isDirectory) || !isDirectory) return false;
  if (!callback) return true;
  std::set<Folder_identity> entered;
  return Walk_folder(*this, callback, data, recurse, &entered);
}

bool OVFile::GetUniqueFile(const char* prefix, const char* extension, bool inTemp) {
  if (inTemp) GetTempPath();
  bool isDirectory = false;
  if (!Exists(&isDirectory) || !isDirectory) return false;
  std::string dotted = Dotted_extension(extension);
  const uint32_t start = Unpredictable_counter();
  uint32_t counter = start;
  do {
    OVFile candidate = *this;
    candidate.AppendFile(string_printf("%s%08X%s", prefix ? prefix : "", counter, dotted.c_str()));
    int descriptor = Create_exclusive(candidate.path_);
    if (descriptor >= 0) {
      close(descriptor);
      path_ = candidate.path_;
      return true;
    }
    if (errno != EEXIST && errno != EISDIR) return false;
  } while (++counter != start);
  return false;
}

bool IsWritableDir(const char* folder) {
  std::string probe = std::string(folder) + kWritableProbeName;
  for (;;) {
    int descriptor = Create_exclusive(probe);
    if (descriptor >= 0) {
      close(descriptor);
      unlink(probe.c_str());
      return true;
    }
    if (errno != EEXIST && errno != EISDIR) return false;
    probe += '0';
  }
}
