// The constant that the applet writer adds to its seed. Part of the applet file format: never change it.
#pragma once

#include <cstdint>

// Added to the low 30 bits of the writer's seed, so that the generator never starts from 0.
constexpr uint32_t kOvvmSeedOffset = 17451;
