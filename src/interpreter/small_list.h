// A list that keeps its first items in place and the rest in a vector: for what one evaluation or statement
// holds while it runs, usually a few items, taken without an allocation.
#pragma once

#include <cstddef>
#include <vector>

template <class T, size_t kInline>
class small_list {
 public:
  void Add(const T& item) {
    if (size_ < kInline) {
      inline_items_[size_] = item;
    } else {
      more_items_.push_back(item);
    }
    size_++;
  }

  size_t Size() const { return size_; }

  // Item i, in the order added.
  const T& operator[](size_t i) const { return i < kInline ? inline_items_[i] : more_items_[i - kInline]; }

 private:
  T inline_items_[kInline];
  std::vector<T> more_items_;  // the items beyond the inline ones
  size_t size_ = 0;
};
