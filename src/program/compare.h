// Structural comparison of expressions.
#pragma once

#include "program/forward.h"

// Whether two expressions have the same structure: the same kinds, equal literals, the same named types,
// and identifiers whose attributes are the same (Same_expr_attributes). Array constructions, accesses and
// subranges, struct constructions and user functions compare equal without looking further. Two nulls are
// the same; a null and an expression are not. error_expr is never the same; a kind outside the
// enumeration is error type 17.
bool Same_exprs(const expr_type* a, const expr_type* b);

// The same as Same_exprs, with identifiers compared by Equal_expr_attributes.
bool Equal_exprs(const expr_type* a, const expr_type* b);
