// The budgets of outside input: whole-number settings with their defaults, and the memory an input may cost.
#include "foundation/budgets.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ov_test.h"

namespace {

TEST(Budgets, WholeNumberSettingsFallBackToTheirDefaults) {
  struct Case {
    const char* value;  // null for no setting
    uint64_t read;
  } cases[] = {
      {nullptr, 7}, {"12", 12}, {"3", 3}, {"40", 40},  {"41", 7},  {"2", 7},
      {"0", 7},     {"-5", 7},  {"12x", 7}, {"", 7}, {"99999999999999999999999", 7},
  };
  for (const Case& c : cases) {
    ovtest::ScopedHome home;
    if (c.value) home.Write_setting("Test/Number", c.value);
    EXPECT_EQ(Whole_number_setting("Test/Number", 7, 3, 40), c.read) << (c.value ? c.value : "none");
  }
}

TEST(Budgets, AnInputCostsTheFloorOrItsBytesTimesTheFactor) {
  ovtest::ScopedHome home;
  EXPECT_EQ(Memory_budget(0), uint64_t(256) << 20);
  EXPECT_EQ(Memory_budget(4 << 20), uint64_t(256) << 20);
  EXPECT_EQ(Memory_budget(5 << 20), uint64_t(320) << 20);
  EXPECT_EQ(Memory_budget(UINT64_MAX / 2), UINT64_MAX) << "saturates";
  EXPECT_DOUBLE_EQ(Work_seconds(), 5.0);
  home.Write_setting(kMemoryFloorSetting, "1");
  home.Write_setting(kMemoryPerInputByteSetting, "2");
  home.Write_setting(kWorkMillisecondsSetting, "250");
  EXPECT_EQ(Memory_budget(0), uint64_t(1) << 20);
  EXPECT_EQ(Memory_budget(1 << 20), uint64_t(2) << 20);
  EXPECT_DOUBLE_EQ(Work_seconds(), 0.25);
}

TEST(Budgets, TheThreadsProcessorTimeGrowsWithItsWork) {
  const double start = Thread_cpu_seconds();
  volatile uint64_t sum = 0;
  for (uint64_t i = 0; i < 20000000; i++) sum = sum + i;
  EXPECT_GT(Thread_cpu_seconds(), start);
}

}  // namespace
