// Copiers: the struct_base_assign statement that copies one instance of a struct or copyable class into
// another, field by field, and the assignment makers it uses.
#pragma once

#include "program/forward.h"

// The copier of a struct, or of a copyable class (null for one that is not copyable), with two new base
// expressions (static_struct_base for static types, struct_base otherwise) and one assignment per field;
// a class's copier first runs the copier of its parent's Copier_class, when that class is copyable. Another
// type kind is error type 17 and gives null.
stmt_type* New_struct_base_assign(type_type* type);

// The type whose copier copies an instance of a type: a struct or class itself, except a class without fields
// of its own that is not copyable, which copies as its nearest ancestor that has some or is copyable (the
// instance holds that ancestor's fields and no more). Null when no class of the chain has either.
const type_type* Copier_class(const type_type* type);

// Gives a struct_base_assign two new bases of the type's kind.
void Make_struct_assign_bases(stmt_type* stmt, const type_type* type);

// The assignment of a primitive type kind (boolean 1 .. vector 10): the statement kind of the same number.
// Another type kind is error type 17 and gives null.
stmt_type* New_prim_assign(expr_type* lhs, expr_type* rhs, type_kind_type kind);

// array_ptr_assign, struct_ptr_assign and reference_assign.
stmt_type* New_array_ptr_assign(expr_type* lhs, expr_type* rhs);
stmt_type* New_struct_ptr_assign(expr_type* lhs, expr_type* rhs);
stmt_type* New_reference_assign(expr_type* lhs, expr_type* rhs);

// proto_assign with the target's scope level.
stmt_type* New_proto_assign(expr_type* lhs, expr_type* rhs, int32_t level);

// struct_assign of a struct or class type.
stmt_type* New_struct_assign(expr_type* lhs, expr_type* rhs, type_type* struct_type);

// A field_deref (New_field_expr) or field_offset (New_static_field_expr) of a field over a base.
expr_type* New_field_expr(expr_type* field, expr_type* base);
expr_type* New_static_field_expr(expr_type* field, expr_type* base);

// The assignment for a value of a type, following aliases: primitives their own, enumerations an integer
// assignment, arrays array_ptr_assign, structs and classes struct_ptr_assign, code proto_assign with the
// scope level of the target's declaration, references reference_assign. Another kind is error type 17 and
// gives null.
stmt_type* New_type_assign(expr_type* lhs, expr_type* rhs, type_attributes_type* type);

// The assignment kind of a primitive type kind (the same number 1-10); another is error type 17 and 0.
stmt_kind_type Prim_assign_kind(type_kind_type kind);
