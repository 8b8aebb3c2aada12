// The applet format's pseudo-random generator, computed without overflow by Schrage's method.
#include "program/ovvm_random.h"

namespace {

constexpr int32_t kMultiplier = 48271;
constexpr int32_t kQuotient = 44488;   // modulus / multiplier
constexpr int32_t kRemainder = 3399;   // modulus % multiplier

int32_t s_ovvm_random_seed = 1;  // the generator's state, 1 to modulus - 1

}  // namespace

void Seed_ovvm_random(uint32_t seed) {
  int32_t state = int32_t(seed % uint32_t(kOvvmRandomModulus));
  s_ovvm_random_seed = state == 0 ? 1 : state;
}

int32_t ovvm_random() {
  int32_t high = s_ovvm_random_seed / kQuotient;
  int32_t low = s_ovvm_random_seed % kQuotient;
  int32_t next = kMultiplier * low - kRemainder * high;
  if (next <= 0) next += kOvvmRandomModulus;
  s_ovvm_random_seed = next;
  return next;
}

void Init_ovvm_random() { s_ovvm_random_seed = 1; }
