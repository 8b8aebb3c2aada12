// The empty device natives' answer: the zero of the answer type that the running native declares.
#include "natives/exec_native_devices.h"

#include "program/model_support.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/type_attributes.h"

namespace {

// The rows that applet libraries declare as questions, with their answer types; the other empty rows are
// verbs.
type_kind_type Usual_answer_kind(int32_t row) {
  switch (row) {
    case 218: return type_boolean;  // "is_force_feedback_available"
    case 220: return type_integer;  // "create_force_feedback_effect"
    case 231: return type_boolean;  // "fob enabled"
    case 232: return type_vector;   // "fob get_position"
    case 233: return type_vector;   // "fob get_orientation"
    case 236: return type_array;    // "bendsensors get_sensor_readings"
    case 243: return type_boolean;  // "evts enabled"
    default: return type_error;
  }
}

// The answer type of a question from its declaration's attributes; type_error when they are not known.
type_kind_type Declared_answer_kind(const code_type* code) {
  const decl_type* decl = code->decl;
  if (!decl || !decl->decl_info || !decl->decl_info->attributes) return type_error;
  const type_attributes_type* type = decl->decl_info->attributes->type;
  if (!type || type->kind != type_code || !type->detail.code || !type->detail.code->answer) return type_error;
  const type_attributes_type* answer = type->detail.code->answer->type;
  return answer ? answer->kind : type_error;
}

void Push_zero_of(type_kind_type kind) {
  switch (kind) {
    case type_boolean: Push_boolean_operand(false); return;
    case type_char: Push_char_operand(0); return;
    case type_byte: Push_byte_operand(0); return;
    case type_short: Push_short_operand(0); return;
    case type_integer:
    case type_enum: Push_integer_operand(0); return;
    case type_long: Push_long_operand(0); return;
    case type_scalar: Push_scalar_operand(0.0f); return;
    case type_double: Push_double_operand(0.0); return;
    case type_complex: Push_complex_operand({0.0f, 0.0f}); return;
    case type_vector: Push_vector_operand({0.0f, 0.0f, 0.0f}); return;
    case type_array: Push_handle_operand(0); return;
    case type_struct:
    case type_class:
    case type_class_alias: Push_memref_operand(0); return;
    case type_code: Push_code_operand(nullptr); return;
    case type_error:
    case type_alias:
    case type_reference: return;
  }
  Bad_case(__FILE__, __LINE__);
}

}  // namespace

void Push_no_device_answer(int32_t row) {
  const code_type* code = current_code_ptr;
  if (!code || code->kind != question) return;
  type_kind_type kind = Declared_answer_kind(code);
  Push_zero_of(kind == type_error ? Usual_answer_kind(row) : kind);
}
