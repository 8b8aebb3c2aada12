// The records that hang off statements: case tables, cases, case constants, shader data and debug records.
#include "program/expr_attributes.h"
#include "program/model_support.h"
#include "program/stmts.h"

// Hands out, copies and takes back the small records that statements point to, reusing freed ones
// through one free list per type. Debug records are also counted and kept on an active list, which
// starts here. Their next field links the active list while they live and the free list
// afterwards, so they must leave the first before they join the second. The setters at the end tie
// a debug record and its attributes to a statement and keep the pointers back to it in step.
stmt_info_type* active_stmt_info_list = nullptr;
stmt_info_type* last_active_stmt_info_ptr = nullptr;

namespace {

switch_array_type* s_SwitchArrayFree = nullptr;   // recycled case tables
switch_case_type* s_SwitchCaseFree = nullptr;     // recycled cases
case_constant_type* s_CaseConstantFree = nullptr; // recycled case constants
stmt_data_type* s_StmtDataFree = nullptr;         // recycled shader data
stmt_info_type* s_StmtInfoFree = nullptr;         // recycled debug records, linked through next
int32_t s_StmtInfoCount = 0;                      // debug records alive

}  // namespace

// Recycled blocks go back to the heap, but debug records still in use are only unlinked, since
// their owners hold them.
void Init_stmt_records() {
  Release_records(&s_SwitchArrayFree, &switch_array_type::next);
  Release_records(&s_SwitchCaseFree, &switch_case_type::next);
  Release_records(&s_CaseConstantFree, &case_constant_type::next);
  Release_records(&s_StmtDataFree, &stmt_data_type::next);
  Release_records(&s_StmtInfoFree, &stmt_info_type::next);
  Detach_active(&active_stmt_info_list, &last_active_stmt_info_ptr);
  s_StmtInfoCount = 0;
}

switch_array_type* New_switch_array() { return Take_counted(&s_SwitchArrayFree, nullptr); }
switch_case_type* New_switch_case() { return Take_counted(&s_SwitchCaseFree, nullptr); }
case_constant_type* New_case_constant() { return Take_counted(&s_CaseConstantFree, nullptr); }
stmt_data_type* New_stmt_data() { return Take_counted(&s_StmtDataFree, nullptr); }

// Only the table record is copied. Apart from next, its pointers still lead to the source's data,
// so the caller must replace what the copy is to own. The other Copy_switch_case,
// Copy_case_constant and Copy_stmt_data calls work alike.
switch_array_type* Copy_switch_array(const switch_array_type* table) {
  return Copy_recycled(table, &s_SwitchArrayFree, nullptr);
}
switch_case_type* Copy_switch_case(const switch_case_type* entry) { return Copy_recycled(entry, &s_SwitchCaseFree, nullptr); }
case_constant_type* Copy_case_constant(const case_constant_type* constant) {
  return Copy_recycled(constant, &s_CaseConstantFree, nullptr);
}
stmt_data_type* Copy_stmt_data(const stmt_data_type* data) { return Copy_recycled(data, &s_StmtDataFree, nullptr); }

void Free_switch_array(switch_array_type** table) { Recycle(table, &s_SwitchArrayFree, nullptr); }
void Free_switch_case(switch_case_type** entry) { Recycle(entry, &s_SwitchCaseFree, nullptr); }
void Free_case_constant(case_constant_type** constant) { Recycle(constant, &s_CaseConstantFree, nullptr); }
// Freed front first, so for a list A, B the next New_case_constant returns B.
void Free_case_constants(case_constant_type** list) { Free_list(list, Free_case_constant); }
void Free_stmt_data(stmt_data_type** data) { Recycle(data, &s_StmtDataFree, nullptr); }

stmt_info_type* New_stmt_info() {
  stmt_info_type* info = Take_counted(&s_StmtInfoFree, &s_StmtInfoCount);
  Init_stmt_info(info);
  Append_active(&active_stmt_info_list, &last_active_stmt_info_ptr, info);
  return info;
}

// Keeps the links, so a record can be reset while it is on the active list; clearing them would
// cut the list. The attributes pointer is dropped without being freed.
void Init_stmt_info(stmt_info_type* info) {
  stmt_info_type* prev = info->prev;
  stmt_info_type* next = info->next;
  Clear_record(info);
  info->spare[1] = 1;
  info->prev = prev;
  info->next = next;
}

// Without copy_attributes, the copy shares the source's attributes, so only one of the two may be
// freed with free_attributes. The copy's stmt stays the source's until Set_stmt_info.
stmt_info_type* Copy_stmt_info(const stmt_info_type* info, bool copy_attributes) {
  if (!info) return nullptr;
  stmt_info_type* copy = Take_counted(&s_StmtInfoFree, &s_StmtInfoCount);
  *copy = *info;
  // Must follow the assignment, which brought in the source's prev and next; appending overwrites
  // both.
  Append_active(&active_stmt_info_list, &last_active_stmt_info_ptr, copy);
  if (copy_attributes && info->attributes) copy->attributes = Copy_stmt_attributes(info->attributes);
  return copy;
}

void Free_stmt_info(stmt_info_type** info, bool free_attributes) {
  stmt_info_type* freed = *info;
  if (!freed) return;
  // Must come before Recycle, which overwrites next with the free list link.
  Unlink_active(&active_stmt_info_list, &last_active_stmt_info_ptr, freed);
  if (free_attributes) Free_stmt_attributes(&freed->attributes);
  Recycle(info, &s_StmtInfoFree, &s_StmtInfoCount);
}

int32_t Stmt_info_count() { return s_StmtInfoCount; }

stmt_info_type* Get_stmt_info(const stmt_type* stmt) { return stmt ? stmt->stmt_info : nullptr; }

stmt_attributes_type* Get_stmt_attributes(const stmt_type* stmt) {
  stmt_info_type* info = Get_stmt_info(stmt);
  return info ? info->attributes : nullptr;
}

// A record already on the statement is replaced, not freed. Null just detaches it.
void Set_stmt_info(stmt_type* stmt, stmt_info_type* info) {
  stmt->stmt_info = info;
  if (!info) return;
  info->stmt = stmt;
  if (info->attributes) info->attributes->stmt = stmt;
}

void Set_stmt_attributes(stmt_type* stmt, stmt_attributes_type* attributes) {
  // Creates the record even when attributes is null, so Stmt_info_count can rise by one.
  if (!stmt->stmt_info) Set_stmt_info(stmt, New_stmt_info());
  stmt->stmt_info->attributes = attributes;
  if (attributes) attributes->stmt = stmt;
}
