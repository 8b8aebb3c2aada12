// Tests of the format's generator and the writer's seed constant.
#include "program/ovvm_random.h"

#include <gtest/gtest.h>

#include "program/writer_seed.h"

namespace {

TEST(OvvmRandom, FollowsTheMinimalStandardSequence) {
  // Expected values: x * 48271 mod 2147483647, computed independently.
  struct Case {
    uint32_t seed;
    int32_t first;
    int32_t second;
  };
  const Case cases[] = {
      {1, 48271, 182605794},
      {2147483646, 2147435376, 1964877853},
      {0 + kOvvmSeedOffset, 842377221, 1935462593},  // the writer's seed 0
  };
  for (const Case& c : cases) {
    Seed_ovvm_random(c.seed);
    EXPECT_EQ(ovvm_random(), c.first) << c.seed;
    EXPECT_EQ(ovvm_random(), c.second) << c.seed;
  }
}

TEST(OvvmRandom, WriterSeedConstantIsFixed) { EXPECT_EQ(kOvvmSeedOffset, 17451u); }

TEST(OvvmRandom, NeverStartsFromZero) {
  for (uint32_t seed : {0u, 2147483647u, 4294967294u}) {  // each is 0 modulo the modulus
    Seed_ovvm_random(seed);
    int32_t value = ovvm_random();
    EXPECT_EQ(value, 48271) << "started from 1 for seed " << seed;
  }
  Seed_ovvm_random(0x3FFFFFFFu + kOvvmSeedOffset);  // the largest seed the writer makes
  EXPECT_EQ(ovvm_random(), 1916094909);
}

TEST(OvvmRandom, StaysInRange) {
  Seed_ovvm_random(987654321);
  for (int i = 0; i < 100000; ++i) {
    int32_t value = ovvm_random();
    ASSERT_GE(value, 1);
    ASSERT_LE(value, kOvvmRandomModulus - 1);
  }
}

}  // namespace
