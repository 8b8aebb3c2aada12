// The picking id lists over long runs of pushes: every id kept in the order pushed, across resets and an
// empty head, with each push at constant cost however long the list is.
#include <vector>

#include <gtest/gtest.h>

#include "render/render_state.h"

namespace {

// The ids of a list from its head on.
std::vector<int> Ids(const PickingObjects& list) {
  std::vector<int> ids;
  for (const PickingObjects* node = &list; node; node = node->next) ids.push_back(node->id);
  return ids;
}

// 0, 1, 2 ... count − 1 with every fifth id pushed twice.
std::vector<int> Run_of_ids(int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; i++) {
    ids.push_back(i);
    if (i % 5 == 0) ids.push_back(i);
  }
  return ids;
}

// A frame of 40,000 registrations: each push appends without walking the list.
TEST(PickingList, ALongFrameKeepsEveryIdInOrder) {
  const std::vector<int> ids = Run_of_ids(40000);
  PickingObjects list;
  for (int id : ids) list.pushObject(id);
  EXPECT_EQ(Ids(list), ids);
  EXPECT_TRUE(list.isPickingObject(39999));
  EXPECT_FALSE(list.isPickingObject(40000));
}

// The sequences that change the list: resets between frames, an empty head, a head holding -1.
TEST(PickingList, PushesAfterResetsAndEmptyHeadsAppendAtTheEnd) {
  struct {
    const char* name;
    std::vector<int> before_reset;  // pushed, then the list is reset (empty: no reset)
    std::vector<int> after;         // pushed next
    std::vector<int> expected;      // the list from its head on
  } cases[] = {
      {"fresh list", {}, {4, 5, 6}, {4, 5, 6}},
      {"after a reset", {1, 2, 3}, {4, 5}, {4, 5}},
      {"a single id after a reset", {1, 2, 3}, {9}, {9}},
      {"a first -1 is replaced", {}, {-1, 7, 8}, {7, 8}},
      {"a later -1 is kept", {}, {7, -1, 8}, {7, -1, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickingObjects list;
    if (!c.before_reset.empty()) {
      for (int id : c.before_reset) list.pushObject(id);
      list.reset();
    }
    for (int id : c.after) list.pushObject(id);
    EXPECT_EQ(Ids(list), c.expected);
  }
}

// Frame after frame of long lists: a reset leaves no stale end behind.
TEST(PickingList, EveryFrameStartsAnew) {
  PickingObjects list;
  for (int frame = 0; frame < 3; frame++) {
    const std::vector<int> ids = Run_of_ids(20000 + frame);
    for (int id : ids) list.pushObject(id);
    EXPECT_EQ(Ids(list), ids);
    list.reset();
    EXPECT_EQ(Ids(list), std::vector<int>{-1});
  }
}

}  // namespace
