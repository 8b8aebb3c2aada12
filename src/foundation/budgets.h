// The budgets of outside input (an applet, a resource, a download, a page message): settings whose defaults
// keep an input of N bytes to max(256 MB, 64 x N) of memory and a few seconds of processor time. Each is read
// from the settings when it is asked for, so a changed settings file counts from the next piece of work.
#pragma once

#include <cstdint>

// The memory any input may cost, in MiB, and the memory each of its bytes may add.
constexpr const char* kMemoryFloorSetting = "Security/MemoryBudgetMB";
constexpr uint64_t kDefaultMemoryFloorMB = 256;
constexpr const char* kMemoryPerInputByteSetting = "Security/MemoryPerInputByte";
constexpr uint64_t kDefaultMemoryPerInputByte = 64;

// The processor time one piece of work on an input may take (one image decoded, say), in milliseconds.
constexpr const char* kWorkMillisecondsSetting = "Security/WorkMilliseconds";
constexpr uint64_t kDefaultWorkMilliseconds = 5000;

// The setting's value when it is a whole number from least to most, else def.
uint64_t Whole_number_setting(const char* key, uint64_t def, uint64_t least, uint64_t most);

// The memory an input of input_bytes may cost: max(floor, input_bytes x per byte), at most UINT64_MAX.
uint64_t Memory_budget(uint64_t input_bytes);

// The processor seconds one piece of work may take.
double Work_seconds();

// The calling thread's processor time so far, in seconds.
double Thread_cpu_seconds();
