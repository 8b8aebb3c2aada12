// The tree builder for tests: scopes and slots, node makers, and the release of a whole tree.
#include "tree_builder.h"

#include <cassert>
#include <cstring>

#include "foundation/hashtable.h"
#include "program/decl_attributes.h"

namespace {

// Picks the simple assignment that stores into a variable of the given kind. Code arrays share the
// array assignment, and code references share the reference one. The switch has no default, so a
// compiler that warns about unhandled enum values can point out a kind added later.
stmt_kind_type Assign_kind(decl_kind_type kind) {
  switch (kind) {
    case boolean_decl: return boolean_assign;
    case char_decl: return char_assign;
    case byte_decl: return byte_assign;
    case short_decl: return short_assign;
    case integer_decl: return integer_assign;
    case long_decl: return long_assign;
    case scalar_decl: return scalar_assign;
    case double_decl: return double_assign;
    case complex_decl: return complex_assign;
    case vector_decl: return vector_assign;
    case array_decl:
    case code_array_decl: return array_ptr_assign;
    case struct_decl: return struct_ptr_assign;
    case reference_decl:
    case code_reference_decl: return reference_assign;
    case code_decl: return proto_assign;
    case null_decl:
    case type_decl:
    case static_struct_decl: break;
  }
  // A negated string literal is false, so the assert fires whenever it is reached and prints the
  // text. With asserts disabled, the null statement is returned.
  assert(!"no simple assignment for this declaration kind");
  return null_stmt;
}

expr_type* Expr(expr_kind_type kind) { return New_expr(kind); }

// A literal of a kind holding value in its member.
template <class V>
expr_type* Literal(expr_kind_type kind, V expr_type::*member, V value) {
  expr_type* expr = Expr(kind);
  // V is deduced from both the member pointer and the value, so the two types must agree exactly
  // or the call does not compile.
  expr->*member = value;
  return expr;
}

// The node carries an offset but no level, so it is right only in the frame that the offset counts
// in.
expr_type* Local_id(int32_t offset) {
  expr_type* expr = Expr(local_identifier);
  expr->local_offset = offset;
  return expr;
}

array_index_list_type* Index_list(Exprs indices) {
  array_index_list_type* list = New_array_index_list(int32_t(indices.size()));
  for (expr_type* index_expr : indices) {
    array_index_type* index = New_array_index();
    index->expr = index_expr;
    Add_array_index(list, index);
  }
  return list;
}

// Chains the expressions through their own next fields, so a node can be in one such list at a
// time. The tail pointer addresses the link to fill next, which spares a special case for the
// first node; no expressions give null.
expr_type* Link_exprs(Exprs exprs) {
  expr_type* first = nullptr;
  expr_type** tail = &first;
  for (expr_type* expr : exprs) {
    *tail = expr;
    tail = &expr->next;
  }
  return first;
}

}  // namespace

// The global scope has no owner and hands out entries from 1. It stays at the bottom of the stack
// while codes and classes are pushed and popped above it.
TreeBuilder::TreeBuilder() {
  Init_syntax_trees();
  tree_ = New_syntax_tree(root_tree);
  scopes_.push_back(Scope{nullptr, 1, false});
}

// The tree goes with its builder, so nodes taken from it must not be used afterwards.
TreeBuilder::~TreeBuilder() { Release_tree(tree_); }

syntax_tree_type* TreeBuilder::Tree() { return tree_; }

void TreeBuilder::Main(Stmts stmts) {
  for (stmt_type* stmt : stmts) Append(&tree_->stmts, stmt);
}

TreeBuilder::Scope& TreeBuilder::Current() { return scopes_.back(); }

// Class scopes add no level: inside a method of a global class the stack holds global, class and
// code, and the depth is 1.
int TreeBuilder::Code_depth() const {
  int depth = 0;
  for (const Scope& scope : scopes_)
    if (scope.owner && !scope.is_class) ++depth;
  return depth;
}

// Gives the number of consecutive entries a variable occupies. A vector placed at entry 4 takes 4
// to 6, so the next variable starts at 7. Types and null declarations take none.
int32_t TreeBuilder::Entries(const decl_type* decl) {
  switch (decl->kind) {
    case complex_decl:
    case reference_decl:
    case code_decl:
    case code_reference_decl: return 2;
    case vector_decl: return 3;
    case static_struct_decl: return decl->static_type ? decl->static_type->data_size : 1;
    case null_decl:
    case type_decl: return 0;
    default: return 1;
  }
}

// Walks to the last link by address, so an empty list is filled in the same way as a longer one.
// The node's own next is left alone, so anything already chained behind it comes along.
void TreeBuilder::Append(decl_type** list, decl_type* decl) {
  while (*list) list = &(*list)->next;
  *list = decl;
}

void TreeBuilder::Append(stmt_type** list, stmt_type* stmt) {
  while (*list) list = &(*list)->next;
  *list = stmt;
}

// Links the statements through their own next fields, so a statement must not be given to two
// lists.
stmt_type* TreeBuilder::Link(Stmts stmts) {
  stmt_type* first = nullptr;
  for (stmt_type* stmt : stmts) Append(&first, stmt);
  return first;
}

// Without a name the declaration gets no attributes at all. Otherwise the id and the attributes
// refer to each other, the id holding the record's address as its value.
void TreeBuilder::Name(decl_type* decl, const char* name) {
  if (!name) return;
  decl_attributes_type* attributes = New_decl_attributes(data_decl_attributes, nullptr, nullptr);
  attributes->id = New_hashtable_entry(name, reinterpret_cast<intptr_t>(attributes));
  Set_decl_attributes(decl, attributes);
}

// The list that a variable of the current scope joins: the globals, or the open code's locals.
decl_type** TreeBuilder::Var_list() {
  Scope& scope = Current();
  assert(!scope.is_class && "class scopes take fields and methods");
  return scope.owner ? &scope.owner->code->local_decls : &tree_->decls;
}

// A declaration of the current scope with the next free entries and its identifier.
decl_type* TreeBuilder::Declare(decl_kind_type kind, const char* name, decl_type** list) {
  decl_type* decl = New_decl(kind);
  Name(decl, name);
  Append(list, decl);
  Scope& scope = Current();
  // The slot has to be stored before Id is called below, because Identifier looks it up. An
  // integer and then a complex as the first globals get entries 1 and 2; the complex also fills 3,
  // leaving next_entry at 4.
  slots_[decl] = Slot{Code_depth(), scope.next_entry, false};
  scope.next_entry += Entries(decl);
  // Entries count from 1, so the size is one less than the next free entry: 3 when next_entry is
  // 4.
  if (!scope.owner) tree_->data_size = scope.next_entry - 1;
  decl->data.var_expr = Id(decl);
  return decl;
}

// The initialising statement is only attached to the declaration; it is not added to any statement
// list.
decl_type* TreeBuilder::Var(decl_kind_type kind, const char* name, stmt_type* init) {
  decl_type* decl = Declare(kind, name, Var_list());
  decl->data.init_stmt = init;
  return decl;
}

// Must be the first declaration of the whole tree, because it has to receive global entry 1. It
// joins the header declarations, apart from the other globals.
decl_type* TreeBuilder::Args_var(const char* name) {
  assert(scopes_.size() == 1 && Current().next_entry == 1 && "the argument array is global 1");
  return Declare(array_decl, name, &tree_->header_decls);
}

// Sets a flag only; the entry given at declaration stays as it was. Returning the declaration lets
// the call wrap another, as in Static(Var(...)).
decl_type* TreeBuilder::Static(decl_type* decl) {
  decl->data.is_static = true;
  return decl;
}

// Opens a code whose parameters, locals and statements follow until End_code. In a class it
// becomes a method: it joins the member declarations and takes no entry. Elsewhere it is also a
// variable of the enclosing scope and takes two entries there.
decl_type* TreeBuilder::Begin_code(code_kind_type kind, const char* name, int32_t method_kind,
                                   decl_type* overrides) {
  Scope& scope = Current();
  decl_type* decl = nullptr;
  type_type* type = nullptr;
  if (scope.is_class) {
    type = scope.owner->type;
    decl = New_decl(code_decl);
    Name(decl, name);
    Append(&type->member_decls, decl);
  } else {
    decl = Declare(code_decl, name, Var_list());
  }
  code_type* code = New_code(kind, decl);
  code->method_kind = method_kind;
  code->type = type;
  // From here on Current() is the new code, so the receiver declared below lands in entry 1 of the
  // new frame, one level deeper.
  scopes_.push_back(Scope{decl, 1, false});
  if (!type) return decl;
  Declare(struct_decl, "self", &code->receiver_decls);
  // An overriding method goes through the override call alone, whatever its method kind, and is
  // not added as a new virtual method as well.
  if (overrides) {
    Override_virtual_method(overrides->code, code, type);
  } else if (dynamic_method_set.In(method_kind)) {
    Add_virtual_method(type, code);
  }
  return decl;
}

// Relies on Begin_code for the scope and the entries, so it too must be closed with End_code. The
// row is stored as the native index.
decl_type* TreeBuilder::Begin_native_code(code_kind_type kind, const char* name, int32_t row) {
  decl_type* decl = Begin_code(kind, name);
  decl->code->implementation = 3;
  decl->data.is_native = true;
  decl->data.native_index = row;
  return decl;
}

// Parameters must directly follow the receiver, because entries are handed out in call order. A
// method with an integer and then a vector has self at 1, the integer at 2 and the vector at 3 to
// 5, so params_size becomes 5, receiver included.
decl_type* TreeBuilder::Param(decl_kind_type kind, const char* name) {
  code_type* code = Current().owner->code;
  assert(!code->local_decls && !code->return_decls && "parameters come first");
  decl_type* decl = Declare(kind, name, &code->param_decls);
  code->params_size = Current().next_entry - 1;
  return decl;
}

// Return values take the entries after the parameters and leave params_size alone, so it still
// ends at the last parameter.
decl_type* TreeBuilder::Return_var(decl_kind_type kind, const char* name) {
  code_type* code = Current().owner->code;
  assert(!code->local_decls && "return values come before the locals");
  return Declare(kind, name, &code->return_decls);
}

// Needs an open code, since the global scope has no owner to take the statements; Main serves that
// scope. Repeated calls add to the end.
void TreeBuilder::Body(Stmts stmts) {
  code_type* code = Current().owner->code;
  for (stmt_type* stmt : stmts) Append(&code->body_stmts, stmt);
}

code_type* TreeBuilder::End_code() {
  Scope scope = Current();
  assert(scope.owner && !scope.is_class);
  code_type* code = scope.owner->code;
  // The frame covers receiver, parameters, return values and locals: if the last local sits at
  // entry 6 and takes one entry, the size is 6.
  code->frame_size = scope.next_entry - 1;
  // Param sets this size as it goes, so only a code without parameters needs it here: 1 for a
  // method's receiver, 0 otherwise.
  if (!code->param_decls) code->params_size = code->receiver_decls ? 1 : 0;
  scopes_.pop_back();
  return code;
}

// Opens a class inside the global scope or a code, but not directly inside another class. A parent
// must already be closed with End_class, because its data size and dispatch table are read here as
// they stand.
decl_type* TreeBuilder::Begin_class(const char* name, decl_type* parent) {
  assert(!Current().is_class);
  decl_type* decl = New_decl(type_decl);
  Name(decl, name);
  Append(Var_list(), decl);
  type_type* type = New_type(class_type, decl);
  type->dispatch_table = New_dispatch_table();
  if (parent) {
    type->parent = parent->type;
    Copy_dispatch_table(type->dispatch_table, parent->type->dispatch_table);
  }
  // This single base expression is shared by the access expressions of all the fields that the
  // class declares.
  type->base_expr = Expr(struct_base);
  type->base_expr->base.type = type;
  // A class without a parent starts its fields at entry 2, keeping 1 free of fields. A subclass
  // continues after its parent: a parent size of 5 puts the first new field at 6.
  scopes_.push_back(Scope{decl, parent ? parent->type->data_size + 1 : 2, true});
  return decl;
}

decl_type* TreeBuilder::Field(decl_kind_type kind, const char* name) {
  Scope& scope = Current();
  assert(scope.is_class && "fields belong to a class");
  type_type* type = scope.owner->type;
  decl_type* decl = New_decl(kind);
  Name(decl, name);
  Append(&type->fields, decl);
  // The field flag matters because the depth of 0 would otherwise make Identifier treat the field
  // as a global.
  slots_[decl] = Slot{0, scope.next_entry, true};
  scope.next_entry += Entries(decl);
  // The declaration's own expression reaches the field through the class's base expression,
  // whereas Field_of reaches it through a given object.
  expr_type* field = Expr(field_deref);
  field->access.struct_expr = type->base_expr;
  field->access.field = Expr(field_identifier);
  field->access.field->field_index = slots_[decl].offset;
  decl->data.var_expr = field;
  return decl;
}

type_type* TreeBuilder::End_class() {
  Scope scope = Current();
  assert(scope.is_class);
  type_type* type = scope.owner->type;
  // Entry 1 is included: an integer and a vector in a class without a parent take 2 and 3 to 5,
  // giving 5. Such a class without fields has size 1.
  type->data_size = scope.next_entry - 1;
  scopes_.pop_back();
  return type;
}

// Searches from the innermost scope outwards, passing over classes, and stops at the first code.
// If that code is not a method the result is null, even when a method encloses it.
decl_type* TreeBuilder::Self() {
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
    if (scope->owner && !scope->is_class) return scope->owner->code->receiver_decls;
  return nullptr;
}

// Chooses the expression that reaches a variable from the code open at this moment, so it must be
// called while the code that uses the variable is still open. A bare field is reached through the
// receiver, which is itself resolved with the same dynamic levels. Globals ignore the levels.
expr_type* TreeBuilder::Identifier(decl_type* decl, int dynamic_levels) {
  const Slot& slot = slots_.at(decl);
  if (slot.field) return Field_of(Identifier(Self(), dynamic_levels), decl);
  if (slot.depth == 0) {
    expr_type* expr = Expr(global_identifier);
    expr->global_index = slot.offset;
    return expr;
  }
  // A variable declared at depth 1 and used at depth 2 is one static level out. Only when both
  // level counts are 0 does a plain local identifier suffice.
  int static_levels = Code_depth() - slot.depth;
  if (static_levels == 0 && dynamic_levels == 0) return Local_id(slot.offset);
  expr_type* expr = Expr(nested_identifier);
  expr->nested_id.static_levels = static_levels;
  expr->nested_id.dynamic_levels = dynamic_levels;
  expr->nested_id.local = Local_id(slot.offset);
  return expr;
}

expr_type* TreeBuilder::Id(decl_type* decl) { return Identifier(decl, 0); }

// For a call's arguments, which are evaluated when the callee's frame is already in place: the
// caller's variables then lie one dynamic level back. A caller's local at offset 2 becomes a
// nested identifier with 0 static levels and 1 dynamic level.
expr_type* TreeBuilder::Arg(decl_type* decl) { return Identifier(decl, 1); }

expr_type* TreeBuilder::Field_of(expr_type* object, decl_type* field) {
  expr_type* expr = Expr(struct_deref);
  expr->access.struct_expr = object;
  expr->access.field = Expr(field_identifier);
  expr->access.field->field_index = slots_.at(field).offset;
  return expr;
}

expr_type* TreeBuilder::Bool(bool value) { return Expr(value ? true_val : false_val); }

expr_type* TreeBuilder::Char(char value) { return Literal(char_lit, &expr_type::char_value, value); }
expr_type* TreeBuilder::Byte(uint8_t value) { return Literal(byte_lit, &expr_type::byte_value, value); }
expr_type* TreeBuilder::Short(int32_t value) { return Literal(short_lit, &expr_type::short_value, value); }
expr_type* TreeBuilder::Int(int32_t value) { return Literal(integer_lit, &expr_type::integer_value, value); }
expr_type* TreeBuilder::Long(int32_t value) { return Literal(long_lit, &expr_type::long_value, value); }
expr_type* TreeBuilder::Enum(int32_t value) { return Literal(enum_lit, &expr_type::enum_value, value); }
expr_type* TreeBuilder::Scalar(float value) { return Literal(scalar_lit, &expr_type::scalar_value, value); }
expr_type* TreeBuilder::Double(double value) { return Literal(double_lit, &expr_type::double_value, value); }

expr_type* TreeBuilder::Complex(float real, float imaginary) {
  return Literal(complex_lit, &expr_type::complex_value, complex_value_type{real, imaginary});
}

expr_type* TreeBuilder::Vector(float x, float y, float z) {
  return Literal(vector_lit, &expr_type::vector_value, vector_value_type{x, y, z});
}

// Spells the text out as one character literal per element: "ab" gives bounds 1 to 2 and two
// literals. An empty text becomes the nil array, so no array with bounds 1 to 0 is made.
expr_type* TreeBuilder::String(const char* text) {
  int32_t length = int32_t(std::strlen(text));
  if (length == 0) return Expr(nil_array);
  expr_type* expr = Expr(char_array_expr);
  expr->array_expr.bounds = Bounds({{1, length}});
  expr_type** tail = &expr->array_expr.elements;
  for (int32_t i = 0; i < length; ++i) {
    *tail = Char(text[i]);
    tail = &(*tail)->next;
  }
  return expr;
}

// The range check depends on the nil kinds standing together in the enum, from nil_array to
// nil_reference.
expr_type* TreeBuilder::Nil(expr_kind_type kind) {
  assert(kind >= nil_array && kind <= nil_reference);
  return Expr(kind);
}

expr_type* TreeBuilder::Unary(expr_kind_type kind, expr_type* operand) {
  assert(unary_operator_set.In(kind) || kind == address_op || kind == deref_op);
  expr_type* expr = Expr(kind);
  expr->unary.operand = operand;
  return expr;
}

expr_type* TreeBuilder::Binary(expr_kind_type kind, expr_type* left, expr_type* right) {
  assert(binary_operator_set.In(kind));
  expr_type* expr = Expr(kind);
  expr->binary.left = left;
  expr->binary.right = right;
  return expr;
}

// Wraps an ordinary static call statement in an expression, so its arguments follow the same rules
// as those of Call.
expr_type* TreeBuilder::Fn(decl_type* question, Exprs args) {
  expr_type* expr = Expr(user_fn);
  expr->call.method_call = Call(question, args);
  return expr;
}

// Takes one pair of lowest and highest index per dimension, both inclusive: {{1, 3}, {1, 4}}
// describes 3 by 4 elements.
array_bounds_list_type* TreeBuilder::Bounds(std::initializer_list<std::pair<int32_t, int32_t>> dims) {
  array_bounds_list_type* list = New_array_bounds_list();
  for (const auto& [min, max] : dims) {
    array_bounds_type* bounds = New_array_bounds();
    bounds->min = min;
    bounds->max = max;
    Add_array_bounds(list, bounds);
  }
  return list;
}

expr_type* TreeBuilder::New_array(expr_kind_type dim_kind, array_bounds_list_type* bounds) {
  assert(array_dim_set.In(dim_kind));
  expr_type* expr = Expr(dim_kind);
  expr->array_dim.bounds = bounds;
  return expr;
}

expr_type* TreeBuilder::Element(expr_kind_type deref_kind, expr_type* array, Exprs indices) {
  assert(deref_kind >= boolean_array_deref && deref_kind <= reference_array_deref);
  expr_type* expr = Expr(deref_kind);
  expr->array_deref.indices = Index_list(indices);
  expr->array_deref.array = array;
  return expr;
}

// The bounds follow from the number of elements, so three give 1 to 3. The elements are chained
// through their next fields and cannot be reused in another list.
expr_type* TreeBuilder::Array_of(expr_kind_type array_kind, Exprs elements) {
  assert(array_kind >= boolean_array_expr && array_kind <= reference_array_expr);
  expr_type* expr = Expr(array_kind);
  expr->array_expr.bounds = Bounds({{1, int32_t(elements.size())}});
  expr->array_expr.elements = Link_exprs(elements);
  return expr;
}

expr_type* TreeBuilder::New_object(decl_type* class_decl) {
  expr_type* expr = Expr(struct_new);
  expr->new_struct.type = class_decl->type;
  return expr;
}

stmt_type* TreeBuilder::Assign(decl_type* target, expr_type* value) {
  stmt_type* stmt = Assign(Assign_kind(target->kind), Id(target), value);
  // Assigning a code value also needs the level at which the target was declared: 0 for a global,
  // 1 for a local of a global code.
  if (stmt->kind == proto_assign) stmt->assign.level = slots_.at(target).depth;
  return stmt;
}

stmt_type* TreeBuilder::Assign(stmt_kind_type kind, expr_type* lhs, expr_type* rhs) {
  assert(simple_assign_stmt_set.In(kind));
  stmt_type* stmt = New_stmt(kind);
  stmt->assign.lhs = lhs;
  stmt->assign.rhs = rhs;
  return stmt;
}

stmt_type* TreeBuilder::If(expr_type* condition, Stmts then_stmts, Stmts else_stmts) {
  stmt_type* stmt = New_stmt(if_then_else);
  stmt->if_else.condition = condition;
  stmt->if_else.then_stmts = Link(then_stmts);
  stmt->if_else.else_stmts = Link(else_stmts);
  return stmt;
}

stmt_type* TreeBuilder::While(expr_type* condition, Stmts stmts) {
  stmt_type* stmt = New_stmt(while_loop);
  stmt->block.condition = condition;
  stmt->block.stmts = Link(stmts);
  return stmt;
}

stmt_type* TreeBuilder::For(decl_type* counter, expr_type* first, expr_type* last, Stmts stmts) {
  stmt_type* stmt = New_stmt(for_loop);
  stmt->for_range.counter_decl = counter;
  stmt->for_range.first_expr = first;
  stmt->for_range.last_expr = last;
  stmt->for_range.stmts = Link(stmts);
  return stmt;
}

// Lets a loop be made first and filled later, which a break or continue inside it needs, since
// those statements hold a pointer to their loop. While and with statements share the same block
// member; any other kind but a for loop fails the assert.
void TreeBuilder::Set_body(stmt_type* loop, Stmts stmts) {
  stmt_type** body = nullptr;
  if (loop->kind == while_loop || loop->kind == with_stmt) body = &loop->block.stmts;
  if (loop->kind == for_loop) body = &loop->for_range.stmts;
  assert(body && "a while, with or for statement");
  for (stmt_type* stmt : stmts) Append(body, stmt);
}

stmt_type* TreeBuilder::Break(stmt_type* loop) {
  stmt_type* stmt = New_stmt(break_stmt);
  stmt->jump.loop = loop;
  return stmt;
}

stmt_type* TreeBuilder::Continue(stmt_type* loop) {
  stmt_type* stmt = New_stmt(continue_stmt);
  stmt->jump.loop = loop;
  return stmt;
}

stmt_type* TreeBuilder::Return() { return New_stmt(return_stmt); }

stmt_type* TreeBuilder::Exit() { return New_stmt(exit_stmt); }

stmt_type* TreeBuilder::Answer(stmt_kind_type kind, expr_type* value) {
  assert(answer_stmt_set.In(kind));
  stmt_type* stmt = New_stmt(kind);
  stmt->answer.value = value;
  return stmt;
}

// The target is resolved from the code open now, so the statement has to be built in the scope
// where it will run.
stmt_type* TreeBuilder::Dim(decl_type* array, expr_type* new_array) {
  stmt_type* stmt = New_stmt(dim_stmt);
  stmt->create.lhs = Id(array);
  stmt->create.rhs = new_array;
  return stmt;
}

stmt_type* TreeBuilder::New(decl_type* object, expr_type* new_object) {
  stmt_type* stmt = New_stmt(new_struct_stmt);
  stmt->create.lhs = Id(object);
  stmt->create.rhs = new_object;
  return stmt;
}

stmt_type* TreeBuilder::Built_in(instruct_kind_type kind, expr_type* expr) {
  stmt_type* stmt = New_stmt(built_in_stmt);
  stmt->built_in.instruct = New_instruct(kind);
  stmt->built_in.instruct->expr = expr;
  return stmt;
}

// A newline carries no value, so it is excluded here and made by Write_line with a null
// expression.
stmt_type* TreeBuilder::Write(instruct_kind_type kind, expr_type* value) {
  assert(output_instruct_set.In(kind) && kind != write_newline);
  return Built_in(kind, value);
}

stmt_type* TreeBuilder::Write_string(const char* text) { return Write(string_write_inst, String(text)); }

stmt_type* TreeBuilder::Write_line() { return Built_in(write_newline, nullptr); }

stmt_type* TreeBuilder::Read(instruct_kind_type kind, expr_type* target) {
  assert(input_instruct_set.In(kind) && kind != read_newline);
  return Built_in(kind, target);
}

// The assignment of one argument to a parameter, made in the callee's frame.
stmt_type* TreeBuilder::Param_assign(const decl_type* param, expr_type* value) {
  // The parameter is addressed by its bare offset because Id would count levels from the caller: a
  // call built in the main statements, at depth 0, to a code at depth 1 would give -1 static
  // levels.
  stmt_type* stmt = Assign(Assign_kind(param->kind), Local_id(slots_.at(param).offset), value);
  if (stmt->kind == proto_assign) stmt->assign.level = slots_.at(param).depth;
  return stmt;
}

// Pairs arguments with parameters in order, so the callee's parameters must be declared before a
// call to it is built. Too many arguments fail the assert; with fewer, the remaining parameters
// get no assignment.
stmt_type* TreeBuilder::Method_stmt(stmt_kind_type kind, decl_type* code_decl, Exprs args) {
  stmt_type* stmt = New_stmt(kind);
  stmt->method.code = code_decl->code;
  const decl_type* param = code_decl->code->param_decls;
  for (expr_type* arg : args) {
    assert(param && "more arguments than parameters");
    Append(&stmt->method.param_stmts, Param_assign(param, arg));
    param = param->next;
  }
  return stmt;
}

stmt_type* TreeBuilder::Call(decl_type* code_decl, Exprs args) {
  return Method_stmt(static_method_stmt, code_decl, args);
}

// The method kind decides between a dynamic and a static call; both pass their arguments in the
// same way.
stmt_type* TreeBuilder::Call_method(decl_type* method, expr_type* object, Exprs args) {
  const code_type* code = method->code;
  stmt_kind_type kind = dynamic_method_set.In(code->method_kind) ? dynamic_method_stmt : static_method_stmt;
  stmt_type* stmt = Method_stmt(kind, method, args);
  // Local 1 is where Begin_code puts self. The object is evaluated in the callee's frame like the
  // arguments, so a caller's local should be passed through Arg.
  stmt->method.receiver_stmts = Assign(struct_ptr_assign, Local_id(1), object);
  return stmt;
}
