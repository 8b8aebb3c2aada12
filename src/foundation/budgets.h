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

// The memory the inputs alive at once may cost together, in MiB: the decodes under way and what they made.
constexpr const char* kTotalMemorySetting = "Security/TotalMemoryMB";
constexpr uint64_t kDefaultTotalMemoryMB = 1024;

// The processor time one piece of work on an input may take (one image decoded, say), in milliseconds.
constexpr const char* kWorkMillisecondsSetting = "Security/WorkMilliseconds";
constexpr uint64_t kDefaultWorkMilliseconds = 5000;

// The setting's value when it is a whole number from least to most, else def.
uint64_t Whole_number_setting(const char* key, uint64_t def, uint64_t least, uint64_t most);

// The memory budget's two settings as read at one time, for work that asks for the budget often.
struct memory_budget_type {
  uint64_t floor;     // the memory any input may cost, in bytes
  uint64_t per_byte;  // the memory each of its bytes may add
  // max(floor, input_bytes x per_byte), at most UINT64_MAX.
  uint64_t For(uint64_t input_bytes) const;
};
memory_budget_type Read_memory_budget();

// The memory an input of input_bytes may cost: max(floor, input_bytes x per byte), at most UINT64_MAX.
uint64_t Memory_budget(uint64_t input_bytes);

// The fewest input bytes whose budget covers memory bytes: 0 when the floor does.
uint64_t Input_bytes_for(uint64_t memory);

// The memory that the inputs alive at once may cost together, and what their shares hold now.
uint64_t Total_memory_ceiling();
uint64_t Total_memory_in_use();

// The share of the total that one input holds; given back when the share ends. Any thread.
class input_memory_share {
 public:
  input_memory_share() = default;
  ~input_memory_share() { Release(); }
  input_memory_share(const input_memory_share&) = delete;
  input_memory_share& operator=(const input_memory_share&) = delete;

  // Adds bytes to the share. Past the ceiling nothing is added, and standard error says that what (a phrase
  // such as "a JPEG decode") is refused: false.
  bool Add(uint64_t bytes, const char* what);
  // Gives the whole share back.
  void Release();
  uint64_t Bytes() const { return bytes_; }

 private:
  uint64_t bytes_ = 0;  // what this input holds of the total
};

// The processor seconds one piece of work may take.
double Work_seconds();

// The calling thread's processor time so far, in seconds.
double Thread_cpu_seconds();
