// OVMessageQueue: texts from the web page's scripts to the running applet, first in first out, within a
// memory budget for the texts the applet has not read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// The memory one queued text costs: its bytes and its record.
inline uint64_t Message_cost(const std::string& message) { return message.size() + sizeof(std::string); }

// The queue has no lock of its own: every caller holds the engine lock g_Lock.
class OVMessageQueue {
 public:
  explicit OVMessageQueue(uint64_t max_bytes = UINT64_MAX) : max_bytes_(max_bytes) {}
  virtual ~OVMessageQueue() = default;

  // Appends message at the back; false (nothing queued) when the queued texts would cost more than the budget.
  bool Push(std::string message);
  // The number of queued messages.
  size_t Size() const { return messages_.size(); }
  // What the queued texts cost, and the most they may cost.
  uint64_t Bytes() const { return bytes_; }
  uint64_t Max_bytes() const { return max_bytes_; }
  // A copy of the oldest message. The queue must not be empty.
  std::string Front() const;
  // Removes the oldest message. The queue must not be empty.
  void Pop();

 private:
  std::deque<std::string> messages_;  // oldest first
  uint64_t bytes_ = 0;                 // the Message_cost of every queued text
  uint64_t max_bytes_;                 // the most they may cost
};

// The process's one queue, made at engine start-up and deleted by its exit handler; null otherwise.
extern OVMessageQueue* g_MessageQueue;
