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
  // One byte is held back because readlink writes no terminating zero; it returns the length, or
  // -1 on failure, which becomes an empty path below.
  std::array<char, 4096> self{};
  ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string path(self.data(), length > 0 ? size_t(length) : 0);
  // Starting from the running program's own path makes the result independent of the working
  // directory. For example, /b/tests/prog gives /b/tests/../bin/modeller_probe.
  return path.substr(0, path.rfind('/')) + "/../bin/modeller_probe";
}

// Runs the probe with arguments; returns its standard output and sets its exit status.
std::string Run_probe(const std::string& arguments, int* status) {
  // The shell splits the arguments at spaces, and error messages are dropped, so the tests see
  // standard output alone.
  std::string command = Probe_path() + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 512> buffer;
  size_t count;
  while (pipe && (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), count);
  // Closed only after reading to the end, since a probe still writing to a closed pipe could be
  // killed by a signal. The result is a wait status that must be decoded; a failed start or a
  // death by signal becomes -1, which no test accepts.
  int result = pipe ? pclose(pipe) : -1;
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

TEST(Probe, ReportsAWholeSphereAndRefusesBadInput) {
  int status = 0;
  std::string output = Run_probe("sphere --facets 4", &status);
  EXPECT_EQ(status, 0);
  // The whole output is compared, so order and wording count as well. A duplicate edge repeats
  // another one along the seam, one for each of the 4 face rows, which makes the Euler
  // characteristic 26 - (60 - 4) + 32 = 2.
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

  // A refusal leaves standard output empty and exits with 2.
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

// The probe's report of one surface: its kind line, element counts and geometry counts.
std::string Report(const char* surface, int points, int vertices, int edges, int duplicates, int faces, int triangles,
                   int euler, int point_geometries, int vertex_geometries, int face_geometries) {
  char text[512];
  // Ten of the values are plain ints, so the compiler cannot notice two that are swapped; their
  // order must follow the format string.
  std::snprintf(text, sizeof text,
                "surface: %s\npoints: %d\nvertices: %d\nedges: %d\nduplicate edges: %d\nfaces: %d\n"
                "triangles: %d\neuler characteristic: %d\npoint geometries: %d\nvertex geometries: %d\n"
                "face geometries: %d\n",
                surface, points, vertices, edges, duplicates, faces, triangles, euler, point_geometries,
                vertex_geometries, face_geometries);
  return text;
}

TEST(Probe, ReportsPolygonsAndMeshes) {
  // The mesh with shared points gives 8 - (24 - 12) + 6 = 2, while the one with 24 separate points
  // counts as six loose faces: 24 - 24 + 6 = 6.
  struct shape_case {
    const char* arguments;
    std::string expected;
  } cases[] = {
      {"polygon", "primitive: polygon 5 0\nfacets: 4\n" +
                      Report("dissimilar, open surface, smooth_shading", 5, 5, 5, 0, 1, 0, 1, 5, 5, 1)},
      {"polygon 3", "primitive: polygon 3 0\nfacets: 4\n" +
                        Report("topo_similar, open surface, smooth_shading", 3, 3, 3, 0, 1, 1, 1, 3, 3, 1)},
      {"polygon 6 1", "primitive: polygon 6 1\nfacets: 4\n" +
                          Report("dissimilar, open surface, smooth_shading", 10, 10, 10, 0, 1, 0, 0, 10, 10, 1)},
      {"mesh", "primitive: mesh 1 1\nfacets: 4\n" +
                   Report("dissimilar, closed surface, smooth_shading", 8, 24, 24, 12, 6, 0, 2, 8, 24, 6)},
      {"mesh 0 0", "primitive: mesh 0 0\nfacets: 4\n" +
                       Report("dissimilar, closed surface, flat shading", 24, 24, 24, 0, 6, 0, 6, 24, 24, 6)},
  };
  for (const shape_case& c : cases) {
    // Set to a value that cannot pass, so the check below sees only what the run reported.
    int status = -1;
    EXPECT_EQ(Run_probe(c.arguments, &status), c.expected) << c.arguments;
    EXPECT_EQ(status, 0) << c.arguments;
  }
}

TEST(Probe, ReportsVolumesAndBlobs) {
  int status = -1;
  std::string volume = Run_probe("volume 10 0 1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(volume.find("surface: dissimilar, open surface, smooth_shading\n"), std::string::npos) << volume;
  EXPECT_NE(volume.find("euler characteristic: 2\n"), std::string::npos) << volume;
  std::string blob = Run_probe("blob 2 0.25 --facets 5", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(blob.rfind("primitive: blob 2 0.25\nfacets: 5\n", 0), 0u) << blob;
  size_t first = blob.find("surface: dissimilar, closed surface, smooth_shading\n");
  // Must stop the test on failure: npos + 1 wraps to 0, and the second search would then start
  // from the beginning.
  ASSERT_NE(first, std::string::npos) << blob;
  EXPECT_NE(blob.find("surface: dissimilar, closed surface, smooth_shading\n", first + 1), std::string::npos)
      << "one surface per metaball";
  // Counts that no int holds are refused like any other count out of range.
  for (const char* arguments : {"polygon 2", "volume 1", "blob 0", "volume 500", "polygon 1e20", "volume nan",
                                "blob -inf", "polygon 4294967299"}) {
    // The last argument is 2^32 + 3. Cut down to 32 bits it would become 3, a valid polygon, so
    // the range has to be checked before the conversion.
    Run_probe(arguments, &status);
    EXPECT_EQ(status, 2) << arguments;
  }
}

}  // namespace
