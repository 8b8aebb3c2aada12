// The message queue: order, copies and empty messages.
#include "foundation/message_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageQueue, FirstInFirstOut) {
  OVMessageQueue queue;
  EXPECT_EQ(queue.Size(), 0u);
  for (const char* message : {"A", "", "C"}) queue.Push(message);
  EXPECT_EQ(queue.Size(), 3u);
  std::string taken;
  while (queue.Size() > 0) {
    taken += "[" + queue.Front() + "]";
    queue.Pop();
  }
  EXPECT_EQ(taken, "[A][][C]") << "an empty message is taken like any other";
}

TEST(MessageQueue, KeepsItsOwnCopies) {
  OVMessageQueue queue;
  std::string message = "hello";
  queue.Push(message);
  message[0] = 'j';
  std::string front = queue.Front();
  front[0] = 'y';
  EXPECT_EQ(queue.Front(), "hello");
  EXPECT_EQ(queue.Size(), 1u) << "Front does not take the message";
}

// Taking from an empty queue breaks the callers' rule (Size first): an assertion stops the run.
TEST(MessageQueueDeathTest, TakingFromAnEmptyQueueStops) {
  OVMessageQueue queue;
  EXPECT_DEATH(queue.Front(), "empty");
  EXPECT_DEATH(queue.Pop(), "empty");
}

}  // namespace
