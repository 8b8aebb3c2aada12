// The operand stack: typed pushes, pops and peeks, composite values and addresses.
//
// The array never moves, so the top is a pointer into it. Each push and pop makes one bound check, so a
// malformed tree cannot write or read outside the array.
#include "interpreter/operand_stack.h"

#include <cstdlib>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/runtime_error.h"
#include "program/model_support.h"

// Between Init_operand_stacks and Free_operand_stacks the top stays within entries 0 to
// operand_stack_size - 1. It points at the last operand and not past it, so a push moves it before
// writing and a pop reads before moving it.
data_type* operand_stack_base_ptr = nullptr;
long operand_stack_size = 0;
data_type* operand_stack_top_ptr = nullptr;
addr_type addr_cache;

namespace {

constexpr long kOperandStackSize = 1024;

// Advances the top and returns it for writing.
data_type* Push_slot() {
  // Entry 0 is the marker, so 1024 entries hold 1023 operands: at height 1023, top + 1 equals base
  // + 1024 and the push is refused. The test comes before the increment, so a refused push has not
  // moved the top.
  if (operand_stack_top_ptr + 1 >= operand_stack_base_ptr + operand_stack_size) {
    Runtime_error("Operand stack overflow.");
  }
  return ++operand_stack_top_ptr;
}

void Push(data_type data) { *Push_slot() = data; }

// Reads the top and moves it down one entry.
data_type Pop() {
  // At height 0 the top equals the base and the report does not return, so the marker is never
  // taken. A popped value stays in its entry until the next push, but above the top, where
  // Touch_operand_stacks no longer marks it.
  if (operand_stack_top_ptr <= operand_stack_base_ptr) Report_operand_stack_underflow();
  return *operand_stack_top_ptr--;
}

// Makes no bound check: on an empty stack it reads the marker. The reference is to the entry
// itself, so a later pop and push can change what it shows.
const data_type& Peek() { return *operand_stack_top_ptr; }

// The kind is tested because the result is a pointer: a number read as one would be followed by
// the caller, while null can be tested for.
type_type* Type_of(const data_type& data) { return data.kind == type_kind ? data.value.type : nullptr; }
code_type* Code_of(const data_type& data) { return data.kind == code_kind ? data.value.code : nullptr; }

}  // namespace

void Init_operand_stacks() {
  // Releases the array of an earlier call, so that initialising again does not leak it.
  Free_operand_stacks();
  void* block = OVCalloc(kOperandStackSize, sizeof(data_type));
  Check_allocation(block, __FILE__, __LINE__);
  operand_stack_base_ptr = static_cast<data_type*>(block);
  operand_stack_size = kOperandStackSize;
  // Height 0: the first push goes to entry 1, and nothing here writes entry 0 after the
  // allocation.
  operand_stack_top_ptr = operand_stack_base_ptr;
  addr_cache = Stack_index_to_addr(0);
}

void Free_operand_stacks() {
  OVFree(operand_stack_base_ptr);
  operand_stack_base_ptr = nullptr;
  operand_stack_top_ptr = nullptr;
  operand_stack_size = 0;
}

void Touch_operand_stacks() {
  // The bound is inclusive because the top is itself a live entry.
  for (data_type* entry = operand_stack_base_ptr; entry <= operand_stack_top_ptr; entry++) {
    if (entry->kind == handle_kind) Touch_handle(entry->value.word);
    if (entry->kind == memref_kind) Touch_memref(entry->value.word);
  }
}

// Works from the top down: with five operands and height 2 it pops three. A height at or above the
// present one pops nothing.
void Drop_operands_from(long height) {
  while (Operand_stack_height() > height) {
    // The copy is taken and the top lowered before the handle is released, so an operand pushed
    // during the release could reuse the entry without changing the handle being freed.
    data_type dropped = Pop();
    if (dropped.kind == handle_kind && dropped.value.word != 0) Free_handle(&dropped.value.word);
  }
}

void Report_operand_stack_underflow() {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "Operand stack underflow.");
  std::abort();  // OVError does not return for error type 10
}

void Push_boolean_operand(bool value) { Push(Boolean_to_data(value)); }
void Push_char_operand(char value) { Push(Char_to_data(value)); }
void Push_byte_operand(unsigned char value) { Push(Byte_to_data(value)); }
void Push_short_operand(int32_t value) { Push(Short_to_data(value)); }
void Push_integer_operand(int32_t value) { Push(Integer_to_data(value)); }
void Push_long_operand(int32_t value) { Push(Long_to_data(value)); }
void Push_scalar_operand(float value) { Push(Scalar_to_data(value)); }
void Push_double_operand(double value) { Push(Double_to_data(value)); }
void Push_heap_index_operand(int32_t index) { Push(Heap_index_to_data(index)); }
void Push_handle_operand(int32_t handle) { Push(Handle_to_data(handle)); }
void Push_memref_operand(int32_t memref) { Push(Memref_to_data(memref)); }
void Push_type_operand(type_type* type) { Push(Type_to_data(type)); }
void Push_code_operand(code_type* code) { Push(Code_to_data(code)); }

void Push_stack_index_operand(int32_t index) {
  Push(Stack_index_to_data(index));
  // The cache changes only after the push has succeeded. The plain heap index, handle and memref
  // pushes leave it alone; Push_addr_operand sets it for the latter two.
  Cache_stack_index(index);
}

bool Pop_boolean_operand() { return Pop().value.low_byte != 0; }
// Boolean, char and byte operands share the low byte, and the reader decides its meaning: 200 is
// 200 as a byte but -56 where char is signed.
char Pop_char_operand() { return static_cast<char>(Pop().value.low_byte); }
unsigned char Pop_byte_operand() { return Pop().value.low_byte; }
// Short, integer and long readers all return the whole 32-bit word; reading as a short does not
// narrow it.
int32_t Pop_short_operand() { return Pop().value.word; }
int32_t Pop_integer_operand() { return Pop().value.word; }
int32_t Pop_long_operand() { return Pop().value.word; }
float Pop_scalar_operand() { return Pop().value.scalar; }
double Pop_double_operand() { return Pop().value.real; }
int32_t Pop_stack_index_operand() { return Pop().value.word; }
int32_t Pop_heap_index_operand() { return Pop().value.word; }
int32_t Pop_handle_operand() { return Pop().value.word; }
int32_t Pop_memref_operand() { return Pop().value.word; }
type_type* Pop_type_operand() { return Type_of(Pop()); }
code_type* Pop_code_operand() { return Code_of(Pop()); }

bool Peek_boolean_operand() { return Peek().value.low_byte != 0; }
char Peek_char_operand() { return static_cast<char>(Peek().value.low_byte); }
unsigned char Peek_byte_operand() { return Peek().value.low_byte; }
int32_t Peek_short_operand() { return Peek().value.word; }
int32_t Peek_integer_operand() { return Peek().value.word; }
int32_t Peek_long_operand() { return Peek().value.word; }
float Peek_scalar_operand() { return Peek().value.scalar; }
double Peek_double_operand() { return Peek().value.real; }
int32_t Peek_stack_index_operand() { return Peek().value.word; }
int32_t Peek_heap_index_operand() { return Peek().value.word; }
int32_t Peek_handle_operand() { return Peek().value.word; }
int32_t Peek_memref_operand() { return Peek().value.word; }
type_type* Peek_type_operand() { return Type_of(Peek()); }
code_type* Peek_code_operand() { return Code_of(Peek()); }

void Push_complex_operand(const std::complex<float>& value) {
  Push_scalar_operand(value.real());
  Push_scalar_operand(value.imag());
}

std::complex<float> Pop_complex_operand() {
  // Two statements fix the order. Inside the braces the pops would run left to right and give 3+4i
  // back as 4+3i, since the imaginary part is on top.
  float imaginary = Pop_scalar_operand();
  float real = Pop_scalar_operand();
  return {real, imaginary};
}

void Push_vector_operand(vector_type value) {
  Push_scalar_operand(value.x);
  Push_scalar_operand(value.y);
  Push_scalar_operand(value.z);
}

vector_type Pop_vector_operand() {
  vector_type value;
  // The parts come off in reverse: after pushing (1, 2, 3) the first pop gives 3, which is z.
  value.z = Pop_scalar_operand();
  value.y = Pop_scalar_operand();
  value.x = Pop_scalar_operand();
  return value;
}

void Push_color_operand(color_type value) {
  Push_scalar_operand(value.red);
  Push_scalar_operand(value.green);
  Push_scalar_operand(value.blue);
}

color_type Pop_color_operand() {
  color_type value;
  value.blue = Pop_scalar_operand();
  value.green = Pop_scalar_operand();
  value.red = Pop_scalar_operand();
  return value;
}

void Push_addr_operand(addr_type a) {
  switch (a.kind) {
    case stack_addr:
      Push_stack_index_operand(a.index);
      return;
    case heap_addr:
      Push_heap_index_operand(a.index);
      return;
    case handle_addr:
      // The offset goes below so that the top operand's kind tells Pop_addr_operand whether a
      // second one follows. Handle 7 with offset 3 becomes heap index 3 with handle 7 above it.
      Push_heap_index_operand(a.offset);
      Push_handle_operand(a.index);
      // Caches the whole address, offset included, which pushing the two operands separately would
      // not do.
      addr_cache = a;
      return;
    case memref_addr:
      Push_heap_index_operand(a.offset);
      Push_memref_operand(a.index);
      addr_cache = a;
      return;
  }
  OVError(kErrApplication, 0, __FILE__, __LINE__, "Internal Error: unknown addr kind: %d\n", int(a.kind));
}

addr_type Pop_addr_operand() {
  data_type top = Pop();
  addr_kind_type kind = stack_addr;
  // The top operand has already been consumed when its kind proves not to be an address.
  if (!Addr_kind_of_record(top.kind, &kind)) {
    Bad_case(__FILE__, __LINE__);
    return Stack_index_to_addr(0);
  }
  addr_type a = {kind, top.value.word, 0};
  // Only handle and memref addresses have a second operand; stack and heap addresses keep offset
  // 0. Heap index 3 under handle 7 gives back index 7, offset 3.
  if (kind == handle_addr || kind == memref_addr) a.offset = Pop_heap_index_operand();
  return a;
}
