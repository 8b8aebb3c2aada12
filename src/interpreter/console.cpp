// Console instructions: typed writes through the host's console output with fixed formats, and typed reads
// of the host's console input, converted and stored into the variable that the instruction refers to.
//
// This player's console input gives empty texts (and '.' for a character), so reads store what an empty
// text converts to: false, 0, or the empty string, which is the nil array.
#include "interpreter/console.h"

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "host/console_io.h"
#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/arrays.h"
#include "interpreter/expressions.h"
#include "interpreter/handles.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "program/instructs.h"

namespace {

// The size of one console input text, terminator included.
constexpr int kReadBufferSize = 256;

// One console input text.
struct input_text_type {
  char text[kReadBufferSize];  // the text, terminated
};

input_text_type Read_text() {
  input_text_type input;
  OVReadString(input.text, kReadBufferSize);
  return input;
}

// The text read as an integer: decimal, hexadecimal after "0x", octal after a leading 0; 0 when it is no
// number. Kept to 32 bits.
int32_t Read_integer() { return static_cast<int32_t>(std::strtol(Read_text().text, nullptr, 0)); }

float Read_scalar() { return static_cast<float>(std::atof(Read_text().text)); }

void Write_boolean(expr_type* expr) {
  Eval_boolean(expr);
  OVWrite("%s", Pop_boolean_operand() ? "TRUE" : "FALSE");
}

void Write_complex(expr_type* expr) {
  Eval_complex(expr);
  std::complex<float> value = Pop_complex_operand();
  OVWrite("%4.4f+%4.4fi", static_cast<double>(value.real()), static_cast<double>(value.imag()));
}

void Write_vector(expr_type* expr) {
  Eval_vector(expr);
  vector_type value = Pop_vector_operand();
  OVWrite("%4.4f %4.4f %4.4f", static_cast<double>(value.x), static_cast<double>(value.y),
          static_cast<double>(value.z));
}

// Every character of a char array, a 0 among them; the empty string (the nil array) writes nothing.
void Write_string(expr_type* expr) {
  Eval_array(expr);
  int32_t handle = Pop_handle_operand();
  std::string text;
  Get_string(&text, handle);
  if (handle != 0) Free_handle(&handle);
  OVWriteString(text);
}

// The address that a read stores into: the value of the instruction's reference expression.
addr_type Target(expr_type* expr) {
  Eval_reference(expr);
  return Pop_addr_operand();
}

// Stores through the target's address with store(address), then releases the address.
template <class Store>
void Store_read(expr_type* expr, const Store& store) {
  addr_type target = Target(expr);
  store(target);
  Free_addr(&target);
}

// Replaces the array a variable holds by a new string; the old array's reference is released.
void Store_string(addr_type target, const char* text) {
  int32_t handle = New_string(text);
  data_type old = Get_addr_data(target);
  if (old.kind == handle_kind && old.value.word != 0) Free_handle(&old.value.word);
  Set_addr_handle(target, handle);
}

void Read_boolean(expr_type* expr) {
  input_text_type input = Read_text();
  bool value = input.text[0] == 'T' || input.text[0] == 't';
  Store_read(expr, [value](addr_type a) { Set_addr_boolean(a, value); });
}

void Read_char(expr_type* expr) {
  char value = 0;
  OVReadChar(&value);
  Store_read(expr, [value](addr_type a) { Set_addr_char(a, value); });
}

void Read_complex(expr_type* expr) {
  float real = Read_scalar();
  float imaginary = Read_scalar();
  Store_read(expr, [=](addr_type a) { Set_addr_complex(a, std::complex<float>(real, imaginary)); });
}

void Read_vector(expr_type* expr) {
  float x = Read_scalar();
  float y = Read_scalar();
  float z = Read_scalar();
  Store_read(expr, [=](addr_type a) { Set_addr_vector(a, vector_type{x, y, z}); });
}

void Read_string(expr_type* expr) {
  input_text_type input = Read_text();
  Store_read(expr, [&input](addr_type a) { Store_string(a, input.text); });
}

}  // namespace

int32_t New_string(const char* text) {
  Eval_new_char_row_array(1, static_cast<int32_t>(std::strlen(text)));
  int32_t handle = Pop_handle_operand();
  if (handle != 0) Set_string(handle, text);
  return handle;
}

void Exec_instruct(instruct_type* instruct) {
  Require_operand(instruct);
  expr_type* expr = instruct->expr;
  switch (instruct->kind) {
    case boolean_write:
      Write_boolean(expr);
      return;
    case char_write:
      Eval_char(expr);
      OVWrite("%c", Pop_char_operand());
      return;
    case byte_write:
      Eval_byte(expr);
      OVWrite("%d", static_cast<int>(Pop_byte_operand()));
      return;
    case integer_write:
      Eval_integer(expr);
      OVWrite("%d", Pop_integer_operand());
      return;
    case short_write:
      Eval_short(expr);
      OVWrite("%d", static_cast<int>(static_cast<int16_t>(Pop_short_operand())));
      return;
    case long_write:
      Eval_long(expr);
      OVWrite("%ld", static_cast<long>(Pop_long_operand()));
      return;
    case scalar_write:
      Eval_scalar(expr);
      OVWrite("%4.4f", static_cast<double>(Pop_scalar_operand()));
      return;
    case double_write:
      Eval_double(expr);
      OVWrite("%8.8f", Pop_double_operand());
      return;
    case complex_write:
      Write_complex(expr);
      return;
    case vector_write:
      Write_vector(expr);
      return;
    case string_write_inst:
      Write_string(expr);
      return;
    case write_newline:
      OVWrite("\n");
      return;
    case boolean_read:
      Read_boolean(expr);
      return;
    case char_read:
      Read_char(expr);
      return;
    case byte_read: {
      auto value = static_cast<unsigned char>(Read_integer() & 0xff);
      Store_read(expr, [value](addr_type a) { Set_addr_byte(a, value); });
      return;
    }
    case integer_read: {
      int32_t value = Read_integer();
      Store_read(expr, [value](addr_type a) { Set_addr_integer(a, value); });
      return;
    }
    case short_read: {
      int32_t value = static_cast<int16_t>(Read_integer());
      Store_read(expr, [value](addr_type a) { Set_addr_short(a, value); });
      return;
    }
    case long_read: {
      int32_t value = Read_integer();
      Store_read(expr, [value](addr_type a) { Set_addr_long(a, value); });
      return;
    }
    case scalar_read: {
      float value = Read_scalar();
      Store_read(expr, [value](addr_type a) { Set_addr_scalar(a, value); });
      return;
    }
    case double_read: {
      double value = std::atof(Read_text().text);
      Store_read(expr, [value](addr_type a) { Set_addr_double(a, value); });
      return;
    }
    case complex_read:
      Read_complex(expr);
      return;
    case vector_read:
      Read_vector(expr);
      return;
    case string_read_inst:
      Read_string(expr);
      return;
    case read_newline:
      OVReadConsumeLine();
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "instruction kind %d", static_cast<int>(instruct->kind));
}
