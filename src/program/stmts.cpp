// Statement nodes: kinds, names, kind sets, copies and the queries of how a list ends.
#include "program/stmts.h"

#include <iterator>

#include "program/model_support.h"

// Holds the pool of statement nodes, the tables that classify and name their kinds, and the tests
// of how a statement list ends. Nodes come from a free list shared by creation, copying and
// freeing, with one counter of those in use. The ending tests look at the last statement and
// recurse through its branches when it is a conditional. They read the kind sets, so Init_stmts
// has to run before them.
OVBitSet primitive_assign_stmt_set;
OVBitSet reference_assign_stmt_set;
OVBitSet simple_assign_stmt_set;
OVBitSet array_data_assign_stmt_set;
OVBitSet array_expr_assign_stmt_set;
OVBitSet array_assign_stmt_set;
OVBitSet struct_assign_stmt_set;
OVBitSet complex_assign_stmt_set;
OVBitSet assign_stmt_set;
OVBitSet conditional_stmt_set;
OVBitSet looping_stmt_set;
OVBitSet method_stmt_set;
OVBitSet decl_stmt_set;
OVBitSet answer_stmt_set;
OVBitSet return_stmt_set;
OVBitSet implicit_free_stmt_set;
OVBitSet implicit_stmt_set;

namespace {

int32_t s_StmtCount = 0;          // statements alive
stmt_type* s_StmtFree = nullptr;  // recycled statements

// Indexed directly by kind value, so the order must follow stmt_kind_type exactly.
const char* const kStmtNames[] = {
    "null_stmt", "boolean_assign", "char_assign", "byte_assign", "short_assign", "integer_assign",
    "long_assign", "scalar_assign", "double_assign", "complex_assign", "vector_assign", "array_ptr_assign",
    "struct_ptr_assign", "proto_assign", "reference_assign", "boolean_array_assign", "char_array_assign",
    "byte_array_assign", "short_array_assign", "integer_array_assign", "long_array_assign",
    "scalar_array_assign", "double_array_assign", "complex_array_assign", "vector_array_assign",
    "array_array_assign", "struct_array_assign", "static_struct_array_assign", "proto_array_assign",
    "reference_array_assign", "subarray_assign", "boolean_array_expr_assign", "char_array_expr_assign",
    "byte_array_expr_assign", "short_array_expr_assign", "integer_array_expr_assign", "long_array_expr_assign",
    "scalar_array_expr_assign", "double_array_expr_assign", "complex_array_expr_assign",
    "vector_array_expr_assign", "array_array_expr_assign", "struct_array_expr_assign",
    "static_struct_array_expr_assign", "proto_array_expr_assign", "reference_array_expr_assign",
    "subarray_expr_assign", "struct_assign", "struct_base_assign", "struct_expr_assign",
    "struct_expr_ptr_assign", "if_then_else", "case_char_stmt", "case_enum_stmt", "while_loop", "for_loop",
    "for_each_stmt", "for_each_loop", "for_each_list", "break_stmt", "continue_stmt", "loop_label_stmt",
    "return_stmt", "exit_stmt", "boolean_answer", "char_answer", "byte_answer", "short_answer",
    "integer_answer", "long_answer", "scalar_answer", "double_answer", "complex_answer", "vector_answer",
    "array_ptr_answer", "struct_ptr_answer", "proto_answer", "reference_answer", "with_stmt", "dim_stmt",
    "new_struct_stmt", "redim_stmt", "renew_struct_stmt", "implicit_free_array_stmt",
    "implicit_free_struct_stmt", "implicit_free_reference_stmt", "implicit_free_params_stmt", "built_in_stmt",
    "static_method_stmt", "dynamic_method_stmt", "interface_method_stmt", "proto_method_stmt",
};
// Checks the count alone; two swapped names would still compile.
static_assert(std::size(kStmtNames) == kStmtKinds, "one name per statement kind");

void Set_range(OVBitSet* set, int first, int last) {
  // Both ends belong to the range: boolean_assign to vector_assign gives kinds 1-10. The sets
  // therefore depend on the numbering of the enumeration.
  set->Init();
  Add_range(set, first, last);
}

void Init_stmt_sets() {
  Set_range(&primitive_assign_stmt_set, boolean_assign, vector_assign);
  Set_range(&reference_assign_stmt_set, array_ptr_assign, reference_assign);
  Set_range(&simple_assign_stmt_set, boolean_assign, reference_assign);
  Set_range(&array_data_assign_stmt_set, boolean_array_assign, subarray_assign);
  Set_range(&array_expr_assign_stmt_set, boolean_array_expr_assign, subarray_expr_assign);
  Set_range(&array_assign_stmt_set, boolean_array_assign, subarray_expr_assign);
  Set_range(&struct_assign_stmt_set, struct_assign, struct_expr_ptr_assign);
  Set_range(&complex_assign_stmt_set, boolean_array_assign, struct_expr_ptr_assign);
  Set_range(&assign_stmt_set, boolean_assign, struct_expr_ptr_assign);
  Set_range(&conditional_stmt_set, if_then_else, case_enum_stmt);
  Set_range(&looping_stmt_set, while_loop, for_each_list);
  // Added singly because break_stmt (59) and continue_stmt (60) lie between for_each_list (58) and
  // loop_label_stmt (61) and are not loops.
  looping_stmt_set.Add(loop_label_stmt);
  Set_range(&method_stmt_set, static_method_stmt, proto_method_stmt);
  Set_range(&decl_stmt_set, if_then_else, for_each_list);
  decl_stmt_set.Add(loop_label_stmt);
  decl_stmt_set.Add(with_stmt);
  Set_range(&answer_stmt_set, boolean_answer, reference_answer);
  Set_range(&return_stmt_set, boolean_answer, reference_answer);
  // exit_stmt (63) stays out, so a list ending in it does not count as returning.
  return_stmt_set.Add(return_stmt);
  Set_range(&implicit_free_stmt_set, implicit_free_array_stmt, implicit_free_params_stmt);
  Set_range(&implicit_stmt_set, boolean_array_assign, subarray_expr_assign);
  implicit_stmt_set.Add(null_stmt);
  implicit_stmt_set.Add(for_each_loop);
  implicit_stmt_set.Add(loop_label_stmt);
}

// The statement a list ends in: the last one, ignoring null statements that follow it.
const stmt_type* Last_stmt(const stmt_type* list) {
  while (list->next && list->next->kind != null_stmt) list = list->next;
  return list;
}

using Ends_in_jump = bool (*)(const stmt_type* list);

// Whether every branch of a conditional statement ends in a jump, as `ends` judges a list.
bool Branches_end(const stmt_type* stmt, Ends_in_jump ends) {
  // An if without else statements fails here, because the tests answer false for a null list.
  if (stmt->kind == if_then_else) return ends(stmt->if_else.then_stmts) && ends(stmt->if_else.else_stmts);
  for (const case_constant_type* constant = stmt->case_of.case_constants; constant; constant = constant->next) {
    const switch_case_type* entry = nullptr;
    // The bounds test guards the table index: 256 is the last valid value, and 257 leaves entry
    // null, which makes the whole conditional fail.
    if (stmt->case_of.case_table && constant->value >= 0 && constant->value < kSwitchArraySize)
      entry = stmt->case_of.case_table->cases[constant->value];
    if (!entry || !ends(entry->stmts)) return false;
  }
  // Unlike in if_then_else, a null else list does not fail the test; the listed cases alone then
  // decide.
  return !stmt->case_of.else_stmts || ends(stmt->case_of.else_stmts);
}

// Whether a list always ends in a statement that `jump` accepts, through every branch of a final conditional.
bool Stmts_end(const stmt_type* list, const OVBitSet& jumps, Ends_in_jump ends, bool loop_exits) {
  if (!list) return false;
  const stmt_type* last = Last_stmt(list);
  if (jumps.In(last->kind)) return true;
  if (loop_exits && (last->kind == break_stmt || last->kind == continue_stmt)) return true;
  // Loops and with_stmt are not searched: a list ending in a while_loop whose body returns still
  // gives false.
  if (!conditional_stmt_set.In(last->kind)) return false;
  return Branches_end(last, ends);
}

}  // namespace

void Init_stmts() {
  Init_stmt_sets();
  // Nodes still in use at this point drop out of the count.
  s_StmtCount = 0;
  Release_records(&s_StmtFree, &stmt_type::next);
  Init_stmt_records();
}

stmt_type* New_stmt(stmt_kind_type kind) {
  // Tested before a node is taken, so a refused kind leaves the counter and free list untouched.
  if (!Valid_stmt_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  stmt_type* stmt = Take_counted(&s_StmtFree, &s_StmtCount);
  stmt->kind = kind;
  return stmt;
}

void Init_stmt(stmt_type* stmt, stmt_kind_type kind) {
  // A refused kind leaves the record as it was; the next call repeats the test and reports the
  // error. Clearing must come before the kind is set, and it also drops next and stmt_info, so a
  // node inside a list loses its successors.
  if (Valid_stmt_kind(kind)) Clear_record(stmt);
  Init_zeroed_stmt(stmt, kind);
}

stmt_type* Copy_stmt(const stmt_type* stmt) { return Copy_recycled(stmt, &s_StmtFree, &s_StmtCount); }

// Nested lists are not duplicated: the copy of an if_then_else points to the same then_stmts as
// the original, so a change inside that branch shows in both.
stmt_type* Copy_stmts(const stmt_type* list) { return Copy_list(list, Copy_stmt); }

void Free_stmt(stmt_type** stmt) { Recycle(stmt, &s_StmtFree, &s_StmtCount); }

// The next field also links the free list, so a node's successor cannot be reached through it once
// it is freed.
void Free_stmts(stmt_type** list) { Free_list(list, Free_stmt); }

int32_t Stmt_count() { return s_StmtCount; }

void Write_stmt_kind(stmt_kind_type kind) { Write_kind_name(kStmtNames, kStmtKinds, kind); }

// For an if whose then branch ends in break_stmt and whose else branch ends in return_stmt, this
// gives true and Stmts_return gives false.
bool Stmts_break(const stmt_type* list) { return Stmts_end(list, return_stmt_set, Stmts_break, true); }

bool Stmts_return(const stmt_type* list) { return Stmts_end(list, return_stmt_set, Stmts_return, false); }

// A plain return_stmt is not enough here, while a list ending in integer_answer satisfies all
// three tests.
bool Stmts_answer(const stmt_type* list) { return Stmts_end(list, answer_stmt_set, Stmts_answer, false); }

// Kinds 49 and 50 do have names here, although New_stmt and Init_stmt refuse them.
const char* Stmt_kind_name(stmt_kind_type kind) { return kind >= 0 && kind < kStmtKinds ? kStmtNames[kind] : nullptr; }
