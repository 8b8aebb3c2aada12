// Function kernels: an integer function called from an expression runs its body as a tree of records over
// frame-relative slots, translated once per code and kept for the rest of the run.
//
// A kernel takes a plain call (a static call without a receiver of a verb, question, constructor or
// destructor written in the applet) whose code has no optional parameters, return values or implicit frees,
// and whose call statement has no optional, return or after statements. Its body's ifs without declarations,
// integer answers, returns and integer assignments to locals and globals are translated, with integer
// literals, variables, arithmetic, comparisons and calls of other such functions in their expressions; every
// other statement runs through the tree walk and every other expression through the direct evaluators.
//
// A call through a kernel does what the tree walk does, in the same order: the call statement and every
// statement of the body are counted for the event check and become current, the call is recorded for the
// error report, the frame is pushed to the same size (so the stack overflows at the same depth), the
// parameters are made and assigned, the current code switches, and every variable read caches its address. A
// variable whose record is not an integer goes to the direct evaluator, which reports it. The answer is
// returned in a C++ value instead of through the operand stack; a body that ends without one leaves the answer
// to the operand stack, where a call that answered nothing is reported as the tree walk reports it.
#pragma once

#include <cstdint>

#include "program/forward.h"

// Runs a call statement of an integer function through its code's kernel and gives its answer in *answer;
// gives false, with nothing done, when the call or its code is not one a kernel takes, when a jump is pending
// (or the direct evaluators are off).
bool Run_function_kernel(stmt_type* call, int32_t* answer);

// Forgets every kernel; a run starts with none.
void Clear_function_kernels();
