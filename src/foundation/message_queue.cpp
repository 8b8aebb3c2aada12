// OVMessageQueue over a deque of texts.
#include "foundation/message_queue.h"

#include <cassert>

OVMessageQueue* g_MessageQueue = nullptr;

bool OVMessageQueue::Push(std::string message) {
  const uint64_t cost = Message_cost(message);
  // Comparing with the remaining budget cannot wrap, as bytes_ never exceeds max_bytes_; a message
  // costing exactly the remainder still fits.
  if (cost > max_bytes_ - bytes_) return false;
  messages_.push_back(std::move(message));
  bytes_ += cost;
  return true;
}

std::string OVMessageQueue::Front() const {
  assert(!messages_.empty());
  return messages_.front();
}

void OVMessageQueue::Pop() {
  assert(!messages_.empty());
  // The cost is recomputed from the text, so this must precede pop_front.
  bytes_ -= Message_cost(messages_.front());
  messages_.pop_front();
}
