// OVMessageQueue: texts from the web page's scripts to the running applet, first in first out.
#pragma once

#include <deque>
#include <string>

// The queue has no lock of its own: every caller holds the engine lock g_Lock.
class OVMessageQueue {
 public:
  OVMessageQueue() = default;
  virtual ~OVMessageQueue() = default;

  // Appends a copy of message at the back.
  void Push(std::string message);
  // The number of queued messages.
  size_t Size() const { return messages_.size(); }
  // A copy of the oldest message. The queue must not be empty.
  std::string Front() const;
  // Removes the oldest message. The queue must not be empty.
  void Pop();

 private:
  std::deque<std::string> messages_;  // oldest first
};

// The process's one queue, made at engine start-up and deleted by its exit handler; null otherwise.
extern OVMessageQueue* g_MessageQueue;
