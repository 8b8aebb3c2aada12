// Programs with shapes and pictures built in the test.
#pragma once

#include "interpret_support.h"
#include "program/decls.h"

namespace runtimetest {

class ShapeProgramTest : public InterpretTest {
 protected:
  // A shape that writes "built " each time its body runs; with a parameter of a kind when one is given.
  decl_type* Shape(const char* name, decl_kind_type param = null_decl) {
    decl_type* decl = b.Begin_code(shape, name);
    if (param != null_decl) b.Param(param, "size");
    b.Body({b.Write_string("built ")});
    b.End_code();
    return decl;
  }

  // A picture whose body is the statements.
  decl_type* Picture(const char* name, Stmts body) {
    decl_type* decl = b.Begin_code(picture, name);
    b.Body(body);
    b.End_code();
    return decl;
  }
};

}  // namespace runtimetest
