// The fields of every node kind in the order of the textual tree format. One walker per family names each
// field with its type to a visitor; the tree reader, the tree writer, the tree checker and the tree printer
// are visitors, so the field order of each kind is written down once (in tree_field_order.h, whose templates
// the reader and the checker run with their own visitors, called directly).
#pragma once

#include <cstdint>

#include "program/forward.h"

// How a node refers to a node in one of its fields.
enum tree_link_type : int32_t {
  owned_link = 0,   // the node owns the operand (cloned and destroyed with it)
  shared_link = 1,  // a node owned elsewhere, which evaluation may still reach through this field
  back_link = 2,    // a node that encloses or names this one (a loop left, a code called, a type): never part of it
};

// Receives the fields of one node, in file order. Node fields pass the address of the field, so a reader can
// fill it; lists are linked through next.
class Tree_fields {
 public:
  virtual ~Tree_fields() = default;

  // Numbers: integer, long and short fields; a byte; a char; a boolean; a scalar; a double.
  virtual void Integer(const char* name, int32_t* value) = 0;
  virtual void Byte(const char* name, uint8_t* value) = 0;
  virtual void Char(const char* name, char* value) = 0;
  virtual void Boolean(const char* name, bool* value) = 0;
  virtual void Scalar(const char* name, float* value) = 0;
  virtual void Double(const char* name, double* value) = 0;

  // One node of a family, or a list of nodes ended by "nil".
  virtual void Decl(const char* name, decl_type** node, tree_link_type link) = 0;
  virtual void Decls(const char* name, decl_type** list) = 0;
  virtual void Code(const char* name, code_type** node, tree_link_type link) = 0;
  virtual void Type(const char* name, type_type** node, tree_link_type link) = 0;
  virtual void Stmt(const char* name, stmt_type** node, tree_link_type link) = 0;
  virtual void Stmts(const char* name, stmt_type** list) = 0;
  virtual void Expr(const char* name, expr_type** node, tree_link_type link) = 0;
  virtual void Exprs(const char* name, expr_type** list) = 0;
  virtual void Instruct(const char* name, instruct_type** node) = 0;
  virtual void Bounds(const char* name, array_bounds_type** node, tree_link_type link) = 0;
  virtual void Bounds_list(const char* name, array_bounds_list_type** node, tree_link_type link) = 0;
  virtual void Index_list(const char* name, array_index_list_type** node, tree_link_type link) = 0;
  virtual void Subrange(const char* name, array_subrange_type** node) = 0;

  // The fields with rules of their own:
  // a class's interfaces: pairs of an interface type and its method offset, ended by a "nil" type;
  virtual void Interfaces(type_type* type) = 0;
  // a case statement's case constants, each with its case's declarations and statements, ended by "nil";
  virtual void Case_constants(stmt_type* stmt) = 0;
  // a nested identifier's local identifier, numbered after it and given by its offset alone;
  virtual void Nested_local(expr_type* expr) = 0;
  // a shape call's shader statement, present only when the called code is a shape;
  virtual void Shader_data(stmt_type* stmt) = 0;
  // the dimensions of a bounds list and the indices of an index list, each ended by "nil";
  virtual void Bounds_elements(array_bounds_list_type* list) = 0;
  virtual void Index_elements(array_index_list_type* list) = 0;
  // the point after a subrange expression's two lists, where the reader links them.
  virtual void Subrange_lists_read(expr_type* expr) = 0;
};

// Name the fields of a node of each family (the kind already set) to a visitor. Conditional fields depend on
// fields named before them (a native index on is_native, a body on the implementation), which a reader has
// filled by then. Statement kinds 49 and 50 are error type 17.
void Walk_data_properties(data_decl_type* data, Tree_fields* fields);
void Walk_decl_fields(decl_type* decl, Tree_fields* fields);
void Walk_code_fields(code_type* code, Tree_fields* fields);
void Walk_type_fields(type_type* type, Tree_fields* fields);
void Walk_stmt_fields(stmt_type* stmt, Tree_fields* fields);
void Walk_expr_fields(expr_type* expr, Tree_fields* fields);
void Walk_instruct_fields(instruct_type* instruct, Tree_fields* fields);

// Array nodes: bounds are constant ("sab": min, max) unless either bound has an expression ("dab").
bool Dynamic_bounds(const array_bounds_type* bounds);
void Walk_bounds_fields(array_bounds_type* bounds, bool dynamic, Tree_fields* fields);
void Walk_bounds_list_fields(array_bounds_list_type* list, Tree_fields* fields);
void Walk_index_fields(array_index_type* index, Tree_fields* fields);
void Walk_index_list_fields(array_index_list_type* list, Tree_fields* fields);
void Walk_subrange_fields(array_subrange_type* subrange, Tree_fields* fields);
