// A host thread posts numbered wheel turns, at most 60 between two frame ends, while the engine thread
// reads them and ends frames: every turn is read once, in order.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "event_fixture.h"

namespace {

using eventtest::EventTest;

constexpr int32_t kEvents = 100000;
constexpr int32_t kMostPerFrame = 60;

// The engine's frame ends as the host thread sees them.
class FrameClock {
 public:
  void Tick() {
    std::lock_guard<std::mutex> hold(lock_);
    ++frames_;
    ticked_.notify_all();
  }
  int64_t Frames() {
    std::lock_guard<std::mutex> hold(lock_);
    return frames_;
  }
  void Wait_until(int64_t frames) {
    std::unique_lock<std::mutex> hold(lock_);
    ticked_.wait(hold, [&] { return frames_ >= frames; });
  }

 private:
  std::mutex lock_;
  std::condition_variable ticked_;
  int64_t frames_ = 0;
};

// Posts the turns 1 .. kEvents in batches of 1 to 60. After a batch, the host waits for three frame ends: the
// tick of a frame end that raced with the posting, the one that makes the batch readable and the one that
// drops it. Sets done after the last.
void Post_all(FrameClock& clock, std::atomic<bool>& done) {
  int32_t next = 1;
  for (int32_t batch = 1; next <= kEvents; batch = batch % kMostPerFrame + 1) {
    for (int32_t i = 0; i < batch && next <= kEvents; ++i, ++next) Post_wheel_event(next, next, 0);
    clock.Wait_until(clock.Frames() + 3);
  }
  done = true;
}

TEST_F(EventTest, EveryPostedEventIsReadOnceInOrder) {
  FrameClock clock;
  std::atomic<bool> done{false};
  std::thread host(Post_all, std::ref(clock), std::ref(done));
  int32_t expected = 1;
  bool in_order = true;
  while (!done) {
    bool shift, option, control;
    for (float delta; (delta = Get_wheel(&shift, &option, &control)) != 0.0f; ++expected)
      in_order = in_order && delta == float(expected);
    End_frame_events();
    clock.Tick();
  }
  host.join();
  EXPECT_TRUE(in_order) << "turn " << expected;
  EXPECT_EQ(expected, kEvents + 1);
}

}  // namespace
