// Comparison of declaration, expression, type and code attributes, id lists and signatures.
//
// Two kinds of comparison: "equal" (a value of one may be used as the other: arrays by base and absolute
// dimensions, a class equals itself and its descendants) and "same" (the same description: arrays also by
// relative dimensions and element types, a class is the same as its descendants and as the classes that
// implement it as an interface). Aliases are removed before types are compared.
#pragma once

#include "program/forward.h"

// Equal dims and the same types; two nulls are the same, a null and a record are not.
bool Same_decl_attributes(const decl_attributes_type* a, const decl_attributes_type* b);

// Equal dims and equal types after removing aliases and taking the base of arrays. A null record matches.
bool Equal_expr_attributes(const expr_attributes_type* a, const expr_attributes_type* b);

// True when either has no type; else equal dims and the same types. A null record has no type.
bool Same_expr_attributes(const expr_attributes_type* a, const expr_attributes_type* b);

// True for the same record or a null one; a kind outside the enumeration is error type 17.
bool Equal_type_attributes(type_attributes_type* a, type_attributes_type* b);
bool Same_type_attributes(type_attributes_type* a, type_attributes_type* b);

// Whether two id lists (symbol tables, in list order) have equal length and the same declaration
// attributes pairwise; a null table is an empty list.
bool Same_id_lists(const symbol_table_type* a, const symbol_table_type* b);

// The same over a1 followed by a2 against b1 followed by b2.
bool Same_param_id_lists(const symbol_table_type* a1, const symbol_table_type* a2, const symbol_table_type* b1,
                         const symbol_table_type* b2);

// True for the same record or a null one; else the same code kind, for questions equal answers, and the
// same parameter lists (tables one and two, three and four) and table five.
bool Equal_code_attributes(const code_attributes_type* a, const code_attributes_type* b);

// True for the same record or a null one; else the same code kind, for questions the same answers, then
// signature two, table two, signature three, table four and signature one.
bool Same_code_attributes(const code_attributes_type* a, const code_attributes_type* b);

// Both null is true, one null false; else the same kind, the same names in order and, when both have an id,
// the same declaration attributes of the ids (false when only one has an id).
bool Same_signatures(const signature_type* a, const signature_type* b);
