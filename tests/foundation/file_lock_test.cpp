// Lock files: one holder at a time across processes and within one, time-outs, and the kept lock file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/clock.h"
#include "foundation/file.h"
#include "lock_holder.h"
#include "ov_test.h"

namespace {

using ovtest::LockHolder;
using ovtest::TempDir;

TEST(LockFile, TakesAndReleasesTheLock) {
  TempDir dir;
  OVFile file(dir / "settings.dat");
  OVFileInternalLock* lock = file.LockFile(0, 0);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->path, dir / "settings.dat.lock");
  EXPECT_TRUE(OVFile(dir / "settings.dat.lock").Exists());
  EXPECT_FALSE(OVFile(dir / "settings.dat").Exists()) << "only the lock file is made";

  EXPECT_EQ(file.LockFile(0, 0), nullptr) << "a second lock fails within the same process";
  OVFile::UnlockFile(lock);
  EXPECT_TRUE(OVFile(dir / "settings.dat.lock").Exists()) << "the lock file stays for the next locker";

  OVFileInternalLock* again = file.LockFile(0, 0);
  ASSERT_NE(again, nullptr);
  OVFile::UnlockFile(again);
  OVFile::UnlockFile(nullptr);
}

// Far above any retry interval, far below the ten seconds a waiter must never sleep between attempts;
// only a waiter that sleeps that long or never gives up passes it.
constexpr int64_t kGenerousMs = 8000;

TEST(LockFile, TimeOutsEndTheWaitWithoutTheLock) {
  TempDir dir;
  LockHolder holder(dir / "f.lock", 60000);
  ASSERT_TRUE(holder.held());
  for (unsigned long timeout : {0ul, 250ul}) {
    int64_t start = GetMilliSeconds();
    EXPECT_EQ(OVFile(dir / "f").LockFile(timeout, 0), nullptr) << timeout;
    int64_t elapsed = GetMilliSeconds() - start;
    EXPECT_GE(elapsed, int64_t(timeout)) << "the wait lasts its whole time-out";
    EXPECT_LT(elapsed, kGenerousMs) << timeout;
  }
}

TEST(LockFile, AWaiterGetsTheLockOnlyAfterTheHolderLetsGo) {
  TempDir dir;
  LockHolder holder(dir / "f.lock", 60000);
  ASSERT_TRUE(holder.held());
  std::atomic<bool> released{false};
  bool released_first = false;
  std::thread waiter([&] {
    OVFileInternalLock* lock = OVFile(dir / "f").LockFile(60000, 0);
    released_first = lock && released;
    OVFile::UnlockFile(lock);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets the waiter fail a few attempts first
  released = true;
  int64_t start = GetMilliSeconds();
  holder.Release();
  waiter.join();
  EXPECT_TRUE(released_first);
  EXPECT_LT(GetMilliSeconds() - start, kGenerousMs) << "retries keep coming while the waiter waits";
}

TEST(LockFile, OtherProcessesSeeTheLockUntilItIsReleased) {
  TempDir dir;
  OVFile file(dir / "f");
  OVFileInternalLock* lock = file.LockFile(0, 0);
  ASSERT_NE(lock, nullptr);
  {
    LockHolder blocked(dir / "f.lock", 0);
    EXPECT_FALSE(blocked.held());
  }
  OVFile::UnlockFile(lock);
  LockHolder after(dir / "f.lock", 5000);
  EXPECT_TRUE(after.held()) << "the other process locks the same, kept lock file";
  EXPECT_EQ(file.LockFile(0, 0), nullptr);
}

TEST(LockFile, MissingFolderGivesNoLock) {
  TempDir dir;
  EXPECT_EQ(OVFile(dir / "none/f").LockFile(100, 0), nullptr);
}

}  // namespace
