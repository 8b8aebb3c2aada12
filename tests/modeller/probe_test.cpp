// The modeller_probe program: its report for a whole sphere, its dump and its refusal of bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// The probe beside this test program's build folder: tests/ and bin/ share a parent.
std::string Probe_path() {
  std::array<char, 4096> self{};
  ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string path(self.data(), length > 0 ? size_t(length) : 0);
  return path.substr(0, path.rfind('/')) + "/../bin/modeller_probe";
}

// Runs the probe with arguments; returns its standard output and sets its exit status.
std::string Run_probe(const std::string& arguments, int* status) {
  std::string command = Probe_path() + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 512> buffer;
  size_t count;
  while (pipe && (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), count);
  int result = pipe ? pclose(pipe) : -1;
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

TEST(Probe, ReportsAWholeSphereAndRefusesBadInput) {
  int status = 0;
  std::string output = Run_probe("sphere --facets 4", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output,
            "primitive: sphere 0 360 -90 90\n"
            "facets: 4\n"
            "surface: self_similar, closed surface, smooth_shading\n"
            "points: 26\n"
            "vertices: 45\n"
            "edges: 60\n"
            "duplicate edges: 4\n"
            "faces: 32\n"
            "triangles: 16\n"
            "euler characteristic: 2\n"
            "point geometries: 26\n"
            "vertex geometries: 45\n"
            "face geometries: 32\n");

  EXPECT_EQ(Run_probe("teapot", &status), "");
  EXPECT_EQ(status, 2);
  Run_probe("disk 0 x", &status);
  EXPECT_EQ(status, 2);
  Run_probe("disk 0 90 180", &status);
  EXPECT_EQ(status, 2) << "too many numbers";
  Run_probe("plane --facets", &status);
  EXPECT_EQ(status, 2);
  std::string dump = Run_probe("triangle --dump", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(dump.find("face 0: normal (0, 0, 1) cycle 0 1 2\n"), std::string::npos) << dump;
}

}  // namespace
