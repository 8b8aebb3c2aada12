// OVMessageQueue over a deque of texts.
#include "foundation/message_queue.h"

#include <cassert>

OVMessageQueue* g_MessageQueue = nullptr;

void OVMessageQueue::Push(std::string message) { messages_.push_back(std::move(message)); }

std::string OVMessageQueue::Front() const {
  assert(!messages_.empty());
  return messages_.front();
}

void OVMessageQueue::Pop() {
  assert(!messages_.empty());
  messages_.pop_front();
}
