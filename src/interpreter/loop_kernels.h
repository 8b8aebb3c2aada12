// Loop kernels: a while or for loop whose body holds only simple statements is translated, when it is entered,
// into a small tree of C++ closures over resolved data-stack slots, and run from there.
//
// A kernel takes assignments of integer, long, scalar and boolean values to globals and locals of the current
// frame, ifs, whiles and fors whose bodies declare nothing, and the integer, long, scalar and boolean
// operators over literals and such variables. Other expressions of those types are computed by the direct
// evaluators (Value_integer and the others), and the other simple assignments, the built-in statements and
// the method calls run as statements of the tree walk, except a virtual call on an object taken by value: its
// receiver, when an array element, is read through a translated subscript, and the body of the method it
// selects runs as a kernel (translated once per method, with globals as its only slots) when it is one. A
// loop with any other statement in it is not translated. The translation lives only while its loop runs, so
// it never outlives the tree it was made from.
//
// A kernel does what the tree walk does, in the same order: every statement is counted for the event check
// and becomes the current statement, every variable read caches its address, and a variable whose record is
// not of its type, a divisor of 0 or -1 and anything else out of the ordinary go to the direct evaluator of
// the same expression, which reports what is wrong.
#pragma once

#include "program/forward.h"

// Runs a while or for loop as a kernel and gives true, or gives false with nothing done when the loop is not
// one that a kernel takes (or the direct evaluators are off). The loop statement itself has been counted.
bool Run_loop_kernel(stmt_type* loop);
