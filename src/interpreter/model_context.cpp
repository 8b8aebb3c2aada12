// The graphics model context around shape and picture calls.
#include "interpreter/model_context.h"

#include <vector>

#include "interpreter/method_calls.h"
#include "interpreter/native_services.h"
#include "program/clone.h"
#include "program/stmts.h"
#include "render/scene_objects.h"

// Moves the transformations and object attributes between the applet's globals and the tops of the
// model stacks, and keeps copies so that a shape or picture call can change them. Save copies the
// tops onto three separate save stacks and Restore copies them back, so the two must pair up.
// Frozen shader calls are recorded per save level and released only after the restored attributes
// have replaced the ones in use.
trans_stack_type* save_model_trans_stack_ptr = nullptr;
trans_stack_type* save_shader_trans_stack_ptr = nullptr;
attributes_stack_type* save_model_attr_stack_ptr = nullptr;

namespace {

// The frozen calls of each shape call now running, by save level: the call holds them until its context
// is restored, as the attributes it restores from may still point to them.
struct frozen_calls_type {
  stmt_type* shader = nullptr;
  stmt_type* edge_shader = nullptr;
};
std::vector<frozen_calls_type> s_FrozenCalls;

// The height is the index of the current level, not a count, so height 0 still has a top. Writing
// through the reference changes that level in place.
trans_type& Top(trans_stack_type* stack) { return stack->levels[stack->height]; }

// A copy of a call statement with its arguments frozen; null for none.
stmt_type* Frozen_call(const stmt_type* stmt) {
  if (!stmt) return nullptr;
  // The copy is frozen, not the program's own statement, which must evaluate its arguments afresh
  // the next time it runs.
  stmt_type* frozen = Clone_stmt(stmt, false);
  Pre_eval_method(frozen);
  return frozen;
}

}  // namespace

void Init_model_contexts() {
  Free_model_contexts();
  save_model_trans_stack_ptr = New_trans_stack();
  save_shader_trans_stack_ptr = New_trans_stack();
  save_model_attr_stack_ptr = New_attributes_stack();
}

void Free_model_contexts() {
  Free_trans_stack(&save_model_trans_stack_ptr);
  Free_trans_stack(&save_shader_trans_stack_ptr);
  Free_attributes_stack(&save_model_attr_stack_ptr);
  s_FrozenCalls.clear();  // those of a stopped run went with its scene
}

void Get_model_context() {
  native_services.get_trans();
  native_services.get_shader_trans();
  native_services.get_attributes();
}

void Put_model_context() {
  native_services.put_trans();
  native_services.put_shader_trans();
  native_services.put_attributes();
}

void Begin_model_context() {
  // Reading the globals before the pushes leaves the applet's present values in the level below.
  // With a global transformation A, the top becomes A, the push copies it, and End_model_context
  // uncovers A and writes it back.
  Get_model_context();
  Push_trans_stack(model_trans_stack_ptr);
  Push_trans_stack(shader_trans_stack_ptr);
  Push_attributes_stack(model_attr_stack_ptr);
}

void End_model_context() {
  Pop_trans_stack(model_trans_stack_ptr);
  Pop_trans_stack(shader_trans_stack_ptr);
  Pop_attributes_stack(model_attr_stack_ptr);
  Put_model_context();
}

// Overwrites the current level without a push, so a caller that needs the old context must keep it
// first with Begin_model_context or Save_model_context.
void Init_model_context() {
  Top(model_trans_stack_ptr) = unit_trans;
  Top(shader_trans_stack_ptr) = unit_trans;
  *Top_attributes(model_attr_stack_ptr) = object_attributes_type{};
  Put_model_context();
}

void Save_model_context() {
  Get_model_context();
  Push_trans_stack(save_model_trans_stack_ptr);
  Top(save_model_trans_stack_ptr) = Top(model_trans_stack_ptr);
  Push_trans_stack(save_shader_trans_stack_ptr);
  Top(save_shader_trans_stack_ptr) = Top(shader_trans_stack_ptr);
  Push_attributes_stack(save_model_attr_stack_ptr);
  *Top_attributes(save_model_attr_stack_ptr) = *Top_attributes(model_attr_stack_ptr);
  // An empty record is added even when no shader follows, so that each restore removes its own
  // level's record.
  s_FrozenCalls.push_back({});
}

// Changes only the saved copy: the colour reaches the model stack and the applet when
// Restore_model_context runs. Needs a save in progress.
void Set_saved_color(color_type color) { Set_color_attributes(Top_attributes(save_model_attr_stack_ptr), color); }

void Restore_model_context() {
  Top(model_trans_stack_ptr) = Top(save_model_trans_stack_ptr);
  Top(shader_trans_stack_ptr) = Top(save_shader_trans_stack_ptr);
  *Top_attributes(model_attr_stack_ptr) = *Top_attributes(save_model_attr_stack_ptr);
  Pop_trans_stack(save_model_trans_stack_ptr);
  Pop_trans_stack(save_shader_trans_stack_ptr);
  Pop_attributes_stack(save_model_attr_stack_ptr);
  Put_model_context();
  if (s_FrozenCalls.empty()) return;
  frozen_calls_type frozen = s_FrozenCalls.back();
  s_FrozenCalls.pop_back();
  Release_shader_call(frozen.shader);
  Release_shader_call(frozen.edge_shader);
}

void Save_shader_inst(stmt_data_type* data) {
  if (!data || (!data->shader_stmt && !data->edge_shader_stmt)) return;
  stmt_type* shader = Frozen_call(data->shader_stmt);
  stmt_type* edge_shader = Frozen_call(data->edge_shader_stmt);
  Set_shader_attributes(Top_attributes(model_attr_stack_ptr), shader);
  Set_edge_shader_attributes(Top_attributes(model_attr_stack_ptr), edge_shader);
  if (s_FrozenCalls.empty()) return;
  Hold_shader_call(shader);
  Hold_shader_call(edge_shader);
  // The record belongs to the innermost save, so the shape's Save_model_context must already have
  // run.
  s_FrozenCalls.back() = {shader, edge_shader};
}
