// Advisory lock files: an exclusive flock on the path with ".lock" appended.
//
// The lock file is never deleted: a process that deleted it on unlock could let a waiting process lock
// the deleted file while a third one locks a new file at the same path, both holding "the" lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "foundation/clock.h"
#include "foundation/file.h"

namespace {

// The longest wait between two attempts, in milliseconds.
constexpr int64_t kRetryMs = 5;

// Opens the lock file, creating it when missing; an existing lock file that may only be read still
// serves, since flock needs no write access. -1 when neither works.
int Open_lock_file(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0 && (errno == EACCES || errno == EROFS)) descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return descriptor;
}

void Sleep_ms(int64_t ms) {
  timespec pause{time_t(ms / 1000), long(ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

OVFileInternalLock* OVFile::LockFile(unsigned long timeoutMs, LockType) const {
  const int64_t start = GetMilliSeconds();
  std::string lockPath = path_ + kLockSuffix;
  int descriptor = Open_lock_file(lockPath);
  if (descriptor < 0) return nullptr;
  for (;;) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return new OVFileInternalLock{descriptor, lockPath};
    int64_t left = int64_t(timeoutMs) - (GetMilliSeconds() - start);
    if (left <= 0) break;
    Sleep_ms(std::min(left, kRetryMs));
  }
  close(descriptor);
  return nullptr;
}

void OVFile::UnlockFile(void* lock) {
  auto* held = static_cast<OVFileInternalLock*>(lock);
  if (!held) return;
  flock(held->descriptor, LOCK_UN);
  close(held->descriptor);
  delete held;
}
