// OVBitSet: a set of the integers 0 to 511, the type of every kind set of the program model.
#pragma once

#include <cstdint>
#include <initializer_list>

class OVBitSet {
 public:
  static constexpr int kMembers = 512;  // members run from 0 to 511

  // Empties the set.
  void Init() {
    for (uint32_t& word : words_) word = 0;
  }

  // Adds n; a value outside 0..511 is ignored.
  void Add(int n) {
    if (n >= 0 && n < kMembers) words_[n / 32] |= uint32_t(1) << (n % 32);
  }

  // Adds every member of another set.
  void Add(const OVBitSet& set) {
    for (int i = 0; i < kWords; ++i) words_[i] |= set.words_[i];
  }

  // Whether n is a member; false outside 0..511.
  bool In(int n) const { return n >= 0 && n < kMembers && (words_[n / 32] >> (n % 32)) & 1; }

 private:
  static constexpr int kWords = kMembers / 32;
  uint32_t words_[kWords];  // member n is bit n mod 32 of word n div 32
};

// Adds first..last to a set; the kind-set builders use it for ranges of kind numbers.
inline void Add_range(OVBitSet* set, int first, int last) {
  for (int n = first; n <= last; ++n) set->Add(n);
}

// Empties a set and adds the members given.
inline void Set_members(OVBitSet* set, std::initializer_list<int> members) {
  set->Init();
  for (int member : members) set->Add(member);
}
