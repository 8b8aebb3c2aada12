// Job_thread: jobs run one at a time, in order, on one thread kept between them; waiting and ending are safe at
// any point.
#include "foundation/job_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The threads of the process.
long Threads() {
  std::filesystem::directory_iterator tasks("/proc/self/task");
  return long(std::distance(tasks, std::filesystem::directory_iterator()));
}

TEST(JobThread, JobsRunInTurnOnOneThreadOtherThanTheCaller) {
  Job_thread worker;
  std::vector<int> order;  // written by the jobs only, read after Wait
  std::vector<std::thread::id> threads;
  for (int job = 0; job < 5; ++job) {
    ASSERT_TRUE(worker.Start([&order, &threads, job] {
      if (job == 0) std::this_thread::sleep_for(20ms);  // the next start must wait for it
      order.push_back(job);
      threads.push_back(std::this_thread::get_id());
    }));
  }
  worker.Wait();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (std::thread::id id : threads) {
    EXPECT_EQ(id, threads.front());
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(JobThread, WaitReturnsOnceTheJobHasEnded) {
  Job_thread worker;
  worker.Wait();  // nothing started
  std::atomic<bool> ended{false};
  ASSERT_TRUE(worker.Start([&ended] {
    std::this_thread::sleep_for(20ms);
    ended = true;
  }));
  worker.Wait();
  EXPECT_TRUE(ended);
  worker.Wait();
}

TEST(JobThread, EndingWaitsForTheRunningJob) {
  std::atomic<bool> ended{false};
  {
    Job_thread worker;
    ASSERT_TRUE(worker.Start([&ended] {
      std::this_thread::sleep_for(20ms);
      ended = true;
    }));
  }
  EXPECT_TRUE(ended);
  Job_thread unused;  // never made a thread
}

TEST(JobThread, EndingTheThreadsLeavesNoneRunningAndTheNextJobMakesItsOwn) {
  long before = Threads();
  Job_thread first;
  Job_thread second;
  std::atomic<int> ran{0};
  auto job = [&ran] { ++ran; };
  ASSERT_TRUE(first.Start(job));
  ASSERT_TRUE(second.Start(job));
  first.Wait();
  second.Wait();
  EXPECT_EQ(Threads(), before + 2);
  first.End();
  EXPECT_EQ(Threads(), before + 1);
  first.End();  // no thread
  End_job_threads();
  EXPECT_EQ(Threads(), before);
  ASSERT_TRUE(first.Start(job));
  first.Wait();
  EXPECT_EQ(Threads(), before + 1);
  EXPECT_EQ(ran, 3);
}

}  // namespace
