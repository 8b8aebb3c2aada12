// The benchmark scene of the ray tracer.
#include "display/install_display.h"
#include "sphere_grid.h"

#include <sstream>

#include "render/video_settings.h"
#include "host/host_window.h"
#include "povray_peer.h"
#include "raster/t3d_backend.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/unit_lists.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

constexpr int kSide = 10;            // spheres along each axis
constexpr float kSpacing = 1.0f;
constexpr float kRadius = 0.35f;
constexpr vector_type kEyePlace{0, -18, 5.5f};
constexpr vector_type kLampPlace{6, -12, 16};
// The grid's middle is (0, 0, 5.5), at squared distance 36 + 144 + 110.25 = 290.25 from the lamp,
// so the light there is 400 / 290.25, about 1.4.
constexpr float kLampBrightness = 20;  // a point light fades as brightness² / distance²: about 1 over the grid

OVHostWindow headless_host(true);
int32_t window_slot = 0;

// Keeps the axes of unit_trans and sets only the origin, so the result shifts without turning or
// scaling.
trans_type Moved(vector_type by) {
  trans_type t = unit_trans;
  t.origin = by;
  return t;
}

template <class Visit>
void For_sphere_centres(Visit visit) {
  // With 10 spheres a side half is 4.5: x and y run from -4.5 to 4.5 and z from 1 to 10. The
  // lowest spheres end at 1 - 0.35 = 0.65, clear of the plane at z = 0, and neighbours are 0.3
  // apart.
  const float half = (kSide - 1) * kSpacing / 2;
  for (int i = 0; i < kSide; i++)
    for (int j = 0; j < kSide; j++)
      for (int k = 0; k < kSide; k++) visit(vector_type{i * kSpacing - half, j * kSpacing - half, k * kSpacing + 1});
}

object_decl_type* Sphere_grid() {
  object_decl_type* grid = New_object();
  For_sphere_centres([](vector_type centre) { Inst_geom_prim(Init_sphere(centre, kRadius, 0, 360, -90, 90)); });
  End_object();
  return grid;
}

// The light sits at the object's own origin; Declare_sphere_grid puts it in place through the
// instance's transform.
object_decl_type* Lamp() {
  object_decl_type* lamp = New_object();
  Inst_geom_prim(Init_point_light(kLampBrightness, true));
  End_object();
  return lamp;
}

}  // namespace

void Open_sphere_grid_view() {
  mainWindow = &headless_host;
  g_strForcedRenderer = "t3d";
  Init_object_units();
  Install_display();
  Install_t3d_rasterizer();
  Init_picture_units();
  Init_picture_driver();
  window_size = kGridPictureSize;
  Set_window_viewing();
  Init_window("sphere grid", &window_slot);
  eye_point = kEyePlace;  // looking along y: shading turns normals towards it
  // World to eye is a shift by the negated eye place, which takes the eye to the origin. The eye's
  // height of 5.5 is halfway between the lowest and highest centres, and the nearest row, at y =
  // -4.5, is 13.5 ahead.
  eye_trans = Moved(-kEyePlace);
}

// The grid and the lamp are complete objects before the scene object opens, so the scene only
// places them. Of the three, the scene alone is placed directly in the group; the others are
// reached through it.
void Declare_sphere_grid() {
  sphere_color = plane_color = white_color;  // the kinds' colours, black until set
  object_decl_type* grid = Sphere_grid();
  object_decl_type* lamp = Lamp();
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Inst_geom_object(grid, unit_trans);
  Inst_geom_prim(Init_plane({0, 0, 0}, {0, 0, 1}));
  Inst_geom_object(lamp, Moved(kLampPlace));
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
}

// Starts from Init_precalc so that a benchmark can call it again with the other setting. The
// octree switch is set ahead of both build steps, so neither runs with the previous choice.
void Make_sphere_grid_structures(bool octrees) {
  Init_precalc();
  g_use_octrees = octrees;
  Make_precalc();
  Make_voxel_space(raytracing_decls_ptr, &eye_trans);
}

// The direction is normalized before the change from eye to world axes. It stays at unit length
// because eye_trans is a pure shift; a scaling there would break the header's promise.
ray_type Sphere_grid_ray(pixel_type pixel) {
  ray_type ray = Project_pixel_to_ray(pixel);
  NormalizeInPlace(&ray.direction);
  coord_axes_type eye;
  Trans_to_axes(&eye, &eye_trans);
  Transform_ray_to_axes(&ray, &eye);
  return ray;
}

std::string Sphere_grid_pov() {
  coord_axes_type eye;
  Trans_to_axes(&eye, &eye_trans);
  std::ostringstream text;
  text << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n" << Pov_camera(eye.inverse, kGridPictureSize)
       << "light_source { " << Pov_vector(kLampPlace) << " color rgb 1 }\n"
       << "plane { " << Pov_vector(z_vector) << ", 0 pigment { color rgb 1 } }\n";
  // Visits the same centres as Sphere_grid, so a change to the spacing or radius reaches both
  // renderers.
  For_sphere_centres([&](vector_type centre) {
    text << "sphere { " << Pov_vector(centre) << ", " << kRadius << " pigment { color rgb 1 } }\n";
  });
  return text.str();
}
