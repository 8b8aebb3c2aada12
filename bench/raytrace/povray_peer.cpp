// The povray peer of the ray tracer's benchmarks.
#include "povray_peer.h"

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/projections.h"

namespace {

// The trace time of one povray run of file, or a negative number.
double Trace_once(const std::string& file, pixel_type size) {
  std::ostringstream command;
  command << "povray +WT1 -A -D -F +W" << size.h << " +H" << size.v << " '+I" << file << "' 2>&1";
  FILE* pipe = popen(command.str().c_str(), "r");
  if (!pipe) return -1;
  double seconds = -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    const char* mark = std::strstr(line, "Trace Time:");
    const char* open = mark ? std::strchr(mark, '(') : nullptr;
    if (open) seconds = std::strtod(open + 1, nullptr);
  }
  return pclose(pipe) == 0 ? seconds : -1;
}

}  // namespace

std::string Pov_vector(vector_type v) {
  std::ostringstream text;
  text << '<' << v.x << ", " << v.z << ", " << v.y << '>';
  return text.str();
}

std::string Pov_camera(const trans_type& eye_to_world, pixel_type size) {
  const projection_type& projection = *current_projection_ptr;
  std::ostringstream text;
  text << "camera {\n  location " << Pov_vector(eye_to_world.origin) << "\n  direction "
       << Pov_vector(eye_to_world.y_axis * projection.eye_distance[0]) << "\n  right "
       << Pov_vector(eye_to_world.x_axis * (float(size.h) / projection.aspect_ratio)) << "\n  up "
       << Pov_vector(eye_to_world.z_axis * float(size.v)) << "\n}\n";
  return text.str();
}

void Pin_to_one_core() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(std::max(sched_getcpu(), 0), &set);
  sched_setaffinity(0, sizeof set, &set);
}

double Povray_trace_seconds(const std::string& scene, pixel_type size, int runs) {
  char folder[] = "/tmp/povray_peer_XXXXXX";
  if (!mkdtemp(folder)) return -1;
  const std::string file = std::string(folder) + "/scene.pov";
  std::ofstream(file) << scene;
  double best = -1;
  for (int run = 0; run < runs; run++) {
    const double seconds = Trace_once(file, size);
    if (seconds < 0) {
      best = -1;
      break;
    }
    if (best < 0 || seconds < best) best = seconds;
  }
  std::filesystem::remove_all(folder);
  return best;
}
