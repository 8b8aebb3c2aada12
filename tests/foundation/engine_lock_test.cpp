// The engine lock: ready when the code is loaded, not taken twice, and released by its scoped guard on every
// way out.
#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <stdexcept>

#include "foundation/engine_lock.h"
#include "foundation/stack_mutex.h"

namespace {

// Whether another thread could take the lock now.
bool Free_for_another_thread(OVMutex& mutex) {
  return std::async(std::launch::async, [&mutex] {
           if (!mutex.TryLock()) return false;
           mutex.Unlock();
           return true;
         }).get();
}

TEST(EngineLock, IsReadyWhenTheCodeIsLoaded) {
  ASSERT_TRUE(g_Lock.TryLock());
  EXPECT_FALSE(Free_for_another_thread(g_Lock));
  g_Lock.Unlock();
  EXPECT_TRUE(Free_for_another_thread(g_Lock));
}

TEST(EngineLock, IsNotTakenAgainByTheThreadThatHoldsIt) {
  OVMutex mutex;
  mutex.Init();
  mutex.Lock();
  EXPECT_FALSE(mutex.TryLock());
  mutex.Unlock();
}

TEST(StackMutex, LocksForItsScopeWhenAskedTo) {
  OVMutex mutex;
  mutex.Init();
  {
    OVStackMutex guard(mutex, true);
    EXPECT_FALSE(Free_for_another_thread(mutex));
  }
  EXPECT_TRUE(Free_for_another_thread(mutex));
}

TEST(StackMutex, LeavesTheMutexAloneWhenNotAskedTo) {
  OVMutex mutex;
  mutex.Init();
  mutex.Lock();
  { OVStackMutex guard(mutex, false); }
  EXPECT_FALSE(Free_for_another_thread(mutex)) << "the guard did not unlock what it did not lock";
  mutex.Unlock();
}

TEST(StackMutex, ReleasesTheMutexWhenTheScopeIsLeftByAnException) {
  OVMutex mutex;
  mutex.Init();
  EXPECT_THROW(
      {
        OVStackMutex guard(mutex, true);
        throw std::runtime_error("stop");
      },
      std::runtime_error);
  EXPECT_TRUE(Free_for_another_thread(mutex));
}

// A stop of the host ends the engine thread with pthread_exit wherever it is; a frame being drawn then must
// not leave the lock taken.
TEST(StackMutex, ReleasesTheMutexWhenTheThreadEndsInsideTheScope) {
  OVMutex mutex;
  mutex.Init();
  pthread_t thread;
  auto body = [](void* guarded) -> void* {
    OVStackMutex guard(*static_cast<OVMutex*>(guarded), true);
    pthread_exit(nullptr);
  };
  ASSERT_EQ(pthread_create(&thread, nullptr, body, &mutex), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  EXPECT_TRUE(Free_for_another_thread(mutex));
}

}  // namespace
