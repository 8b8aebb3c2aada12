// Builds program trees for tests in a few lines: variables with their data-stack slots, literals, operators,
// statements, subprograms with parameters and locals, and classes with fields and methods.
//
//   TreeBuilder b;
//   decl_type* n = b.Var(integer_decl, "n");
//   decl_type* twice = b.Begin_code(question, "twice");
//   decl_type* x = b.Param(integer_decl, "x");
//   b.Body({b.Answer(integer_answer, b.Binary(integer_multiply, b.Id(x), b.Int(2)))});
//   b.End_code();
//   b.Main({b.Assign(n, b.Fn(twice, {b.Int(21)})), b.Write(integer_write, b.Id(n)), b.Write_line()});
//   syntax_tree_type* tree = b.Tree();
//
// Frames follow the interpreter's layout: globals are stack indices 1, 2, ... of the global frame; the locals
// of a code are numbered from 1 in its frame (receiver, parameters, return values, then locals). A value takes
// one entry, a complex value or a code or reference variable two, a vector three, a static struct its type's
// data_size. Call arguments run in the callee's frame: name the caller's variables in them with Arg, not Id.
//
// The builder owns the tree: its destructor frees every node reachable from the root (Release_tree), so every
// node built must end up in it. Nodes the code under test hangs into the tree are freed with it; nodes it takes
// out of the tree are its own to free.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "program/addrs.h"
#include "program/arrays.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/types.h"

using Stmts = std::initializer_list<stmt_type*>;
using Exprs = std::initializer_list<expr_type*>;

class TreeBuilder {
 public:
  // Starts a fresh model (Init_syntax_trees) and an empty root tree.
  TreeBuilder();
  ~TreeBuilder();
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  // The root tree; its data_size counts the global entries made so far.
  syntax_tree_type* Tree();

  // Appends statements to the program's main statement list.
  void Main(Stmts stmts);

  // Variables of the current scope (the globals, or the code or class opened last). A name is kept in the
  // declaration's attributes, where run-time error reports find it.
  decl_type* Var(decl_kind_type kind, const char* name = nullptr, stmt_type* init = nullptr);

  // The first header declaration: the array that receives the applet's arguments (global 1). Call it before
  // any other global.
  decl_type* Args_var(const char* name = "args");

  // Makes a variable static (made once, by the static declaration pass).
  decl_type* Static(decl_type* decl);

  // Subprograms: Begin_code declares a code in the current scope and opens its frame; Param, Return_var and
  // Var add to the frame; Body gives its statements; End_code computes frame_size and params_size and closes
  // it. Inside a class the code is a method with a receiver at local 1: a dynamic method kind (2-4) takes the
  // next dispatch-table slot, or the slot of the parent's method it overrides.
  decl_type* Begin_code(code_kind_type kind, const char* name = nullptr, int32_t method_kind = 0,
                        decl_type* overrides = nullptr);
  decl_type* Param(decl_kind_type kind, const char* name = nullptr);
  decl_type* Return_var(decl_kind_type kind, const char* name = nullptr);
  void Body(Stmts stmts);
  code_type* End_code();

  // Opens a code without a body that runs native row `row` (implementation 3); close it with End_code.
  decl_type* Begin_native_code(code_kind_type kind, const char* name, int32_t row);

  // Classes: Begin_class declares a class type in the current scope; Field adds instance fields; codes begun
  // inside are its methods. Field 1 of an object holds its dynamic type; own fields follow the parent's.
  decl_type* Begin_class(const char* name, decl_type* parent = nullptr);
  decl_type* Field(decl_kind_type kind, const char* name = nullptr);
  type_type* End_class();

  // The receiver variable of the method being built (local 1 of its frame).
  decl_type* Self();

  // Expressions naming a variable: Id as seen from the current scope, Arg from a callee's frame pushed on top
  // of the current one (for call arguments).
  expr_type* Id(decl_type* decl);
  expr_type* Arg(decl_type* decl);

  // A field of an object expression (struct_deref).
  expr_type* Field_of(expr_type* object, decl_type* field);

  // Literals.
  expr_type* Bool(bool value);
  expr_type* Char(char value);
  expr_type* Byte(uint8_t value);
  expr_type* Short(int32_t value);
  expr_type* Int(int32_t value);
  expr_type* Long(int32_t value);
  expr_type* Enum(int32_t value);
  expr_type* Scalar(float value);
  expr_type* Double(double value);
  expr_type* Complex(float real, float imaginary);
  expr_type* Vector(float x, float y, float z);
  expr_type* String(const char* text);  // a char array indexed from 1; nil for the empty text
  expr_type* Nil(expr_kind_type kind);  // nil_array, nil_struct, nil_proto or nil_reference

  // Operators and functions.
  expr_type* Unary(expr_kind_type kind, expr_type* operand);
  expr_type* Binary(expr_kind_type kind, expr_type* left, expr_type* right);
  expr_type* Fn(decl_type* question, Exprs args);  // user_fn over a static call

  // Arrays: bounds lists, a new array of a dimension kind (159-173), element access of a deref kind
  // (174-188), and an array expression of an element kind (142-156) with its elements in one row.
  array_bounds_list_type* Bounds(std::initializer_list<std::pair<int32_t, int32_t>> dims);
  expr_type* New_array(expr_kind_type dim_kind, array_bounds_list_type* bounds);
  expr_type* Element(expr_kind_type deref_kind, expr_type* array, Exprs indices);
  expr_type* Array_of(expr_kind_type array_kind, Exprs elements);

  // A new object of a class (struct_new).
  expr_type* New_object(decl_type* class_decl);

  // Assignments: by the target variable's kind, or of an explicit statement kind.
  stmt_type* Assign(decl_type* target, expr_type* value);
  stmt_type* Assign(stmt_kind_type kind, expr_type* lhs, expr_type* rhs);

  // Control flow. Loops can be made first and given their body later (Set_body), so that a break names them.
  stmt_type* If(expr_type* condition, Stmts then_stmts, Stmts else_stmts = {});
  stmt_type* While(expr_type* condition, Stmts stmts = {});
  stmt_type* For(decl_type* counter, expr_type* first, expr_type* last, Stmts stmts = {});
  void Set_body(stmt_type* loop, Stmts stmts);
  stmt_type* Break(stmt_type* loop);
  stmt_type* Continue(stmt_type* loop);
  stmt_type* Return();
  stmt_type* Exit();
  stmt_type* Answer(stmt_kind_type kind, expr_type* value);

  // Creation: dim_stmt of an array variable, new_struct_stmt of an object variable.
  stmt_type* Dim(decl_type* array, expr_type* new_array);
  stmt_type* New(decl_type* object, expr_type* new_object);

  // Console instructions.
  stmt_type* Write(instruct_kind_type kind, expr_type* value);
  stmt_type* Write_string(const char* text);
  stmt_type* Write_line();
  stmt_type* Read(instruct_kind_type kind, expr_type* target);

  // Calls: a static call, and a dynamic call of a method on an object.
  stmt_type* Call(decl_type* code_decl, Exprs args);
  stmt_type* Call_method(decl_type* method, expr_type* object, Exprs args);

  // A list of statements linked in order (for lists the builder does not link itself).
  static stmt_type* Link(Stmts stmts);

 private:
  // Where a variable lives.
  struct Slot {
    int depth;       // 0 for globals, else the nesting depth of its code
    int32_t offset;  // the global's stack index, the local's frame offset, or the field's index
    bool field;      // a field of a class
  };

  // A frame being laid out: the globals, a code, or a class's fields.
  struct Scope {
    decl_type* owner;     // the code or class declaration; null for the globals
    int32_t next_entry;   // the next free entry (1-based)
    bool is_class;        // a class's field scope
  };

  decl_type* Declare(decl_kind_type kind, const char* name, decl_type** list);
  decl_type** Var_list();
  expr_type* Identifier(decl_type* decl, int dynamic_levels);
  static int32_t Entries(const decl_type* decl);
  stmt_type* Param_assign(const decl_type* param, expr_type* value);
  stmt_type* Method_stmt(stmt_kind_type kind, decl_type* code_decl, Exprs args);
  stmt_type* Built_in(instruct_kind_type kind, expr_type* expr);
  int Code_depth() const;
  Scope& Current();
  void Name(decl_type* decl, const char* name);
  static void Append(decl_type** list, decl_type* decl);
  static void Append(stmt_type** list, stmt_type* stmt);

  syntax_tree_type* tree_;                           // the root tree
  std::vector<Scope> scopes_;                        // the open scopes, globals first
  std::unordered_map<const decl_type*, Slot> slots_; // where each variable lives
};

// Frees every node reachable from a tree (declarations, codes, types, statements, expressions, instructions,
// array nodes, case tables, shader data, debug records with their attributes), each once however it is shared.
void Release_tree(syntax_tree_type* tree);
