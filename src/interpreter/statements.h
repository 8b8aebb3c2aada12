// Statement execution: the walk of statement lists and the execution of one statement by its kind.
#pragma once

#include "program/forward.h"

// Runs a statement list.
void Interpret_stmts(stmt_type* list);

// Runs one statement.
void Interpret_stmt(stmt_type* stmt);
