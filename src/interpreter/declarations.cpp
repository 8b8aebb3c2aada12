// The declaration passes: every block, method, struct and the program itself creates its variables here.
//
// Static declarations are made once, by the static pass over the whole program; every later pass skips
// them. A variable is addressed by evaluating its declaration's var_expr, made (uninitialised, nil, or
// from its new_expr) and then given its initialiser.
#include <unordered_set>

#include "foundation/errors.h"
#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/expressions.h"
#include "interpreter/interpret.h"
#include "interpreter/native_names.h"
#include "interpreter/native_stack.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/shape_cache.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "interpreter/native_binding.h"
#include "interpreter/native_services.h"
#include "program/codes.h"
#include "program/copiers.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/types.h"

namespace {

void Report_bad_decl(const decl_type* decl) {
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "declaration kind %d", static_cast<int>(decl->kind));
}

// The data declarations that both passes create: booleans through static structs, and references.
bool Is_plain_data_decl(decl_kind_type kind) { return kind >= boolean_decl && kind <= reference_decl; }

// Builds the copier of a struct or class once.
void Make_copier(type_type* type) {
  if (!type->copier) type->copier = New_struct_base_assign(type);
}

// One static pass: the classes and codes it has been through. A tree read from a text may name a class or a
// code from several declarations; the pass goes through it once, so that it stays linear in the nodes.
struct static_walk_type {
  std::unordered_set<const void*> seen;

  // Whether the pass meets the node for the first time.
  bool First_visit(const void* node) { return seen.insert(node).second; }
};

void Static_decls(decl_type* list, static_walk_type& walk);
void Static_decl(decl_type* decl, static_walk_type& walk);

// The static pass over a type: copiers, and a class's members, fields and class-level data.
void Interpret_static_type(type_type* type, static_walk_type& walk) {
  switch (type->kind) {
    case enum_type:
    case alias_type:
      return;
    case struct_type:
      Make_copier(type);
      return;
    case class_type:
      if (!walk.First_visit(type)) return;
      Make_copier(type);
      Static_decls(type->member_decls, walk);
      Static_decls(type->fields, walk);
      Static_decls(type->more_fields, walk);
      Static_decls(type->static_members, walk);
      Interpret_decls(type->static_members);
      Interpret_stmts(type->static_stmts);
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "type kind %d", static_cast<int>(type->kind));
}

// The static pass over a subprogram: its static link (set by each declaration that names it, the last
// one's kept), then, once, its parameters and locals.
void Interpret_static_code(code_type* code, static_walk_type& walk) {
  if (!code) return;
  code->static_link = static_cast<int32_t>(Get_static_link());
  code->frame_level = 1;
  if (!walk.First_visit(code)) return;
  Static_decls(code->param_decls, walk);
  Static_decls(code->optional_param_decls, walk);
  Static_decls(code->local_decls, walk);
}

void Static_decls(decl_type* list, static_walk_type& walk) {
  for (decl_type* decl = list; decl; decl = decl->next) Static_decl(decl, walk);
}

void Static_decl(decl_type* decl, static_walk_type& walk) {
  current_decl_ptr = decl;
  if (decl->kind == null_decl) return;
  if (decl->kind == type_decl) {
    Interpret_static_type(decl->type, walk);
    return;
  }
  if (decl->kind == code_decl || decl->kind == code_reference_decl) Interpret_static_code(decl->code, walk);
  if (decl->kind == code_array_decl || decl->kind >= kDeclKinds || decl->kind < 0) {
    Report_bad_decl(decl);
    return;
  }
  if (decl->data.is_static) Interpret_data_decl(decl);
}

// Runs a variable's initialiser with its address where the itself expression finds it.
void Run_initialiser(const decl_type* decl, addr_type addr) {
  if (!decl->data.init_stmt) return;
  addr_cache = addr;
  Interpret_stmt(decl->data.init_stmt);
}

// The entries that the engine may write from a bound global's stack index without reading them first: the
// three of a colour attribute, else the record itself (a transformation is read, entry by entry as scalars,
// before it is written back).
long Native_written_entries(int32_t number) {
  int32_t render_kind = number - kNativeModelKinds;
  return render_kind == color_data || render_kind == back_color_data ? 3 : 1;
}

// Registers an engine-bound global under its native index. The engine writes there whatever call is running,
// so what it writes must lie among the globals, made before any call (the global frame has base 1); a number
// this player does not know is reported by the natives.
void Bind_native(const decl_type* decl, addr_type addr) {
  if (!decl->data.is_native) return;
  int32_t number = decl->data.native_index;
  long s = Addr_to_stack_index(addr);
  bool known = number >= 0 && number < kNativeModelKinds + kNativeRenderKinds;
  if (known && (base_stack_index != 1 || s < 1 || s + 2 + Native_written_entries(number) > top_stack_index)) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "native data %d at stack index %ld", number, s);
    return;
  }
  native_services.bind(number, s);
}

// The handle that an array declaration starts with: its new_expr's value, or nil.
int32_t Initial_handle(const decl_type* decl) {
  if (!decl->data.new_expr) return 0;
  Eval_array(decl->data.new_expr);
  return Pop_handle_operand();
}

// The memref that a struct declaration starts with: its new_expr's value, or nil.
int32_t Initial_memref(const decl_type* decl) {
  if (!decl->data.new_expr) return 0;
  Eval_struct(decl->data.new_expr);
  return Pop_memref_operand();
}

// A subprogram variable: the code (nil for a prototype) and, in the entry after it, its static link.
void Make_code_variable(const decl_type* decl, addr_type addr) {
  code_type* code = decl->code;
  if (code->implementation == kPrototypeImplementation) {
    code->static_link = 0;
    Set_addr_code(addr, nullptr);
  } else {
    code->static_link = static_cast<int32_t>(Get_static_link());
    code->frame_level = current_code_ptr ? current_code_ptr->frame_level + 1 : 1;
    Set_addr_code(addr, code);
  }
  Set_addr_stack_index(Get_offset_addr(addr, 1), code->static_link);
}

// A variable of one record of the data stack, made directly: it starts uninitialised (a struct pointer
// without a new_expr nil) and takes its initialiser, as Make_variable makes it through the variable's
// address. False, with nothing done, for any other declaration.
bool Make_stack_variable(decl_type* decl) {
  bool one_record = decl->kind >= boolean_decl && decl->kind <= double_decl;
  bool nil_struct = decl->kind == struct_decl && !decl->data.new_expr;
  if (!direct_evaluation || !(one_record || nil_struct) || decl->data.is_native) return false;
  const expr_type* variable = decl->data.var_expr;
  int32_t s;
  if (variable && variable->kind == local_identifier && variable->local_offset >= 1 &&
      variable->local_offset <= top_stack_index - base_stack_index - 2) {
    s = int32_t(base_stack_index + variable->local_offset - 1);  // a local of the frame: its entry is in use
    Cache_stack_index(s);
    stack[s + 2] = one_record ? Get_error_data() : Memref_to_data(0);
  } else {
    if (!Is_stack_variable(variable)) return false;
    s = Stack_variable_index(variable);
    if (s == 0) return false;
    Store_stack_record(s, one_record ? Get_error_data() : Memref_to_data(0));
  }
  if (decl->data.init_stmt) Run_initialiser(decl, addr_type{stack_addr, s, 0});
  return true;
}

// Makes the variable at addr for its declaration's kind and runs its initialiser.
void Make_variable(decl_type* decl, addr_type addr) {
  switch (decl->kind) {
    case boolean_decl:
    case char_decl:
    case byte_decl:
    case short_decl:
    case integer_decl:
    case long_decl:
    case scalar_decl:
    case double_decl:
    case complex_decl:
    case vector_decl:
      Set_addr_error(addr);
      Run_initialiser(decl, addr);
      return;
    case array_decl:
      Set_addr_handle(addr, Initial_handle(decl));
      Run_initialiser(decl, addr);
      return;
    case struct_decl:
      Set_addr_memref(addr, Initial_memref(decl));
      Run_initialiser(decl, addr);
      return;
    case static_struct_decl:
      Init_static_struct_fields(addr, decl->static_type, nullptr);
      Run_initialiser(decl, addr);
      return;
    case code_decl:
      Make_code_variable(decl, addr);
      Run_initialiser(decl, addr);
      return;
    case null_decl:
    case type_decl:
    case reference_decl:
    case code_array_decl:
    case code_reference_decl:
      break;
  }
  Report_bad_decl(decl);
}

// The address that a struct or class's base expression stands for while its fields are initialised.
struct base_binding_type {
  int32_t memref;  // struct_base: the instance
  addr_type addr;  // static_struct_base: the instance's first entry
};

// Binds a type's base expression to an instance and returns what it was bound to before, so that an
// initialiser that makes another instance of the same type does not leave it bound to that one.
base_binding_type Bind_base(type_type* type, base_binding_type binding) {
  expr_type* base = type->base_expr;
  base_binding_type before = {0, Stack_index_to_addr(0)};
  if (!base) return before;
  switch (base->kind) {
    case struct_base:
      before.memref = base->base.memref;
      base->base.memref = binding.memref;
      break;
    case static_struct_base:
      before.addr = base->static_base.addr;
      base->static_base.addr = binding.addr;
      break;
    default:
      OVError(kErrBadCase, 0, __FILE__, __LINE__, "base expression kind %d", static_cast<int>(base->kind));
  }
  return before;
}

// Binds the base expression of a struct, or of a class and each ancestor in turn, and initialises its
// fields; the most derived class comes first. Then runs the creation's statement, when there is one, with
// every base still bound to the instance. Each base is bound back as it was as the instance's set-up ends,
// so that a field or a statement that makes another instance of the same type writes that instance, and
// this one's set-up goes on with its own.
void Init_level_fields(type_type* level, base_binding_type binding, stmt_type* init) {
  base_binding_type before = Bind_base(level, binding);
  Init_fields(level);
  type_type* parent = level->kind == class_type ? level->parent : nullptr;
  if (parent) {
    Init_level_fields(parent, binding, init);
  } else if (init) {
    Interpret_stmt(init);
  }
  Bind_base(level, before);
}

// A field that makes an instance of its own type nests here without a frame, so the native stack is checked
// as a call checks it.
void Init_bound_fields(type_type* type, base_binding_type binding, stmt_type* init) {
  Check_native_stack();
  Init_level_fields(type, binding, init);
}

// Calls visit on every code of a list, classes and codes searched within: a class's members, fields and
// static members; a code's receiver, parameters, optional parameters, locals and return values. A class or
// code named from several declarations is searched, and a code visited, once.
template <class Visit>
void Visit_codes(decl_type* list, const Visit& visit, std::unordered_set<const void*>* seen) {
  for (decl_type* decl = list; decl; decl = decl->next) {
    if (decl->kind == type_decl && decl->type && decl->type->kind == class_type) {
      type_type* type = decl->type;
      if (!seen->insert(type).second) continue;
      Visit_codes(type->member_decls, visit, seen);
      Visit_codes(type->fields, visit, seen);
      Visit_codes(type->more_fields, visit, seen);
      Visit_codes(type->static_members, visit, seen);
    } else if (decl->kind == code_decl && decl->code) {
      code_type* code = decl->code;
      if (!seen->insert(code).second) continue;
      visit(code);
      Visit_codes(code->receiver_decls, visit, seen);
      Visit_codes(code->param_decls, visit, seen);
      Visit_codes(code->optional_param_decls, visit, seen);
      Visit_codes(code->local_decls, visit, seen);
      Visit_codes(code->return_decls, visit, seen);
    }
  }
}

template <class Visit>
void Visit_codes(decl_type* list, const Visit& visit) {
  std::unordered_set<const void*> seen;
  Visit_codes(list, visit, &seen);
}

}  // namespace

void Interpret_static_decls(decl_type* list) {
  static_walk_type walk;
  Static_decls(list, walk);
}

void Interpret_static_decl(decl_type* decl) {
  static_walk_type walk;
  Static_decl(decl, walk);
}

// A non-static local of the current frame without an initialiser, of one record or a nil struct pointer, the
// most common parameter and receiver: made in line, as Make_stack_variable makes it. False, with nothing
// done, for any other declaration.
[[gnu::always_inline]] inline bool Make_frame_record(decl_type* decl) {
  bool one_record = decl->kind >= boolean_decl && decl->kind <= double_decl;
  if (!(one_record || (decl->kind == struct_decl && !decl->data.new_expr)) || decl->data.is_static ||
      decl->data.is_native || decl->data.init_stmt || !direct_evaluation) {
    return false;
  }
  const expr_type* variable = decl->data.var_expr;
  int32_t s;
  if (!variable || variable->kind != local_identifier || !Frame_variable_index(variable, &s)) return false;
  Cache_stack_index(s);
  stack[s + 2] = one_record ? Get_error_data() : Memref_to_data(0);
  return true;
}

void Interpret_decls(decl_type* list) {
  for (decl_type* decl = list; decl; decl = decl->next) Interpret_decl(decl);
}

// A variable of one record of the data stack, such as a parameter or a receiver, is made first, without the
// steps below, which would lead to Make_stack_variable all the same.
void Interpret_decl(decl_type* decl) {
  current_decl_ptr = decl;
  if (Make_frame_record(decl) || (!decl->data.is_static && Make_stack_variable(decl))) return;
  if (decl->kind == null_decl || decl->kind == type_decl) return;
  if (Is_plain_data_decl(decl->kind) || decl->kind == code_decl || decl->kind == code_reference_decl) {
    if (!decl->data.is_static) Interpret_data_decl(decl);
    return;
  }
  Report_bad_decl(decl);
}

void Interpret_data_decl(decl_type* decl) {
  if (decl->kind == reference_decl || decl->kind == code_reference_decl) {
    Exec_reference_decl(decl);
    return;
  }
  if (Make_stack_variable(decl)) return;
  Eval_addr(decl->data.var_expr);
  addr_type addr = Pop_addr_operand();
  Make_variable(decl, addr);
  if (decl->kind != code_decl) Bind_native(decl, addr);
  Free_addr(&addr);
}

void Exec_reference_decl(decl_type* decl) {
  Eval_addr(decl->data.var_expr);
  addr_type addr = Pop_addr_operand();
  Set_addr_addr(addr, Stack_index_to_addr(0));
  Run_initialiser(decl, addr);
  Bind_native(decl, addr);
  Free_addr(&addr);
}

void Init_field(decl_type* decl) {
  if (decl->kind == null_decl || decl->kind == type_decl) return;
  if (decl->kind < 0 || decl->kind >= kDeclKinds) {
    Report_bad_decl(decl);
    return;
  }
  if (!decl->data.is_static) Interpret_data_decl(decl);
}

void Init_fields(type_type* type) {
  switch (type->kind) {
    case struct_type:
      for (decl_type* field = type->fields; field; field = field->next) Init_field(field);
      return;
    case class_type:
      for (decl_type* field = type->fields; field; field = field->next) Init_field(field);
      for (decl_type* field = type->more_fields; field; field = field->next) Init_field(field);
      return;
    case enum_type:
    case alias_type:
      break;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "type kind %d", static_cast<int>(type->kind));
}

void Init_struct_fields(int32_t memref, type_type* type, stmt_type* init) {
  if (type->kind == class_type) Set_memref_type(memref, 1, type);
  Init_bound_fields(type, {memref, Memref_to_addr(memref)}, init);
}

void Init_static_struct_fields(addr_type addr, type_type* type, stmt_type* init) {
  if (type->kind == class_type) Set_addr_type(addr, type);
  Init_bound_fields(type, {0, addr}, init);
}

void Make_method_data(decl_type* list) {
  Visit_codes(list, [](code_type* code) {
    if ((code->kind != shape && code->kind != picture) || code->implementation == kNativeImplementation) return;
    object_decl_count++;
    if (code->kind == picture) picture_decl_count++;
    Free_code_data(&code->code_data);  // an earlier run's
    code->code_data = New_code_data();
  });
}

void Free_method_data(decl_type* list) {
  Visit_codes(list, [](code_type* code) { Free_code_data(&code->code_data); });
}

void Free_method_params(decl_type* decl) {
  code_type* code = decl ? decl->code : nullptr;
  if (code && code->code_data) Free_method_decl_data(code->code_data->object_id);
}
