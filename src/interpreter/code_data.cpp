// The code data of shapes and pictures, and the start of the graphics state of a run.
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/interpret.h"
#include "interpreter/model_context.h"
#include "interpreter/shading_calls.h"
#include "raytrace/unit_lists.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

code_data_type* code_data_free_list = nullptr;  // released code data records, for reuse

}  // namespace

void Init_exec_graphics() {
  // Both counts start again at 0, so the first record New_code_data makes in a run is numbered
  // from there, not from the previous run's totals.
  object_decl_count = 0;
  picture_decl_count = 0;
  code_data_free_list = nullptr;
  Install_applet_calls();
  Init_object_units();
  Init_picture_units();
  Init_picture_driver();
  Init_model_contexts();
}

// Releases in the reverse of the order in which Init_exec_graphics set these up.
void Free_exec_graphics() {
  Free_model_contexts();
  Free_picture_units();
  Free_object_units();
}

code_data_type* New_code_data() {
  code_data_type* data = code_data_free_list;
  if (data) {
    code_data_free_list = data->next;
  } else {
    data = static_cast<code_data_type*>(OVMalloc(sizeof(code_data_type)));
    // Has to precede the assignment below, which writes through the pointer.
    Check_allocation(data, __FILE__, __LINE__);
  }
  *data = code_data_type{};
  // Stamped after the assignment that resets the whole record, which would otherwise wipe them.
  // The counts are read, not advanced, here.
  data->object_id = object_decl_count;
  data->picture_number = picture_decl_count;
  return data;
}

// Takes the pointer's address to null the caller's copy; other copies are left dangling.
void Free_code_data(code_data_type** data) {
  OVFree(*data);
  *data = nullptr;
}
