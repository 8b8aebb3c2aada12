// The comparer's sessions.
#include "diff_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "picture_check.h"
#include "scene_census.h"
#include "scene_shapes.h"
#include "scene_shrink.h"
#include "scene_text.h"

namespace picture_diff {

namespace {

namespace fs = std::filesystem;

// What a session keeps of one entry.
struct result_type {
  std::string line;                                        // the line printed for it
  bool drawn = false;                                      // every drawing was made
  std::vector<comparison_type> disagreeing;                // comparisons that found differing pixels
  std::vector<comparison_type> made;                       // comparisons made
  std::vector<const accepted_difference_type*> excused;    // rows that excused comparisons
};

// Scene_summary indexes these tables directly with the scene's fields, so the names must stand in
// the order of the enumerators. Only the scene kinds have their count checked at compile time.
const char* const kModeNames[] = {"pointplot", "wireframe", "hidden_line", "shaded", "shaded_line"};
const char* const kShadingNames[] = {"face", "vertex", "pixel"};
const char* const kCameraNames[] = {"outside", "grazing", "inside", "near", "far"};
const char* const kKindNames[] = {"mixed", "colors", "flat groups", "shared edges", "far objects", "near and far"};
static_assert(std::size(kKindNames) == scene_kinds, "one name per scene kind");

// The colon is replaced because Windows forbids it in file names: "12:0,3" gives "seed-12-0_3".
// The same name serves for the work folder and for the folder of saved results.
std::string Folder_name(const std::string& entry) {
  std::string name = "seed-" + entry;
  std::replace(name.begin(), name.end(), ':', '-');
  std::replace(name.begin(), name.end(), ',', '_');
  return name;
}

std::string Scene_summary(const scene_type& scene) {
  const picture_type& p = scene.picture;
  census_type census = Census(scene);
  return std::string(kKindNames[scene.kind]) + " " + std::to_string(p.width) + "x" + std::to_string(p.height) + " " +
         kModeNames[p.render_mode] + "/" + kShadingNames[p.shading] + " " + kCameraNames[p.camera] + " facets " +
         std::to_string(p.facets) + ", " + std::to_string(census.shapes) + " shapes, " +
         std::to_string(census.clips) + " clips, depth " + std::to_string(census.depth);
}

// The primitive kinds a scene holds, for a shrunk scene's line: "(torus, block)".
std::string Kinds_text(const scene_type& scene) {
  // The census marks each kind as present or not, so a kind is named once however many shapes have
  // it, in the order of the enumeration.
  census_type census = Census(scene);
  std::string kinds;
  for (int k = 0; k < shape_kinds; k++)
    if (census.shape_kind[k]) kinds += std::string(kinds.empty() ? "" : ", ") + Shape_name(shape_kind_type(k));
  return "(" + kinds + ")";
}

// The position is the first differing pixel by row, then by column, as Mark keeps it; the count
// leaves out excused pixels.
std::string Finding_text(const finding_type& f) {
  return std::string(Comparison_name(f.comparison)) + " " + std::to_string(f.mismatch.pixels) + " px from " +
         std::to_string(f.mismatch.first_h) + "," + std::to_string(f.mismatch.first_v);
}

// Saves a scene's texts, frames and difference pictures into a folder.
void Save(const fs::path& folder, const scene_type& scene, const check_type& check, const std::string& report) {
  // Creates missing parent folders too and accepts a folder that already exists.
  fs::create_directories(folder);
  std::ofstream(folder / "scene.txt") << Scene_text(scene, scene.picture.facets);
  if (check.frames.count("traced")) std::ofstream(folder / "traced.txt") << Scene_text(scene, 0);
  for (const auto& [drawing, frame] : check.frames) Write_frame((folder / (drawing + ".png")).string(), frame);
  // A finding that was made must have both its drawings among the frames, since at() throws on a
  // missing one.
  for (const finding_type& f : check.findings)
    if (f.made && f.mismatch.pixels > 0)
      Write_frame((folder / (std::string(Comparison_name(f.comparison)) + ".png")).string(),
                  Difference_picture(check.frames.at(First_drawing(f)),
                                     check.frames.at(Second_drawing(f)), f.mismatch));
  std::ofstream(folder / "report.txt") << report << "\n";
}

// The differing pixels of a comparison in a check (0 when it was not made).
int Differing_pixels(const check_type& check, comparison_type comparison) {
  for (const finding_type& f : check.findings)
    if (f.comparison == comparison && f.made) return f.mismatch.pixels;
  // A comparison no longer made on a smaller scene thus counts as agreeing, and the shrinking does
  // not follow it.
  return 0;
}

// Shrinks the scene for one disagreeing comparison and saves the smallest scene; returns its entry. A smaller
// scene still disagrees when it differs in a quarter of the pixels (20 at most) that the whole scene did, so
// that the shrinking keeps the disagreement it started from rather than drifting to a stray pixel.
std::string Shrink_and_save(const scene_type& scene, comparison_type comparison, int pixels,
                            const session_settings_type& s, const std::string& work_name, const fs::path& folder) {
  // 200 differing pixels ask for 20, 40 ask for 10, and 3 ask for 1; without the lower bound of 1,
  // a quarter of 3 would round to 0 and every smaller scene would pass.
  int enough = std::max(1, std::min(pixels / 4, 20));
  auto disagrees = [&](const scene_type& smaller) {
    return Differing_pixels(Check_scene(smaller, s.run, work_name, {comparison}), comparison) >= enough;
  };
  std::vector<int> kept = Shrink(scene, disagrees);
  scene_type smallest = Keep_leaves(scene, kept);
  // The test above keeps only a pixel count, so the smallest scene is checked once more to get the
  // frames and findings to save.
  check_type check = Check_scene(smallest, s.run, work_name, {comparison});
  std::string entry = Entry_text(smallest);
  std::string report = entry + "  " + Scene_summary(smallest) + " " + Kinds_text(smallest);
  for (const finding_type& f : check.findings)
    if (f.made && f.mismatch.pixels > 0) report += "\n" + Finding_text(f);
  // One subfolder per comparison, so that shrinking the same scene for two comparisons keeps both
  // results.
  Save(folder / ("shrunk-" + std::string(Comparison_name(comparison))), smallest, check, report);
  return entry + " " + Kinds_text(smallest);
}

// Runs on a worker thread and prints nothing; all it reports goes into the returned result. Its
// folders are named after the entry, which keeps scenes checked at the same time apart.
result_type Check_entry(const std::string& entry, const session_settings_type& s) {
  result_type result;
  scene_type scene;
  // The result keeps drawn false, so a bad entry counts among the scenes that failed to draw and
  // makes the session return 1.
  if (!Parse_entry(entry, &scene)) {
    result.line = entry + "  not a seed";
    return result;
  }
  auto start = std::chrono::steady_clock::now();
  std::string work_name = Folder_name(entry);
  check_type check = Check_scene(scene, s.run, work_name);
  std::string line = entry + "  " + Scene_summary(scene);
  fs::path folder = fs::path(s.out_folder) / work_name;
  result.drawn = check.error.empty();
  for (const finding_type& f : check.findings) {
    if (f.excused) result.excused.push_back(f.excused);
    // The row is listed only if it really left out pixels, and once even if several comparisons
    // used it.
    if (f.lit_pixels_excused > 0 &&
        std::find(result.excused.begin(), result.excused.end(), f.light_row) == result.excused.end())
      result.excused.push_back(f.light_row);
    if (f.shape_pixels_excused > 0)
      for (const accepted_difference_type* row : f.shape_rows)
        if (std::find(result.excused.begin(), result.excused.end(), row) == result.excused.end())
          result.excused.push_back(row);
    // excused_kinds holds the kinds that left out at least one pixel, so a row that applies to the
    // scene but excused nothing is not listed.
    for (const thin_row_type& thin : f.thin_excused)
      if (f.made && (f.mismatch.excused_kinds & thin.kind) &&
          std::find(result.excused.begin(), result.excused.end(), thin.row) == result.excused.end())
        result.excused.push_back(thin.row);
    if (f.made && f.mismatch.pixels > 0) result.disagreeing.push_back(f.comparison);
    if (f.made) result.made.push_back(f.comparison);
  }
  if (!result.drawn) {
    // Only the first line of the error fits the one line per entry; the report file gets the whole
    // text.
    line += "  FAILED " + check.error.substr(0, check.error.find('\n'));
    Save(folder, scene, check, line + "\n" + check.error);
  } else if (!result.disagreeing.empty()) {
    std::string details;
    for (const finding_type& f : check.findings)
      if (f.made && f.mismatch.pixels > 0) details += "  " + Finding_text(f);
    // Saved before the shrinking, so the report holds the findings but not the shrunk entries,
    // which appear only in the printed line.
    Save(folder, scene, check, line + details);
    line += "  DIFFERS" + details;
    if (s.shrink)
      for (comparison_type c : result.disagreeing)
        line += "  shrunk " + std::string(Comparison_name(c)) + " " +
                Shrink_and_save(scene, c, Differing_pixels(check, c), s, work_name, folder);
    line += "  saved in " + folder.string();
  } else {
    line += "  agrees";
  }
  for (const accepted_difference_type* row : result.excused) line += "  (" + std::string(row->name) + ")";
  // With an error code the removal does not throw, so a work folder that cannot be deleted leaves
  // the result as it is. It comes last because the shrinking draws under the same work name.
  std::error_code ignored;
  fs::remove_all(fs::path(s.run.work_folder) / work_name, ignored);
  // The time includes the shrinking and saving.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char time[32];
  std::snprintf(time, sizeof time, "  %.1f s", seconds);
  result.line = line + time;
  return result;
}

// Of 10 scenes with 9 drawn and 7 agreeing, it reports 7 agree, 2 disagree and 1 failed. The maps
// sort the lines below by name.
void Print_summary(const std::vector<result_type>& results, double seconds) {
  int drawn = 0, agreeing = 0;
  std::map<std::string, int> by_comparison, made, by_row;
  for (const result_type& r : results) {
    drawn += r.drawn;
    agreeing += r.drawn && r.disagreeing.empty();
    for (comparison_type c : r.disagreeing) by_comparison[Comparison_name(c)]++;
    for (comparison_type c : r.made) made[Comparison_name(c)]++;
    for (const accepted_difference_type* row : r.excused) by_row[row->name]++;
  }
  std::printf("\n%zu scenes in %.0f s: %d agree, %zu disagree, %zu failed to draw\n", results.size(), seconds,
              agreeing, size_t(drawn - agreeing), results.size() - size_t(drawn));
  for (const auto& [name, count] : made) std::printf("  %-16s compared in %d scenes\n", name.c_str(), count);
  for (const auto& [name, count] : by_comparison) std::printf("  %-16s disagrees in %d scenes\n", name.c_str(), count);
  for (const auto& [name, count] : by_row) std::printf("  excused in %d scenes: %s\n", count, name.c_str());
}

}  // namespace

// Workers take entries from a shared counter, check them without the lock, then store and print
// under it.
int Run_session(const std::vector<std::string>& entries, const session_settings_type& settings) {
  auto start = std::chrono::steady_clock::now();
  std::vector<result_type> results(entries.size());
  // Needs the mutex even for different elements, as vector<bool> packs several flags into one
  // word.
  std::vector<bool> done(entries.size(), false);
  std::atomic<size_t> next{0};
  std::mutex print;
  size_t printed = 0;
  auto work = [&] {
    // Each increment hands an index to one thread only; a thread stops when its index is past the
    // end.
    for (size_t i; (i = next++) < entries.size();) {
      result_type result = Check_entry(entries[i], settings);
      std::lock_guard<std::mutex> lock(print);
      results[i] = result;
      done[i] = true;
      // Prints the unbroken run of finished entries. If entries 1 and 2 finish before 0, nothing
      // is printed until 0 is done; then all three lines come out in order.
      for (; printed < entries.size() && done[printed]; printed++) std::printf("%s\n", results[printed].line.c_str());
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> threads;
  // Zero or negative jobs still start one thread.
  for (int j = 0; j < std::max(settings.jobs, 1); j++) threads.emplace_back(work);
  // After the joins no worker is left, so the results can be read without the lock.
  for (std::thread& t : threads) t.join();
  Print_summary(results, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // An empty list of entries counts as success and returns 0.
  bool clean = std::all_of(results.begin(), results.end(), [](const result_type& r) { return r.drawn && r.disagreeing.empty(); });
  return clean ? 0 : 1;
}

}  // namespace picture_diff
