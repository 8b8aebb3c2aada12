// The tree reader's field visitor: reads each field of a node from the text, in the order that
// tree_field_order.h names them. Its class is known where the walks run, so each field is read by a direct call.
#pragma once

#include "program/asm_heights.h"
#include "program/assembler.h"
#include "program/assembler_tokens.h"
#include "program/tree_field_order.h"

class Asm_field_reader final {
 public:
  void Integer(const char*, int32_t* value) { *value = Assemble_integer(); }
  void Byte(const char*, uint8_t* value) { *value = Assemble_byte(); }
  void Char(const char*, char* value) { *value = Assemble_char(); }
  void Boolean(const char*, bool* value) { *value = Assemble_boolean(); }
  void Scalar(const char*, float* value) { *value = Assemble_scalar(); }
  void Double(const char*, double* value) { *value = Assemble_double(); }
  void Decl(const char*, decl_type** node, tree_link_type link) { Read_linked(node, link, Assemble_decl); }
  void Decls(const char*, decl_type** list) { *list = Assemble_decls(); }
  void Code(const char*, code_type** node, tree_link_type link) { Read_linked(node, link, Assemble_code); }
  void Type(const char*, type_type** node, tree_link_type link) { Read_linked(node, link, Assemble_type); }
  void Stmt(const char*, stmt_type** node, tree_link_type link) { Read_linked(node, link, Assemble_stmt); }
  void Stmts(const char*, stmt_type** list) { *list = Assemble_stmts(); }
  void Expr(const char*, expr_type** node, tree_link_type link) { Read_linked(node, link, Assemble_expr); }
  void Exprs(const char*, expr_type** list) { *list = Assemble_exprs(); }
  void Instruct(const char*, instruct_type** node) { Assemble_instruct_into(node); }
  void Bounds(const char*, array_bounds_type** node, tree_link_type link) {
    Read_linked(node, link, Assemble_array_bounds);
  }
  void Bounds_list(const char*, array_bounds_list_type** node, tree_link_type link) {
    Read_linked(node, link, Assemble_array_bounds_list);
  }
  void Index_list(const char*, array_index_list_type** node, tree_link_type link) {
    Read_linked(node, link, Assemble_array_index_list);
  }
  void Subrange(const char*, array_subrange_type** node) { *node = Assemble_array_subrange(); }
  void Interfaces(type_type* type) { Assemble_interfaces(type); }
  void Case_constants(stmt_type* stmt) { Assemble_case_constants(stmt); }
  void Nested_local(expr_type* expr) { Assemble_nested_local(expr); }
  void Shader_data(stmt_type* stmt) { Assemble_shader_data(stmt); }
  void Bounds_elements(array_bounds_list_type* list) { Assemble_bounds_elements(list); }
  void Index_elements(array_index_list_type* list) { Assemble_index_elements(list); }
  void Subrange_lists_read(expr_type* expr) { Link_subrange_lists(expr); }

 private:
  // A node field of a link, read by read.
  template <class T>
  static void Read_linked(T** node, tree_link_type link, T* (*read)()) {
    Set_asm_field_link(link);
    *node = read();
  }
};

// The reader's visitor; it holds no state, so one serves every walk.
inline Asm_field_reader* Asm_fields() {
  static Asm_field_reader reader;
  return &reader;
}
