// The comparer's checks of one scene.
#include "picture_check.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "scene_census.h"
#include "scene_inscribed.h"
#include "scene_lights.h"
#include "scene_shrink.h"
#include "scene_text.h"

namespace picture_diff {

namespace {

// The facets of the z-buffer picture compared with the traced one: fine enough that a tessellated outline
// lies within the one-pixel band of the exact one.
constexpr int kFinestFacets = 32;

// How each drawing is made: the renderer, the facets (-1: the scene's own) and whether no light casts shadows.
struct drawing_kind_type {
  const char* name;
  const char* renderer;
  int facets;
  bool shadowless;
};

const drawing_kind_type kDrawings[] = {{"t3d", "t3d", -1, false},
                                       {"ogl", "ogl", -1, false},
                                       {"t3d-32", "t3d", kFinestFacets, false},
                                       {"traced", "t3d", 0, false},
                                       {"t3d-shadowless", "t3d", -1, true}};

// The drawings of each comparison, by comparison.
const char* const kPairs[][2] = {{"t3d", "ogl"}, {"t3d", "ogl"}, {"t3d-32", "traced"}, {"t3d-32", "traced"}};
static_assert(std::size(kPairs) == comparisons, "one pair per comparison");

const drawing_kind_type& Drawing_kind(const std::string& name) {
  for (const drawing_kind_type& kind : kDrawings)
    if (name == kind.name) return kind;
  return kDrawings[0];
}

// The text of a scene as a drawing draws it.
std::string Drawing_text(const scene_type& scene, const drawing_kind_type& kind) {
  int facets = kind.facets < 0 ? scene.picture.facets : kind.facets;
  return Scene_text(kind.shadowless ? Shadowless_lights(scene) : scene, facets);
}

bool Is_colors(comparison_type comparison) { return comparison == ogl_colors || comparison == traced_colors; }

// The table's scope of each kind of thin excuse.
struct thin_scope_type {
  thin_excuse_type kind;
  excuse_scope_type scope;
};

const thin_scope_type kThinScopes[] = {{thin_excuse, thin_features},    {thin_excuse_at_border, thin_features_at_border},
                                       {thin_gap_excuse, thin_gaps},    {line_end_excuse, line_ends},
                                       {thin_line_excuse, thin_lines},  {lone_dot_excuse, lone_dots},
                                       {facet_band_excuse, facet_bands},   {hidden_line_excuse, hidden_lines},
                                       {line_piece_excuse, line_pieces},   {thin_surface_excuse, thin_surfaces}};

// The traced drawing of the scene with its clipped curved surfaces shrunk inside their finest facets, kept
// in the check as "traced-inscribed"; null when it could not be drawn.
const frame_type* Draw_inscribed(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                                 check_type* check) {
  const picture_type& p = scene.picture;
  drawing_type drawn = Draw(settings, name + "/traced-inscribed", Scene_text(Inscribed_scene(scene, kFinestFacets), 0),
                            "t3d", p.width, p.height);
  if (!drawn.drawn) {
    check->error = "traced-inscribed: " + drawn.error;
    return nullptr;
  }
  return &(check->frames["traced-inscribed"] = drawn.frame);
}

// A shape's scene drawn alone by the finding's first drawing or its second, into `frame`; false (with the
// check's error) when it could not be drawn.
bool Draw_alone(const scene_type& shape, const run_settings_type& settings, const std::string& name,
                const finding_type& f, bool first, frame_type* frame, check_type* check) {
  const picture_type& p = shape.picture;
  const char* drawing = first ? First_drawing(f) : Second_drawing(f);
  const drawing_kind_type& kind = Drawing_kind(drawing);
  drawing_type drawn =
      Draw(settings, name + "-" + drawing, Drawing_text(shape, kind), kind.renderer, p.width, p.height);
  if (!drawn.drawn) {
    check->error = std::string(drawing) + " of a shape alone: " + drawn.error;
    return false;
  }
  *frame = drawn.frame;
  return true;
}

// The scene's shapes each drawn alone by the comparison's two drawings, and shaded too with `surfaces`; false
// (with the check's error) when one could not be drawn.
bool Draw_objects(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                  const finding_type& f, bool surfaces, std::vector<object_frames_type>* objects,
                  check_type* check) {
  std::vector<scene_type> shapes = One_shape_scenes(scene);
  for (size_t i = 0; i < shapes.size(); i++) {
    object_frames_type frames;
    std::string shape_name = name + "/shape-" + std::to_string(i);
    scene_type shaded = shapes[i];
    shaded.picture.render_mode = shaded_mode;
    if (!Draw_alone(shapes[i], settings, shape_name, f, true, &frames.a, check) ||
        !Draw_alone(shapes[i], settings, shape_name, f, false, &frames.b, check))
      return false;
    if (surfaces &&
        (!Draw_alone(shaded, settings, shape_name + "-shaded", f, true, &frames.surface_a, check) ||
         !Draw_alone(shaded, settings, shape_name + "-shaded", f, false, &frames.surface_b, check)))
      return false;
    objects->push_back(frames);
  }
  return true;
}

// The scene's shapes' surfaces each drawn alone kFineScale times larger by the comparison's two drawings, into
// `objects` (drawn alone in the same order); false (with the check's error) when one could not be drawn.
bool Draw_fine_objects(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                       const finding_type& f, std::vector<object_frames_type>* objects, check_type* check) {
  std::vector<scene_type> shapes = One_shape_scenes(scene);
  for (size_t i = 0; i < shapes.size(); i++) {
    scene_type fine = shapes[i];
    fine.picture.render_mode = shaded_mode;
    fine.picture.width *= kFineScale;
    fine.picture.height *= kFineScale;
    std::string shape_name = name + "/shape-" + std::to_string(i) + "-fine";
    if (!Draw_alone(fine, settings, shape_name, f, true, &(*objects)[i].fine_a, check) ||
        !Draw_alone(fine, settings, shape_name, f, false, &(*objects)[i].fine_b, check))
      return false;
  }
  return true;
}

using rows_type = std::vector<const accepted_difference_type*>;

// The scene keeping only the shapes that some of the rows concern.
scene_type Concerned_shapes(const scene_type& scene, const rows_type& rows) {
  return Keep_shapes(scene, [&rows](const shape_type& shape, shape_place_type place) {
    return std::any_of(rows.begin(), rows.end(), [&](const accepted_difference_type* row) { return row->concerns(shape, place); });
  });
}

// The finding's rows for some shapes: those that concern a shape of the scene; when they concern every shape,
// the first excuses the whole comparison.
void Find_shape_rows(const scene_type& scene, finding_type* f) {
  for (const accepted_difference_type* row : Accepted_differences(scene, f->comparison, shape_pixels))
    if (Census(Concerned_shapes(scene, {row})).shapes > 0) f->shape_rows.push_back(row);
  if (!f->shape_rows.empty() && Census(Concerned_shapes(scene, f->shape_rows)).shapes == Census(scene).shapes)
    f->excused = f->shape_rows.front();
}

// Leaves out the finding's differing pixels near the shapes its rows concern, each drawn by the comparison's
// two drawings; false (with the check's error) when they could not be drawn.
bool Excuse_concerned_shapes(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                             const frame_type& a, finding_type* f, check_type* check) {
  scene_type concerned = Concerned_shapes(scene, f->shape_rows);
  std::vector<frame_type> frames(2);
  if (!Draw_alone(concerned, settings, name + "/concerned", *f, true, &frames[0], check) ||
      !Draw_alone(concerned, settings, name + "/concerned", *f, false, &frames[1], check))
    return false;
  int before = f->mismatch.pixels;
  Excuse_near_shapes(&f->mismatch, a, frames, Pixel_of(scene.picture.background));
  f->shape_pixels_excused = before - f->mismatch.pixels;
  return true;
}

// Leaves out the finding's differing pixels that the scene's point and spot lights change, comparing the two
// drawings with those lights dark (kept in the check with "-dark"); false (with the check's error) when they
// could not be drawn.
bool Excuse_near_light_pixels(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                              const frame_type& a, const frame_type& b, finding_type* f, check_type* check) {
  scene_type dark = Dark_near_lights(scene);
  frame_type a0, b0;
  if (!Draw_alone(dark, settings, name + "/dark", *f, true, &a0, check) ||
      !Draw_alone(dark, settings, name + "/dark", *f, false, &b0, check))
    return false;
  check->frames[std::string(First_drawing(*f)) + "-dark"] = a0;
  check->frames[std::string(Second_drawing(*f)) + "-dark"] = b0;
  int before = f->mismatch.excused;
  // Vertex shading cuts each corner's colour at white before blending the corners, which may change the hue
  // between them.
  bool one_hue = Near_lights_of_one_hue(scene) && scene.picture.shading != vertex_shading;
  Excuse_lit_pixels(&f->mismatch, a, b, a0, b0, Pixel_of(scene.picture.background), kColorTolerance, one_hue);
  f->lit_pixels_excused = f->mismatch.excused - before;
  return true;
}

// Pictures whose surfaces are drawn.
bool Surface_picture(const scene_type& scene) {
  return scene.picture.render_mode == shaded_mode || scene.picture.render_mode == shaded_line_mode;
}

}  // namespace

bool check_type::Disagrees() const {
  return std::any_of(findings.begin(), findings.end(), [](const finding_type& f) { return f.made && f.mismatch.pixels > 0; });
}

bool check_type::Disagrees(comparison_type comparison) const {
  for (const finding_type& f : findings)
    if (f.comparison == comparison && f.made && f.mismatch.pixels > 0) return true;
  return false;
}

const char* First_drawing(const finding_type& f) { return f.shadowless ? "t3d-shadowless" : kPairs[f.comparison][0]; }

const char* Second_drawing(const finding_type& f) { return kPairs[f.comparison][1]; }

check_type Check_scene(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                       const std::vector<comparison_type>& only) {
  check_type check;
  std::set<std::string> needed;
  for (int c = 0; c < comparisons; c++) {
    comparison_type comparison = comparison_type(c);
    if (!only.empty() && std::find(only.begin(), only.end(), comparison) == only.end()) continue;
    if (!Comparison_applies(scene, comparison)) continue;
    finding_type finding;
    finding.comparison = comparison;
    finding.shadowless = comparison == ogl_colors && Casts_shadows(scene);
    finding.excused = Accepted_difference(scene, comparison, whole_comparison);
    for (const thin_scope_type& thin : kThinScopes)
      if (const accepted_difference_type* row = Accepted_difference(scene, comparison, thin.scope)) {
        finding.thin_excused.push_back({thin.kind, row});
        finding.thin_scope |= thin.kind;
      }
    if (!Is_colors(comparison) && Surface_picture(scene)) finding.thin_scope |= surface_cracks;
    finding.light_row = Accepted_difference(scene, comparison, lit_pixels);
    if (!finding.excused) Find_shape_rows(scene, &finding);
    check.findings.push_back(finding);
    if (finding.excused) continue;
    needed.insert(First_drawing(finding));
    needed.insert(Second_drawing(finding));
  }
  const picture_type& p = scene.picture;
  for (const std::string& drawing : needed) {
    const drawing_kind_type& kind = Drawing_kind(drawing);
    if (drawing == "t3d-32" && p.facets == kFinestFacets && check.frames.count("t3d")) {
      check.frames[drawing] = check.frames["t3d"];
      continue;
    }
    drawing_type drawn =
        Draw(settings, name + "/" + drawing, Drawing_text(scene, kind), kind.renderer, p.width, p.height);
    if (!drawn.drawn) {
      check.error = drawing + ": " + drawn.error;
      return check;
    }
    check.frames[drawing] = drawn.frame;
  }
  uint32_t background = Pixel_of(p.background);
  for (finding_type& f : check.findings) {
    if (f.excused) continue;
    const frame_type& a = check.frames[First_drawing(f)];
    const frame_type& b = check.frames[Second_drawing(f)];
    f.mismatch = Is_colors(f.comparison) ? Compare_colors(a, b, background, kColorTolerance)
                                         : Compare_coverage(a, b, background, f.thin_scope);
    f.made = true;
    const frame_type* inscribed = nullptr;
    if (f.mismatch.pixels > 0 && (f.thin_scope & facet_band_excuse)) {
      if (!(inscribed = Draw_inscribed(scene, settings, name, &check))) return check;
      f.mismatch = Compare_coverage(a, b, background, f.thin_scope, inscribed);
    }
    bool by_shapes = f.mismatch.pixels > 0 && (f.thin_scope & (thin_excuse | hidden_line_excuse | line_piece_excuse | thin_surface_excuse));
    if (by_shapes || f.mismatch.unchecked > 0) {
      std::vector<object_frames_type> objects;
      bool surfaces = (f.thin_scope & (hidden_line_excuse | line_piece_excuse)) || p.render_mode == shaded_line_mode;
      if (!Draw_objects(scene, settings, name, f, surfaces, &objects, &check))
        return check;
      f.mismatch = Compare_coverage(a, b, background, f.thin_scope, inscribed, &objects);
      if (f.mismatch.cracks > 0) {
        if (!Draw_fine_objects(scene, settings, name, f, &objects, &check)) return check;
        f.mismatch = Compare_coverage(a, b, background, f.thin_scope, inscribed, &objects);
      }
    }
    if (f.mismatch.pixels > 0 && f.light_row && !Excuse_near_light_pixels(scene, settings, name, a, b, &f, &check))
      return check;
    if (f.mismatch.pixels > 0 && !f.shape_rows.empty() &&
        !Excuse_concerned_shapes(scene, settings, name, a, &f, &check))
      return check;
  }
  return check;
}

}  // namespace picture_diff
