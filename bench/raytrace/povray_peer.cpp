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

// The times of one povray run of file, writing the picture at picture unless it is empty; negative times
// when it fails.
povray_times Trace_once(const std::string& file, pixel_type size, const std::string& picture) {
  std::ostringstream command;
  // The single quotes keep a path with spaces in one piece for the shell; a path must not contain
  // such a quote itself.
  command << "povray +WT1 -A -D +W" << size.h << " +H" << size.v << " '+I" << file << "' ";
  if (picture.empty())
    command << "-F";
  else
    command << "+FP File_Gamma=1.0 '+O" << picture << "'";
  // povray prints its statistics on the error stream, while popen passes on only standard output.
  command << " 2>&1";
  FILE* pipe = popen(command.str().c_str(), "r");
  if (!pipe) return {};
  povray_times times;
  // True while reading the line straight after the one with the trace time, the only place where
  // the CPU time is looked for.
  bool in_trace_time = false;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    const char* mark = std::strstr(line, "Trace Time:");
    const char* open = mark ? std::strchr(mark, '(') : nullptr;
    const char* cpu = in_trace_time ? std::strstr(line, " with ") : nullptr;
    if (open) times.wall = std::strtod(open + 1, nullptr);
    if (cpu) times.cpu = std::strtod(cpu + 6, nullptr);
    in_trace_time = open != nullptr;
  }
  // A missing povray shows up here and not at popen, which only starts the shell: the shell's exit
  // status is then not zero, and the times are dropped.
  return pclose(pipe) == 0 ? times : povray_times{};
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
  // The lengths are in pixels: for 480 rows the up vector is 480 long, against a direction as long
  // as the eye distance.
  text << "camera {\n  location " << Pov_vector(eye_to_world.origin) << "\n  direction "
       << Pov_vector(eye_to_world.y_axis * projection.eye_distance[0]) << "\n  right "
       << Pov_vector(eye_to_world.x_axis * (float(size.h) / projection.aspect_ratio)) << "\n  up "
       << Pov_vector(eye_to_world.z_axis * float(size.v)) << "\n}\n";
  return text.str();
}

void Pin_to_one_core() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the current core cannot be told, sched_getcpu gives -1 and core 0 is taken. Child processes
  // inherit the mask, so pin before starting povray.
  CPU_SET(std::max(sched_getcpu(), 0), &set);
  sched_setaffinity(0, sizeof set, &set);
}

double Povray_trace_seconds(const std::string& scene, pixel_type size, int runs) {
  return Povray_trace_times(scene, size, runs, "").wall;
}

povray_times Povray_trace_times(const std::string& scene, pixel_type size, int runs, const std::string& picture) {
  char folder[] = "/tmp/povray_peer_XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string file = std::string(folder) + "/scene.pov";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // povray opens it.
  std::ofstream(file) << scene;
  povray_times best;
  for (int run = 0; run < runs; run++) {
    const povray_times times = Trace_once(file, size, picture);
    // One failed run, or one whose report lacks either time, voids the whole result.
    if (times.wall < 0 || times.cpu < 0) {
      best = {};
      break;
    }
    // The two minima are independent: runs of (2.0, 1.5) and (1.8, 1.6) give 1.8 and 1.5.
    if (best.wall < 0 || times.wall < best.wall) best.wall = times.wall;
    if (best.cpu < 0 || times.cpu < best.cpu) best.cpu = times.cpu;
  }
  std::filesystem::remove_all(folder);
  return best;
}

bool Read_povray_picture(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
  std::ifstream file(path, std::ios::binary);
  std::string magic, comment;
  int numbers[3] = {};  // width, height, largest value
  file >> magic;
  for (int& number : numbers) {
    while (file >> std::ws && file.peek() == '#') std::getline(file, comment);
    file >> number;
  }
  if (!file || magic != "P6" || numbers[2] != 255) return false;
  // Takes exactly one byte; skipping all white space could swallow pixel bytes that happen to look
  // like it.
  file.get();  // the one white space before the bytes
  *width = numbers[0];
  *height = numbers[1];
  std::vector<unsigned char> bytes(size_t(*width) * size_t(*height) * 3);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return false;
  pixels->resize(bytes.size() / 3);
  // Packs three bytes into one number: 255, 128, 0 becomes 0x00FF8000.
  for (size_t i = 0; i < pixels->size(); i++)
    (*pixels)[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return true;
}
