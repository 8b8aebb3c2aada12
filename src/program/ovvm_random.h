// The applet format's pseudo-random generator: the minimal standard generator with multiplier 48271.
#pragma once

#include <cstdint>

// The generator's modulus; values run from 1 to kOvvmRandomModulus - 1.
constexpr int32_t kOvvmRandomModulus = 2147483647;

// Sets the state; a seed that is 0 modulo the modulus starts from 1 instead, since 0 would repeat forever.
void Seed_ovvm_random(uint32_t seed);

// The next value, 1 to 2147483646.
int32_t ovvm_random();

// Starts the generator from 1, as at the start of a process.
void Init_ovvm_random();
