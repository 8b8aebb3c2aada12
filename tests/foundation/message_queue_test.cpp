// The message queue: order, copies, empty messages and its budget.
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

// The texts waiting cost at most the budget: a text that would pass it is refused, and reading makes room.
TEST(MessageQueue, RefusesTextsPastItsBudget) {
  const std::string text(100, 't');
  OVMessageQueue queue(3 * Message_cost(text) + Message_cost(""));
  for (int i = 0; i < 3; i++) EXPECT_TRUE(queue.Push(text)) << i;
  EXPECT_FALSE(queue.Push(text)) << "a fourth would pass the budget";
  EXPECT_EQ(queue.Size(), 3u);
  EXPECT_EQ(queue.Bytes(), 3 * Message_cost(text));
  EXPECT_TRUE(queue.Push("")) << "an empty text costs only its record";
  queue.Pop();
  EXPECT_TRUE(queue.Push(text)) << "a read text gives its room back";
  while (queue.Size() > 0) queue.Pop();
  EXPECT_EQ(queue.Bytes(), 0u);
}

// Taking from an empty queue breaks the callers' rule (Size first): an assertion stops the run.
TEST(MessageQueueDeathTest, TakingFromAnEmptyQueueStops) {
  OVMessageQueue queue;
  EXPECT_DEATH(queue.Front(), "empty");
  EXPECT_DEATH(queue.Pop(), "empty");
}

}  // namespace
