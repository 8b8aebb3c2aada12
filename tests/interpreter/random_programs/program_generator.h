// Random programs for the differential test: the text of a whole program of the applet format, made from a
// seed, that ends (every loop and recursion is bounded) and that mixes what the direct evaluators and the
// kernels specialise with what they leave to the tree walk.
//
// A program declares globals of every number kind, arrays of one and two dimensions with lower bounds other
// than 1, a struct type, a linked list walked by for-each, and a class with subclasses overriding its virtual
// methods (now and then with an object field whose initialiser makes an object of the class); then functions
// and procedures (recursive ones through a depth parameter, nested ones reading and writing their enclosing
// code's locals, some of them called after the enclosing code has recursed; questions answering strings or
// objects, nil now and then); then main statements that call them. Bodies hold assignments, writes of every
// value, ifs, case statements over chars and enums, while, for and for-each loops with breaks and continues
// (to the loop itself or to an enclosing one; for-each loops whose first pass recurses into the same loop),
// calls as statements, inside expressions and in conditions, early and missing answers, creations carrying
// statements that write the new object's fields, the limits of arrays as integers and longs (of new arrays
// too, whose bounds may recurse into the question being written), and now and then what stops a run: a
// division by zero, a subscript out of range, an uninitialised variable, a nil object.
#pragma once

#include <cstdint>
#include <string>

std::string Random_program(uint64_t seed);
