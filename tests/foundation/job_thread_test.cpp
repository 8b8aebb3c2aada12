// Job_thread: jobs run one at a time, in order, on one thread kept between them; waiting and ending are safe at
// any point.
#include "foundation/job_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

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

}  // namespace
