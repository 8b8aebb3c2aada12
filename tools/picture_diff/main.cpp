// picture_diff: random picture scenes drawn by t3d, OpenGL and the ray tracer, and compared.
//
//   picture_diff text ENTRY [FACETS]             the program text of a scene (at its own facets unless given)
//   picture_diff check [OPTIONS] ENTRY...         checks scenes: ENTRY is SEED or SEED:LEAF,LEAF,...
//   picture_diff run [OPTIONS] FIRST COUNT        checks the scenes of seeds FIRST .. FIRST + COUNT - 1
//   picture_diff table                            prints the table of accepted differences
//
// Options: --jobs N (scenes at once), --out DIR (where disagreeing scenes are saved), --no-shrink,
// --timeout SECONDS (per drawing), --bin DIR (where orvplay and ovvm are; by default beside this program).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "accepted_differences.h"
#include "diff_session.h"
#include "scene_shrink.h"
#include "scene_text.h"

namespace {

namespace fs = std::filesystem;
using namespace picture_diff;

int Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  picture_diff text ENTRY [FACETS]\n"
               "  picture_diff check [--jobs N] [--out DIR] [--no-shrink] [--timeout S] [--bin DIR] ENTRY...\n"
               "  picture_diff run [--jobs N] [--out DIR] [--no-shrink] [--timeout S] [--bin DIR] FIRST COUNT\n"
               "  picture_diff table\n"
               "ENTRY is a seed, or SEED:A,B,... for the seed's scene keeping only leaves A, B, ...\n");
  return 2;
}

int Text(const std::vector<std::string>& args) {
  scene_type scene;
  if (args.empty() || !Parse_entry(args[0], &scene)) return Usage();
  int facets = args.size() > 1 ? std::atoi(args[1].c_str()) : scene.picture.facets;
  std::fputs(Scene_text(scene, facets).c_str(), stdout);
  return 0;
}

int Table() {
  for (int i = 0; i < Accepted_difference_count(); i++) {
    const accepted_difference_type& row = Accepted_difference_row(i);
    std::string excused;
    for (int c = 0; c < comparisons; c++)
      if (row.comparisons & (1u << c)) excused += std::string(excused.empty() ? "" : ", ") + Comparison_name(comparison_type(c));
    std::string scope = Scope_name(row.scope);
    std::printf("%s (%s%s): %s\n", row.name, excused.c_str(), scope.empty() ? "" : (", " + scope).c_str(), row.reason);
  }
  return 0;
}

// Reads the options into the settings and leaves the other arguments; false for a bad option.
bool Read_options(const std::vector<std::string>& args, const std::string& program, session_settings_type* s,
                  std::vector<std::string>* rest) {
  std::string bin = fs::absolute(fs::path(program)).parent_path().string();
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    bool valued = a == "--jobs" || a == "--out" || a == "--timeout" || a == "--bin";
    if (valued && i + 1 == args.size()) return false;
    if (a == "--jobs") {
      s->jobs = std::atoi(args[++i].c_str());
    } else if (a == "--out") {
      s->out_folder = args[++i];
    } else if (a == "--timeout") {
      s->run.timeout_seconds = std::atof(args[++i].c_str());
    } else if (a == "--bin") {
      bin = args[++i];
    } else if (a == "--no-shrink") {
      s->shrink = false;
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else {
      rest->push_back(a);
    }
  }
  s->run.orvplay = bin + "/orvplay";
  s->run.ovvm = bin + "/ovvm";
  return true;
}

// Runs a session in a fresh work folder, removed afterwards.
int Session(const std::vector<std::string>& entries, const session_settings_type& settings) {
  session_settings_type s = settings;
  std::string work = (fs::temp_directory_path() / "picture-diff-XXXXXX").string();
  if (!mkdtemp(work.data())) {
    std::perror("picture_diff: work folder");
    return 2;
  }
  s.run.work_folder = work;
  int status = Run_session(entries, s);
  fs::remove_all(work);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "text") return Text(args);
  if (command == "table") return Table();
  session_settings_type settings;
  std::vector<std::string> rest;
  if (!Read_options(args, argv[0], &settings, &rest)) return Usage();
  if (command == "check" && !rest.empty()) return Session(rest, settings);
  if (command == "run" && rest.size() == 2) {
    unsigned long first = std::strtoul(rest[0].c_str(), nullptr, 10), count = std::strtoul(rest[1].c_str(), nullptr, 10);
    std::vector<std::string> entries;
    for (unsigned long seed = first; seed < first + count; seed++) entries.push_back(std::to_string(seed));
    return Session(entries, settings);
  }
  return Usage();
}
