// The table of accepted differences. Each row says the rule that makes two renderers differ; a row is added
// only for a difference the player's rules require, never to quiet a fault.
#include "accepted_differences.h"

#include <algorithm>
#include <iterator>

#include "scene_census.h"
#include "scene_inscribed.h"
#include "scene_lights.h"

namespace picture_diff {

namespace {

// Decides which comparisons between renderers suit a scene and which differences in them are
// excused. The table kAcceptedDifferences drives the second part: a row holds a mask of
// comparisons, the scope of what it excuses, a test on the scene and, in some rows, a test on
// single shapes. Predicates defined ahead of the table serve as those tests. Accepted_differences
// picks rows by mask, scope and scene test; the shape test is carried in the row and not called
// here. Comparison_applies does not consult the table.
bool Point_or_spot_light(const scene_type& scene) {
  census_type census = Census(scene);
  return census.light_kind[point_light] || census.light_kind[spot_light];
}

bool Shaded_picture(const scene_type& scene) { return scene.picture.render_mode == shaded_mode; }

// Holds for every mode but shaded_mode, so shaded_line_mode and pointplot_mode count as well.
// Lined_picture is the narrower test that leaves out point plots, and Hidden_line_picture the one
// that asks for surfaces hiding each other.
bool Line_picture(const scene_type& scene) { return scene.picture.render_mode != shaded_mode; }

// Pictures whose edges or outlines are drawn as lines.
bool Lined_picture(const scene_type& scene) {
  return scene.picture.render_mode != shaded_mode && scene.picture.render_mode != pointplot_mode;
}

// Pictures of surfaces hidden by each other whose outlines are drawn as lines.
bool Hidden_line_picture(const scene_type& scene) {
  return scene.picture.render_mode == hidden_line_mode || scene.picture.render_mode == shaded_line_mode;
}

bool Shaded_line_picture(const scene_type& scene) { return scene.picture.render_mode == shaded_line_mode; }

bool Plane_shape(const scene_type& scene) { return Census(scene).shape_kind[plane_shape]; }

bool Pixel_shading(const scene_type& scene) { return scene.picture.shading == pixel_shading; }

bool Vertex_shading(const scene_type& scene) { return scene.picture.shading == vertex_shading; }

// Wider than Vertex_shading, since it takes in face shading too. The rows that use it are about
// lighting worked out for a face or its corners and not for each pixel.
bool Not_pixel_shading(const scene_type& scene) { return scene.picture.shading != pixel_shading; }

// Both conditions are needed: pixel shading lights each pixel by itself, and only a light with a
// position changes its distance and direction across a flat face.
bool Near_lights_not_pixel_shading(const scene_type& scene) {
  return Not_pixel_shading(scene) && Point_or_spot_light(scene);
}

// Shapes whose faces carry their own corner normals and may have more than three corners.
const shape_kind_type kManyCorneredSmoothKinds[] = {mesh_shape,  shaded_polygon_shape, patch_shape,
                                                     nurbs_shape, volume_shape,         blob_shape};

// One shape of a listed kind is enough. Many_cornered_smooth_shape asks the same of a single shape
// from the same array, so a kind added there changes the scene test and the shape test together.
// The census is taken once and captured by reference, not counted anew for each kind.
bool Many_cornered_smooth_faces(const scene_type& scene) {
  census_type census = Census(scene);
  return std::any_of(std::begin(kManyCorneredSmoothKinds), std::end(kManyCorneredSmoothKinds),
                     [&census](shape_kind_type kind) { return census.shape_kind[kind]; });
}

bool Clipping_plane(const scene_type& scene) { return Census(scene).clips > 0; }

// Shapes whose corners carry normals that differ: all but the flat kinds.
bool Smooth_faced(const shape_type& shape, shape_place_type) {
  // The flat kinds are listed and all others pass, so a new kind counts as smooth until it is
  // named here. shaded_triangle_shape passes although its face is flat, because the question is
  // about the normals at its corners; Flat_shapes_only asks about the surface and counts it as
  // flat.
  for (shape_kind_type kind : {triangle_shape, parallelogram_shape, block_shape, polygon_shape, disk_shape, ring_shape,
                               plane_shape})
    if (shape.kind == kind) return false;
  return true;
}

bool Many_cornered_smooth_shape(const shape_type& shape, shape_place_type) {
  return std::find(std::begin(kManyCorneredSmoothKinds), std::end(kManyCorneredSmoothKinds), shape.kind) !=
         std::end(kManyCorneredSmoothKinds);
}

// This test and the next read only the place, since a shape's kind does not tell whether it is
// clipped or plain where it stands.
bool Clipped_shape(const shape_type&, shape_place_type place) { return place.clipped; }

bool Shiny_shape(const shape_type&, shape_place_type place) { return !place.plain; }

// Highlights, transparency or mirrors.
bool Shiny_scene(const scene_type& scene) {
  census_type census = Census(scene);
  return census.specular || census.transparent || census.reflective;
}

bool Plane_kind(const shape_type& shape, shape_place_type) { return shape.kind == plane_shape; }

// Gives each comparison a bit of its own, so that one row can cover several. In the order of
// kComparisonNames, Bit(ogl_colors) | Bit(traced_colors) is 2 | 8 = 10.
constexpr unsigned Bit(comparison_type comparison) { return 1u << comparison; }

// The shape test is set in the rows of scope shape_pixels and is nullptr in all others. Moving a
// row can change which one Accepted_difference returns. To follow the facet row's formula, take a
// sphere of radius 100 pixels: the sag is up to 100 (1 - cos² (π / 64)), about 0.24 pixel. A plane
// at d = 99 leaves a circle of r = √199, about 14.1, which shrinks by up to 100 / 14.1 times the
// sag, about 1.7 pixels.
const accepted_difference_type kAcceptedDifferences[] = {
    {"OpenGL's own light falloff", Bit(ogl_colors), lit_pixels, Point_or_spot_light, nullptr,
     "OpenGL fades point and spot lights by its attenuation 1 / (0.75 + d + 2 d²) and a spot light by the "
     "cosine to its axis, where the software lights fade with the square of the distance and ramp linearly "
     "inside the cone: how much light they add differs, not its hue"},
    {"OpenGL's flat pixel shading", Bit(ogl_colors), shape_pixels, Pixel_shading, Smooth_faced,
     "OpenGL's surface drawing uses its smooth shade model for vertex shading only: a pixel-shaded picture is "
     "drawn flat there, where the software path interpolates the normals across each face"},
    {"OpenGL's triangles in vertex shading", Bit(ogl_colors), shape_pixels, Vertex_shading, Smooth_faced,
     "in vertex shading the software path interpolates a face's corner colours along its scan lines, OpenGL "
     "across the triangles it cuts the face into: inside a face of more than three corners they differ"},
    {"the ray tracer's triangles in smooth faces", Bit(traced_colors), shape_pixels, Many_cornered_smooth_faces,
     Many_cornered_smooth_shape,
     "the software path interpolates a face's corner normals along its scan lines, the ray tracer across the "
     "triangles it cuts the face into: inside a face of more than three corners they differ"},
    {"OpenGL's one-sided closed surfaces", Bit(ogl_colors), shape_pixels, Clipping_plane, Clipped_shape,
     "OpenGL lights a closed surface on its outside only, also where a clipping plane opens it, where the software "
     "path lights both sides of every surface that clipping planes cut"},
    {"each renderer's own highlights, transparency and mirrors", Bit(ogl_colors) | Bit(traced_colors), shape_pixels,
     Shiny_scene, Shiny_shape,
     "the renderers' highlights, blending of transparent surfaces and mirrors follow each one's own law: the "
     "colours of plain diffuse surfaces are compared"},
    {"the z-buffer's lights at a face's corners", Bit(traced_colors), lit_pixels, Near_lights_not_pixel_shading,
     nullptr,
     "face shading lights a face at one corner and vertex shading at each corner, where the ray tracer lights "
     "every point: a point or spot light's distance and direction change across a face, also a flat one, and so "
     "how much light it adds, not its hue"},
    {"the ray tracer's exact normals", Bit(traced_colors), shape_pixels, Not_pixel_shading, Smooth_faced,
     "the ray tracer lights every point of a curved surface with its own normal, the z-buffer's face and vertex "
     "shading light facets and corners: they are compared with pixel shading only"},
    {"the z-buffer's sampling points", Bit(ogl_coverage) | Bit(traced_coverage), thin_features, Shaded_picture, nullptr,
     "the z-buffer samples row i and column j of a surface at its lower right corner (i + 1, j + 1), where OpenGL "
     "and the ray tracer sample the pixel's centre: a surface, or a slit in one, thinner than a pixel is met at other "
     "pixels"},
    {"the z-buffer's sampling points under lines", Bit(ogl_coverage), thin_surfaces, Shaded_line_picture, nullptr,
     "the z-buffer samples a surface at each pixel's lower right corner, OpenGL at its centre: in a shaded-line "
     "picture too, a sliver of a surface thinner than a pixel (such as what two clipping planes leave of a face) "
     "is met at other pixels"},
    {"the z-buffer's sampling points at the border", Bit(ogl_coverage), thin_features_at_border, Line_picture, nullptr,
     "the software path's pixels lie half a pixel up and to the left of OpenGL's (it samples a pixel at its lower "
     "right corner): a line that grazes the frame's border is cut off at other pixels"},
    {"gaps between the z-buffer's lines", Bit(ogl_coverage), thin_gaps, Lined_picture, nullptr,
     "the software path draws a line through the pixels its ends round to and a silhouette as a rectangle that "
     "reaches a pixel to each side and beyond each end, where OpenGL draws a line by its pixel centres and a wide "
     "line as columns or rows two pixels long: between close lines, and in a slit between shaded surfaces whose "
     "outlines are drawn, a gap one pixel wide falls at another pixel, or is closed in one renderer and open in "
     "the other"},
    {"the z-buffer's square line ends", Bit(ogl_coverage), line_ends, Hidden_line_picture, nullptr,
     "the software path draws a wide line as a quadrilateral that reaches its width beyond each end, where OpenGL "
     "draws a wide line without caps: the software path's line goes on up to two pixels past OpenGL's end, and "
     "closes gaps thinner than a pixel that OpenGL's lines leave open"},
    {"silhouettes over faces thinner than a pixel", Bit(ogl_coverage), thin_lines, Hidden_line_picture, nullptr,
     "the software path draws each face's outline right after the face, with the faces drawn later pushed back, "
     "where OpenGL fills the depth of all faces first and then draws the lines pushed forward: where faces are "
     "thinner than a pixel, each renderer loses other pixels of a thin outline to the faces nearer than it"},
    {"the z-buffer's dots for objects smaller than a pixel", Bit(ogl_coverage), lone_dots, Hidden_line_picture, nullptr,
     "the software path's quadrilateral around a line reaches its width beyond each end, so an object smaller "
     "than a pixel leaves a dot or a small cross, where OpenGL's uncapped wide lines may meet no pixel centre"},
    {"lines along the z-buffer's outlines", Bit(ogl_coverage), hidden_lines, Hidden_line_picture, nullptr,
     "the software path samples a surface at each pixel's lower right corner, OpenGL at its centre, so a nearer "
     "surface's outline is met half a pixel apart: a line that runs within a pixel of that outline is hidden "
     "behind it at the pixels where one renderer's drawing of the surface covers the line and the other's does "
     "not"},
    {"lines a pixel's depth change behind a face", Bit(ogl_coverage), line_pieces, Hidden_line_picture, nullptr,
     "every renderer pushes a face behind its lines by the face's depth change over a pixel, and tests each line "
     "pixel at its own sampling point (the software path at the pixel's lower right corner, OpenGL at its centre): "
     "a line that lies about that far behind another shape's face shows through it in short pieces at other "
     "pixels"},
    {"faceted cuts of curved surfaces", Bit(traced_coverage), facet_bands, Clipped_quadric, nullptr,
     "the z-buffer draws a curved surface as facets whose corners lie on it (32 at most), the ray tracer the exact "
     "surface: a face sags inside it by up to R (1 - cos² (π / 64)) on a sphere of radius R, and where a clipping "
     "plane cuts the sphere at d from its centre the cut circle of radius r = √(R² - d²) shrinks by up to R / r "
     "times the sag, more than a pixel near the rim; so too on cylinders and cones"},
    {"planes are squares in the z-buffer", Bit(traced_coverage) | Bit(traced_colors), shape_pixels, Plane_shape,
     Plane_kind,
     "the z-buffer pictures draw a plane as its tessellated unit square, from -1 to 1 in its own frame, where the "
     "ray tracer meets the whole unbounded plane"},
};

// Indexed by comparison_type, so the names must follow the order of the enumeration. The assertion
// below checks their number only: two names swapped would still compile.
const char* const kComparisonNames[] = {"ogl-coverage", "ogl-colors", "traced-coverage", "traced-colors"};
static_assert(std::size(kComparisonNames) == comparisons, "one name per comparison");

// Shapes whose drawn faces lie on the surfaces that the ray tracer meets.
bool Flat_shapes_only(const census_type& census) {
  // Each kind the scene holds must be one of the seven named here, and a scene without shapes
  // passes. plane_shape is left out although it is flat, because the z-buffer draws a square of it
  // where the ray tracer meets the whole plane.
  for (int kind = 0; kind < shape_kinds; kind++)
    if (census.shape_kind[kind] &&
        !(kind == triangle_shape || kind == shaded_triangle_shape || kind == parallelogram_shape ||
          kind == block_shape || kind == polygon_shape || kind == disk_shape || kind == ring_shape))
      return false;
  return true;
}

// No shadows, whether a point lies in one depending on every shape of the scene; but shadows on the traced colours
// of flat shapes in pixel shading: the z-buffer shades each pixel with the ray tracer's shadow rays, started on the
// face it draws (a facet of a curved surface lies inside it and shadows itself). Face and vertex shading send them
// from a face's corners, which a shadow's edge may leave on either side of a point.
bool Traced_shadows_known(const scene_type& scene) {
  // A scene that casts no shadows passes whatever its shapes and shading. With shadows, a scene of
  // blocks passes in pixel shading but not in face or vertex shading, and one mesh among the
  // blocks makes it fail in all of them.
  return !Casts_shadows(scene) || (Flat_shapes_only(Census(scene)) && scene.picture.shading == pixel_shading);
}

}  // namespace

// The argument must be a real comparison: comparisons is the count and has no entry in the array.
const char* Comparison_name(comparison_type comparison) { return kComparisonNames[comparison]; }

const char* Scope_name(excuse_scope_type scope) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a scope is added without a name. The return after the switch serves values outside the
  // enumeration.
  switch (scope) {
    case whole_comparison:
      // The excuse covers the comparison as a whole, so there is no part of the picture to name.
      return "";
    case shape_pixels:
      return "the shapes concerned";
    case thin_features:
      return "thin features";
    case thin_features_at_border:
      return "thin features at the border";
    case thin_gaps:
      return "gaps";
    case line_ends:
      return "line ends";
    case thin_lines:
      return "thin lines";
    case lone_dots:
      return "lone dots";
    case facet_bands:
      return "between exact and inscribed surfaces";
    case hidden_lines:
      return "lines along nearer outlines";
    case lit_pixels:
      return "pixels the point and spot lights change";
    case line_pieces:
      return "pieces of lines behind faces";
    case thin_surfaces:
      return "thin features of one surface";
  }
  return "";
}

// OpenGL's coverage is compared in every mode, while the ray tracer is compared in shaded_mode
// only. A shaded_line_mode picture thus has both OpenGL comparisons and neither traced one. Traced
// colours also need shadows that both sides work out alike, which Traced_shadows_known decides.
bool Comparison_applies(const scene_type& scene, comparison_type comparison) {
  bool shaded = scene.picture.render_mode == shaded_mode;
  switch (comparison) {
    case ogl_coverage:
      return true;
    case traced_coverage:
      return shaded;
    case ogl_colors:
      return shaded || scene.picture.render_mode == shaded_line_mode;
    case traced_colors:
      return shaded && Traced_shadows_known(scene);
    // This is the number of comparisons and not one of them; naming it keeps the switch complete,
    // and the answer is false.
    case comparisons:
      break;
  }
  return false;
}

// Returns the matching rows in table order, or an empty vector when nothing is excused. The
// pointers lead into the constant table, so they stay valid after the vector is gone. The mask and
// the scope are tested before holds is called, because many of the scene tests take a census of
// the whole scene.
std::vector<const accepted_difference_type*> Accepted_differences(const scene_type& scene,
                                                                 comparison_type comparison, excuse_scope_type scope) {
  std::vector<const accepted_difference_type*> rows;
  // The loop variable must stay a reference: its address goes into the result, and a copy would
  // end with each turn of the loop.
  for (const accepted_difference_type& row : kAcceptedDifferences)
    if ((row.comparisons & Bit(comparison)) && row.scope == scope && row.holds(scene)) rows.push_back(&row);
  return rows;
}

// Gives only the first matching row, or nullptr when there is none. For a vertex-shaded scene with
// a clipping plane, ogl_colors and shape_pixels match the row on triangles in vertex shading as
// well as the later one on one-sided closed surfaces, and the former is returned. Code that needs
// the shape tests of all matching rows has to use Accepted_differences.
const accepted_difference_type* Accepted_difference(const scene_type& scene, comparison_type comparison,
                                                    excuse_scope_type scope) {
  std::vector<const accepted_difference_type*> rows = Accepted_differences(scene, comparison, scope);
  return rows.empty() ? nullptr : rows.front();
}

int Accepted_difference_count() { return int(std::size(kAcceptedDifferences)); }

// The row must lie from 0 to Accepted_difference_count() - 1, which is 18 for the 19 rows above.
// Together the two functions let a caller visit every row, whether or not it holds for some scene.
const accepted_difference_type& Accepted_difference_row(int row) { return kAcceptedDifferences[row]; }

}  // namespace picture_diff
