// The engine's key set as Mac virtual key codes, row by row, and the look-up of an engine key.
#include <vector>

#include "host/mac_key_codes.h"
#include "ov_test.h"

namespace {

// The groups are joined in order into one list whose position is the engine key number: key 0 has
// code 255, A is key 1, escape is key 80 and F15 is key 95. Moving a group or a code shifts every
// key after it.
TEST(MacKeyCodes, EveryRowHoldsItsKeysCode) {
  const std::vector<std::vector<int>> groups = {
      {255},
      {0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6},  // A-Z
      {18, 19, 20, 21, 23, 22, 26, 28, 25, 29},                                           // 1-9, 0
      {49, 48, 36, 41, 39, 43, 47, 44, 33, 30, 42, 50, 27, 24, 51},                       // space .. delete
      {114, 117, 115, 119, 116, 121, 126, 123, 125, 124},                                 // insert .. right
      {71, 83, 84, 85, 86, 87, 88, 89, 91, 92, 82, 81, 75, 67, 78, 69, 76, 65},           // keypad
      {53},                                                                               // escape
      {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113},            // F1-F15
  };
  std::vector<int> expected;
  for (const auto& group : groups) expected.insert(expected.end(), group.begin(), group.end());
  // A wrong count stops the test before the loop indexes the table with it.
  ASSERT_EQ(expected.size(), 96u);
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(s_MacKeyCodes[k], expected[k]) << "engine key " << k;
}

TEST(MacKeyCodes, AnEngineKeyIsFoundByItsMacCode) {
  // Mac code 0 is a real key, A, and gives 1. Engine key 0 means no match: 56 is not in the table,
  // 255 is only the entry of key 0 itself, and -1 is no code.
  struct {
    int32_t mac_code, engine_key;
  } cases[] = {{0, 1}, {6, 26}, {29, 36}, {53, 80}, {113, 95}, {56, 0}, {255, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(Engine_key_of_mac_code(c.mac_code), c.engine_key) << c.mac_code;
}

}  // namespace
