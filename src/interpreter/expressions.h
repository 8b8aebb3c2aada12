// Expression evaluation: each evaluator pushes the value of an expression on the operand stack.
#pragma once

#include "program/forward.h"

// Pushes the address of an assignable expression.
void Eval_addr(expr_type* expr);

// Pushes an integer.
void Eval_integer(expr_type* expr);

// Pushes an address: the value of a reference.
void Eval_reference(expr_type* expr);
