// Frame times of the z-buffer benchmark: wall-clock and process CPU milliseconds, reported as medians.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

// Medians of the frames timed so far.
struct frame_times {
  double wall_ms;  // wall-clock milliseconds per frame
  double cpu_ms;   // CPU milliseconds of the process per frame (steadier on a busy machine)
};

// Times each call of frame() after one untimed warm-up call.
template <typename Frame>
frame_times Time_frames(int frames, Frame frame) {
  auto cpu_now = [] {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  frame();
  std::vector<double> wall, cpu;
  for (int i = 0; i < frames; i++) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_now();
    frame();
    cpu.push_back(cpu_now() - cpu_start);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}
