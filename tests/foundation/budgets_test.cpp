// The budgets of outside input: whole-number settings with their defaults, and the memory an input may cost.
#include "foundation/budgets.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ov_test.h"

namespace {

// The default is 7 and the accepted range is 3 to 40, both ends included. Values outside it,
// trailing characters, an empty text and a number too large for 64 bits all give the default;
// nothing is clamped to the nearest bound.
TEST(Budgets, WholeNumberSettingsFallBackToTheirDefaults) {
  struct Case {
    const char* value;  // null for no setting
    uint64_t read;
  } cases[] = {
      {nullptr, 7}, {"12", 12}, {"3", 3}, {"40", 40},  {"41", 7},  {"2", 7},
      {"0", 7},     {"-5", 7},  {"12x", 7}, {"", 7}, {"99999999999999999999999", 7},
  };
  for (const Case& c : cases) {
    // A new home for each case keeps the value of one case out of the next.
    ovtest::ScopedHome home;
    if (c.value) home.Write_setting("Test/Number", c.value);
    EXPECT_EQ(Whole_number_setting("Test/Number", 7, 3, 40), c.read) << (c.value ? c.value : "none");
  }
}

TEST(Budgets, AnInputCostsTheFloorOrItsBytesTimesTheFactor) {
  ovtest::ScopedHome home;
  EXPECT_EQ(Memory_budget(0), uint64_t(256) << 20);
  // The default factor is 64, so 4 MiB of input just reaches the floor of 256 MiB, and 5 MiB gives
  // 5 * 64 = 320 MiB.
  EXPECT_EQ(Memory_budget(4 << 20), uint64_t(256) << 20);
  EXPECT_EQ(Memory_budget(5 << 20), uint64_t(320) << 20);
  EXPECT_EQ(Memory_budget(UINT64_MAX / 2), UINT64_MAX) << "saturates";
  EXPECT_DOUBLE_EQ(Work_seconds(), 5.0);
  home.Write_setting(kMemoryFloorSetting, "1");
  home.Write_setting(kMemoryPerInputByteSetting, "2");
  home.Write_setting(kWorkMillisecondsSetting, "250");
  // The new settings apply to the next call, so the values are not kept from the calls above.
  EXPECT_EQ(Memory_budget(0), uint64_t(1) << 20);
  EXPECT_EQ(Memory_budget(1 << 20), uint64_t(2) << 20);
  EXPECT_DOUBLE_EQ(Work_seconds(), 0.25);
}

TEST(Budgets, TheInputBytesThatCoverAMemory) {
  ovtest::ScopedHome home;
  EXPECT_EQ(Input_bytes_for(0), 0u);
  EXPECT_EQ(Input_bytes_for(uint64_t(256) << 20), 0u) << "the floor covers it";
  // One byte past the floor needs (256 MiB + 1) / 64 bytes of input, which is rounded up to 4 MiB
  // + 1 so that the budget really covers the memory.
  EXPECT_EQ(Input_bytes_for((uint64_t(256) << 20) + 1), (uint64_t(4) << 20) + 1) << "rounded up";
  home.Write_setting(kMemoryPerInputByteSetting, "3");
  EXPECT_EQ(Input_bytes_for(uint64_t(300) << 20), uint64_t(100) << 20);
}

// Shares of the total: each adds up to the ceiling, past it nothing is added and standard error says so,
// and a share gives back what it held when it ends.
TEST(Budgets, SharesOfTheTotalStayWithinItsCeiling) {
  ovtest::ScopedHome home;
  home.Write_setting(kTotalMemorySetting, "10");
  EXPECT_EQ(Total_memory_ceiling(), uint64_t(10) << 20);
  // The total belongs to the whole process, so the test compares with what was held before it.
  const uint64_t before = Total_memory_in_use();
  {
    input_memory_share first, second;
    EXPECT_TRUE(first.Add(6 << 20, "first"));
    EXPECT_TRUE(second.Add(4 << 20, "second")) << "up to the ceiling itself";
    testing::internal::CaptureStderr();
    // A single byte is refused, and the message rounds it up to 1 MiB.
    EXPECT_FALSE(first.Add(1, "a third"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "a third of 1 MiB is refused: the inputs alive hold 10 MiB, and 10 MiB may be held at once (setting "
              "Security/TotalMemoryMB)\n");
    // A refused request leaves the share as it was.
    EXPECT_EQ(first.Bytes(), uint64_t(6) << 20);
    second.Release();
    EXPECT_EQ(second.Bytes(), 0u);
    EXPECT_TRUE(first.Add(4 << 20, "more"));
    EXPECT_EQ(Total_memory_in_use(), before + (uint64_t(10) << 20));
  }
  EXPECT_EQ(Total_memory_in_use(), before);
}

TEST(Budgets, TheThreadsProcessorTimeGrowsWithItsWork) {
  const double start = Thread_cpu_seconds();
  // Volatile forces every addition to be carried out; otherwise the loop could be optimised away
  // and take no time.
  volatile uint64_t sum = 0;
  for (uint64_t i = 0; i < 20000000; i++) sum = sum + i;
  EXPECT_GT(Thread_cpu_seconds(), start);
}

}  // namespace
