// The keyboard snapshot under codes from anywhere: codes outside the engine's key set or the modifier codes
// answer false even with every key of the map held, and never read outside the tables.
#include <climits>
#include <cstring>

#include "event_fixture.h"
#include "host/mac_key_codes.h"

namespace {

using eventtest::EventTest;

class PhysicalKeys : public EventTest {
 protected:
  // Holds every key of the map and takes the snapshot with or without the focus.
  void Hold_every_key(bool focus) {
    std::memset(devices_.key_map, 0xff, sizeof devices_.key_map);
    Register_focus_event(focus);
    Grab_physical_keyboard();
  }
  void TearDown() override {
    Register_focus_event(false);
    EventTest::TearDown();
  }
};

TEST_F(PhysicalKeys, CodesOutsideTheKeySetAreNeverDown) {
  Hold_every_key(true);
  for (int32_t code : {INT_MIN, -1000, -1, 0, 96, 255, 256, 999, 1004, 1255, INT_MAX})
    EXPECT_FALSE(Is_physical_key_down(code)) << code;
  for (int32_t code = 1; code <= 95; ++code) EXPECT_TRUE(Is_physical_key_down(code)) << code;
  for (int32_t code = 1000; code <= 1003; ++code) EXPECT_TRUE(Is_physical_key_down(code)) << code;
}

TEST_F(PhysicalKeys, EachKeyTestsItsOwnBitOnly) {
  Register_focus_event(true);
  for (int32_t key = 1; key <= 95; ++key) {
    std::memset(devices_.key_map, 0, sizeof devices_.key_map);
    devices_.Hold_key(s_MacKeyCodes[key], true);
    Grab_physical_keyboard();
    for (int32_t other = 1; other <= 95; ++other)
      ASSERT_EQ(Is_physical_key_down(other), other == key) << "held " << key << ", asked " << other;
  }
}

TEST_F(PhysicalKeys, WithoutTheFocusEveryCodeIsUp) {
  Hold_every_key(false);
  for (int32_t code : {1, 50, 95, 1000, 1001, 1002, 1003}) EXPECT_FALSE(Is_physical_key_down(code)) << code;
}

}  // namespace
