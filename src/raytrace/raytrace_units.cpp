// Least start-ups and entries of the ray tracer's scan units.
#include "raytrace/raytrace_units.h"

#include "display/drawing_calls.h"

namespace {

int s_ScanBuffersOpened = 0;  // the last scan buffer id handed out

}  // namespace

void Init_scanning() { s_ScanBuffersOpened = 0; }
void Init_supersampling() {}

int Open_scan_buffer(pixel_type) {
  Record_drawing_call("Open_scan_buffer", nullptr, ++s_ScanBuffersOpened);
  return s_ScanBuffersOpened;
}

void Set_scan_buffer(int id) { Record_drawing_call("Set_scan_buffer", nullptr, id); }

void Linear_raytrace(ray_object_inst_type* scene) { Record_drawing_call("Linear_raytrace", scene, 0); }

void Ordered_raytrace(ray_object_inst_type* scene, bool incremental) {
  Record_drawing_call("Ordered_raytrace", scene, incremental);
}

void Random_raytrace(ray_object_inst_type* scene, bool incremental) {
  Record_drawing_call("Random_raytrace", scene, incremental);
}
