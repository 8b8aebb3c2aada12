// OVFile's path queries, path changes and streams.
#include "foundation/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/console.h"

// Answers questions about a path held as plain text, edits that text, and opens streams on it.
// Existence and size come from a fresh stat on each call, so answers can change between calls. A
// trailing '/' marks a folder, and the editing methods rely on it: AppendFile builds on
// ParentDirectory, and AppendDirectory on AppendFile.
void OVFile::Init(const std::string& path, bool) { path_ = path; }

void OVFile::Init(const OVFile& other, bool) { path_ = other.path_; }

// stat follows symbolic links, so a dangling link counts as missing. *isDirectory is left
// untouched when the result is false, so callers initialise it first.
bool OVFile::Exists(bool* isDirectory) const {
  struct stat info;
  if (stat(path_.c_str(), &info) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

int64_t OVFile::Size() const {
  struct stat info;
  if (stat(path_.c_str(), &info) != 0) return 0;
  return int64_t(info.st_size);
}

bool OVFile::LooksLikeDirectory() const { return !path_.empty() && path_.back() == '/'; }

std::string OVFile::Name() const {
  std::string name = path_;
  if (!name.empty() && name.back() == '/') name.pop_back();
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

FILE* OVFile::Open(const char* mode) const {
  if (path_.empty()) return nullptr;
  return std::fopen(path_.c_str(), mode);
}

bool OVFile::Open(std::ifstream& stream) const {
  stream.open(path_, std::ios::in | std::ios::binary);
  return stream.is_open();
}

bool OVFile::Open(std::ofstream& stream) const {
  stream.open(path_, std::ios::out | std::ios::binary | std::ios::trunc);
  return stream.is_open();
}

int Open_regular_file(const OVFile& file, const char* what) {
  // O_NONBLOCK keeps a FIFO from holding the open; it is cleared once the file is known to be regular.
  const std::string path = file.Swizzle();
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status = {};
  // fstat asks about the opened descriptor, so the answer cannot concern another file put at the
  // path meanwhile.
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (regular && fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) == 0) return descriptor;
  if (!regular) OVErrPrintf("%s: %s is not a regular file\n", what, path.c_str());
  close(descriptor);
  return -1;
}

FILE* Open_regular_stream(const OVFile& file, const char* what) {
  const int descriptor = Open_regular_file(file, what);
  FILE* stream = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
  // fdopen takes over the descriptor only on success; after a failure it must be closed here.
  if (!stream && descriptor >= 0) close(descriptor);
  return stream;
}

void OVFile::ParentDirectory() {
  if (path_.empty()) return;
  if (path_.back() == '/') path_.pop_back();
  size_t slash = path_.rfind('/');
  if (slash != std::string::npos) path_.erase(slash);
}

void OVFile::AppendFile(const std::string& name) {
  bool isDirectory = false;
  // Without a trailing '/' the disk decides: appending "c" to "/a/b" gives "/a/b/c" when b is an
  // existing folder, else "/a/c".
  if (!LooksLikeDirectory() && !(Exists(&isDirectory) && isDirectory)) ParentDirectory();
  if (!path_.empty() && path_.back() != '/') path_ += '/';
  path_ += name;
}

void OVFile::AppendDirectory(const std::string& name) {
  AppendFile(name);
  // The ending '/' lets a later AppendFile go inside even before the folder exists.
  if (path_.empty() || path_.back() != '/') path_ += '/';
}

void OVFile::AppendName(const std::string& text) {
  if (LooksLikeDirectory())
    path_.insert(path_.size() - 1, text);
  else
    path_ += text;
}

bool Is_inside_name(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Whole components are compared, so "a..b" passes while "a/../b" fails at its second
    // component.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}
