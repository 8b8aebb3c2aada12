// Lock files: one holder at a time across processes and within one, time-outs, and the kept lock file.
#include <gtest/gtest.h>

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

TEST(LockFile, ZeroTimeOutFailsAtOnceWhileAnotherProcessHoldsTheLock) {
  TempDir dir;
  LockHolder holder(dir / "f.lock", 5000);
  ASSERT_TRUE(holder.held());
  int64_t start = GetMilliSeconds();
  EXPECT_EQ(OVFile(dir / "f").LockFile(0, 0), nullptr);
  EXPECT_LT(GetMilliSeconds() - start, 1000);
}

TEST(LockFile, TimeOutBoundsTheWait) {
  TempDir dir;
  LockHolder holder(dir / "f.lock", 5000);
  ASSERT_TRUE(holder.held());
  int64_t start = GetMilliSeconds();
  EXPECT_EQ(OVFile(dir / "f").LockFile(250, 0), nullptr);
  int64_t elapsed = GetMilliSeconds() - start;
  EXPECT_GE(elapsed, 250);
  EXPECT_LT(elapsed, 2000);
}

TEST(LockFile, WaitsForAHolderThatLetsGo) {
  TempDir dir;
  LockHolder holder(dir / "f.lock", 150);
  ASSERT_TRUE(holder.held());
  int64_t start = GetMilliSeconds();
  OVFileInternalLock* lock = OVFile(dir / "f").LockFile(5000, 0);
  ASSERT_NE(lock, nullptr);
  EXPECT_LT(GetMilliSeconds() - start, 2000) << "retries come every few milliseconds";
  OVFile::UnlockFile(lock);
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
