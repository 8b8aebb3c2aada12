// The budgets of outside input, read from the standard settings.
#include "foundation/budgets.h"

#include <time.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/console.h"
#include "foundation/settings.h"

namespace {

// What every input's share holds.
std::atomic<uint64_t> s_total_in_use{0};

unsigned long long Mib(uint64_t bytes) { return static_cast<unsigned long long>((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

uint64_t Whole_number_setting(const char* key, uint64_t def, uint64_t least, uint64_t most) {
  std::string text = OVRegistryList::QuickGetString(key);
  // The first character must be a digit because strtoull would skip leading spaces and accept a
  // sign, turning "-1" into a huge value without an error.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return def;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // Text after the digits, as in "64k", leaves end short of the terminator, and a number past 64
  // bits sets errno; either way def is returned.
  bool whole = *end == '\0' && errno == 0;
  return whole && value >= least && value <= most ? uint64_t(value) : def;
}

memory_budget_type Read_memory_budget() {
  uint64_t floor_mb = Whole_number_setting(kMemoryFloorSetting, kDefaultMemoryFloorMB, 1, uint64_t(1) << 40);
  uint64_t per_byte = Whole_number_setting(kMemoryPerInputByteSetting, kDefaultMemoryPerInputByte, 1, 1 << 20);
  return {floor_mb << 20, per_byte};
}

uint64_t memory_budget_type::For(uint64_t input_bytes) const {
  // The division finds an overflow before the multiplication could wrap. It needs per_byte to be
  // at least 1, which Read_memory_budget ensures.
  uint64_t scaled = input_bytes > UINT64_MAX / per_byte ? UINT64_MAX : input_bytes * per_byte;
  return scaled > floor ? scaled : floor;
}

uint64_t Memory_budget(uint64_t input_bytes) { return Read_memory_budget().For(input_bytes); }

uint64_t Input_bytes_for(uint64_t memory) {
  const memory_budget_type budget = Read_memory_budget();
  if (memory <= budget.floor) return 0;
  // Rounds up: with the defaults, 268435457 bytes, one past the floor, need 4194305 input bytes,
  // since 4194304 x 64 falls one short.
  return memory / budget.per_byte + (memory % budget.per_byte != 0);
}

uint64_t Total_memory_ceiling() {
  return Whole_number_setting(kTotalMemorySetting, kDefaultTotalMemoryMB, 1, uint64_t(1) << 40) << 20;
}

uint64_t Total_memory_in_use() { return s_total_in_use.load(); }

// Reserves by compare and exchange: if another thread changes the total first, the failed exchange
// reloads in_use and the ceiling is tested again, so racing inputs cannot both take the same room.
bool input_memory_share::Add(uint64_t bytes, const char* what) {
  const uint64_t ceiling = Total_memory_ceiling();
  uint64_t in_use = s_total_in_use.load();
  do {
    // Subtracting from the ceiling avoids a sum that could wrap, and the first test keeps the
    // subtraction from going below zero.
    if (bytes > ceiling || in_use > ceiling - bytes) {
      OVErrPrintf("%s of %llu MiB is refused: the inputs alive hold %llu MiB, and %llu MiB may be held at once "
                  "(setting %s)\n",
                  what, Mib(bytes), Mib(in_use), Mib(ceiling), kTotalMemorySetting);
      return false;
    }
  } while (!s_total_in_use.compare_exchange_weak(in_use, in_use + bytes));
  bytes_ += bytes;
  return true;
}

// Zeroing bytes_ lets the destructor run after an explicit Release without subtracting the share
// twice.
void input_memory_share::Release() {
  s_total_in_use -= bytes_;
  bytes_ = 0;
}

double Work_seconds() {
  return double(Whole_number_setting(kWorkMillisecondsSetting, kDefaultWorkMilliseconds, 1, 86400000)) / 1000.0;
}

double Thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
