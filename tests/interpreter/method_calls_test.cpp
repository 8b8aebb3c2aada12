// Method calls and dispatch: static, virtual, interface and procedure-value calls, constructors and
// destructors, shaders outside rendering, the frames calls leave behind, and the run-time error report.
#include <cstdint>
#include <string>

#include "interpret_support.h"
#include "interpreter/handles.h"
#include "interpreter/method_calls.h"
#include "interpreter/operand_stack.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "interpreter/native_binding.h"
#include "program/clone.h"
#include "program/destroy.h"

namespace {

using runtimetest::Ending;
using runtimetest::Handles_in_use;
using runtimetest::InterpretTest;

using MethodCalls = InterpretTest;

// An animal whose speak is overridden by its subclass dog.
class Animals : public MethodCalls {
 protected:
  // The base fixture is set up first because the tree builder is used straight after it.
  // Declarations go to whatever class or code is open, so each Begin needs its End before the next
  // class starts.
  void SetUp() override {
    MethodCalls::SetUp();
    animal = b.Begin_class("animal");
    speak = b.Begin_code(verb, "speak", 2);
    b.Body({b.Write_string("...")});
    b.End_code();
    b.End_class();
    dog = b.Begin_class("dog", animal);
    // Passing the parent's method as the last argument makes this an override of it. The result is
    // not kept, because the tests name only the base method and leave the choice of body to
    // dispatch.
    b.Begin_code(verb, "speak", 2, speak);
    b.Body({b.Write_string("woof")});
    b.End_code();
    b.End_class();
    pet = b.Var(struct_decl, "pet");
  }

  // A question that writes "made " and answers a new dog.
  decl_type* Maker() {
    // The variable is declared while the question is open, so it is a local of the question. The
    // text is written by each evaluation, so the number of times "made " appears in the output is
    // the number of times the receiver was evaluated.
    decl_type* maker = b.Begin_code(question, "maker");
    decl_type* made = b.Var(struct_decl, "made");
    b.Body({b.Write_string("made "), b.New(made, b.New_object(dog)), b.Answer(struct_ptr_answer, b.Id(made))});
    b.End_code();
    return maker;
  }

  decl_type* animal = nullptr;  // the base class
  decl_type* speak = nullptr;   // its method
  decl_type* dog = nullptr;     // the subclass
  decl_type* pet = nullptr;     // a global object
};

TEST_F(Animals, AVirtualCallRunsTheMethodOfTheObjectsClass) {
  // The call names the method of the base class, but the object is a dog. Dispatch on the declared
  // class would write "..." instead.
  b.Main({b.New(pet, b.New_object(dog)), b.Call_method(speak, b.Arg(pet), {}), b.Write_line()});
  EXPECT_EQ(Output(), "woof\n");
}

TEST_F(Animals, TheReceiverOfAVirtualCallIsEvaluatedOnce) {
  decl_type* maker = Maker();
  // The receiver is needed both to pick the method and to be passed to it. Evaluating it
  // separately for each use would give "made made woof".
  b.Main({b.Call_method(speak, b.Fn(maker, {}), {}), b.Write_line()});
  EXPECT_EQ(Output(), "made woof\n");
}

TEST_F(Animals, ACallOnAStaticClassUsesTheNamedClassWithoutLookingAtTheObject) {
  // Only the flag on the class differs from the test above. The receiver is still a dog and is
  // still evaluated, as "made " shows, but the call goes to the method it names and writes "...".
  animal->type->is_static = true;
  decl_type* maker = Maker();
  b.Main({b.Call_method(speak, b.Fn(maker, {}), {}), b.Write_line()});
  EXPECT_EQ(Output(), "made ...\n");
}

TEST_F(Animals, AVirtualCallOnNilStopsTheRun) {
  // Nothing is assigned to the global before the call, so it still holds nil when dispatch needs
  // its class.
  b.Main({b.Call_method(speak, b.Arg(pet), {})});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(outcome.message, "Cannot call a method with a nil object.");
}

TEST_F(MethodCalls, ADestructorRunsOnItsObjectWhenTheCollectorFindsItUnreachable) {
  decl_type* tagged = b.Begin_class("tagged");
  decl_type* tag = b.Field(integer_decl, "tag");
  decl_type* end = b.Begin_code(destructor, "end");
  // The destructor reads a field of its object, so the 7 in the output shows that the record is
  // still intact when the destructor runs.
  b.Body({b.Write_string("gone "), b.Write(integer_write, b.Id(tag))});
  b.End_code();
  b.End_class();
  // The class finds its destructor through this field of its type, which the test sets by hand
  // after the class is closed.
  tagged->type->destructor = end->code;
  decl_type* object = b.Var(struct_decl, "object");
  // The first renew statement runs while the global still refers to the object, the second after
  // the global became nil. "gone 7" appears once over both, so the destructor runs one time for
  // the object.
  b.Main({b.New(object, b.New_object(tagged)), b.Assign(integer_assign, b.Field_of(b.Id(object), tag), b.Int(7)),
          b.Write_string("kept "), New_stmt(renew_struct_stmt), b.Assign(object, b.Nil(nil_struct)),
          New_stmt(renew_struct_stmt), b.Write_line()});
  EXPECT_EQ(Output(), "kept gone 7\n");
  // The destructor is started by the collector and not by a call in the program, so it must leave
  // the operand stack as it found it.
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(MethodCalls, AConstructorRunsOnItsObject) {
  decl_type* point = b.Begin_class("point");
  decl_type* x = b.Field(integer_decl, "x");
  decl_type* make = b.Begin_code(constructor, "make");
  // The field is named without an object, so the assignment goes through the receiver of the
  // running constructor. Reading it afterwards through the global shows that both reach the same
  // record.
  b.Body({b.Assign(x, b.Int(3))});
  b.End_code();
  b.End_class();
  decl_type* p = b.Var(struct_decl, "p");
  b.Main({b.New(p, b.New_object(point)), b.Call_method(make, b.Arg(p), {}),
          b.Write(integer_write, b.Field_of(b.Id(p), x)), b.Write_line()});
  EXPECT_EQ(Output(), "3\n");
}

// An interface with one method, a class that implements it after a method of its own, and a subclass.
class Interfaces : public MethodCalls {
 protected:
  // Builds the interface, its implementer, a subclass and an unrelated class. Dispatch slots count
  // from 1: describe is slot 1 of the interface but slot 2 of the implementing class, because
  // "own" comes first there.
  void SetUp() override {
    MethodCalls::SetUp();
    decl_type* describable = b.Begin_class("describable");
    // The builder is asked for an ordinary class, and the kind is changed by hand before the
    // method is declared. The method gets no body, since calls are meant to reach an
    // implementer's.
    describable->type->class_kind = interface_class;
    describe = b.Begin_code(verb, "describe", 2);
    b.End_code();
    b.End_class();
    decl_type* base = b.Begin_class("base");
    b.Begin_code(verb, "own", 2);
    b.Body({b.Write_string("own")});
    b.End_code();
    b.Begin_code(verb, "describe", 2);
    b.Body({b.Write_string("described")});
    b.End_code();
    b.End_class();
    base->type->interfaces = New_type_ref(describable->type);
    // The offset is added to a method's slot in the interface to give its slot in the class: 1 + 1
    // = 2, which is describe. An offset of 0 would reach "own".
    base->type->interfaces->method_offset = 1;
    base_type = base->type;
    // This class declares neither methods nor interfaces, so a call on its objects can only
    // succeed by searching its parent.
    derived = b.Begin_class("derived", base);
    b.End_class();
    plain = b.Begin_class("plain");
    b.End_class();
    object = b.Var(struct_decl, "object");
  }

  // An interface call of describe on the global object.
  stmt_type* Describe() {
    stmt_type* call = b.Call_method(describe, b.Arg(object), {});
    // The builder makes a call of another kind. Changing the kind makes the interpreter look for
    // the interface among those of the object's class, instead of using the method's slot
    // directly.
    call->kind = interface_method_stmt;
    return call;
  }

  decl_type* describe = nullptr;  // the interface's method
  type_type* base_type = nullptr;  // the class that implements it
  decl_type* derived = nullptr;   // a class whose parent implements the interface
  decl_type* plain = nullptr;     // a class that does not
  decl_type* object = nullptr;    // a global object
};

TEST_F(Interfaces, ACallThroughAnInterfaceFindsTheMethodThroughTheParent) {
  // The search starts at the class of the object, finds no interface there, moves to the parent
  // and takes the offset from the parent's entry.
  b.Main({b.New(object, b.New_object(derived)), Describe(), b.Write_line()});
  EXPECT_EQ(Output(), "described\n");
}

TEST_F(Interfaces, AClassThatDoesNotImplementTheInterfaceIsAnInternalError) {
  // The class has no interface and no parent, so the search ends without an offset. This is
  // reported as an internal error, unlike a nil object, which is an applet error.
  b.Main({b.New(object, b.New_object(plain)), Describe()});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::internal_error);
  EXPECT_EQ(outcome.message, "interface method binding error");
}

// An interface offset that a damaged applet gives at the top of the 32-bit range lands outside the table.
TEST_F(Interfaces, AnOffsetBeyondTheDispatchTableIsAnInternalError) {
  // Adding slot 1 to 2147483647 wraps in 32 bits to -2147483648, the slot named in the message.
  // The check must therefore refuse slots below the table as well as above it.
  base_type->interfaces->method_offset = INT32_MAX;
  b.Main({b.New(object, b.New_object(derived)), Describe()});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::internal_error);
  EXPECT_EQ(outcome.message, "No method in slot -2147483648 of a dispatch table.");
}

// Offsets of an interface reached through another interface add up with the same wrap-around.
TEST_F(Interfaces, OffsetsAlongAnInterfaceChainWrapToASlotOutsideTheTable) {
  decl_type* outer = b.Begin_class("outer");
  outer->type->class_kind = interface_class;
  b.End_class();
  // This has to read the implementer's interface before the lines below replace it, or the new
  // interface would end up extending itself.
  outer->type->interfaces = New_type_ref(base_type->interfaces->type);  // outer extends the described interface
  outer->type->interfaces->method_offset = 1;
  base_type->interfaces->type = outer->type;
  // The search now goes from the subclass to its parent, to the outer interface, to the described
  // one. The slot is 1 plus the inner offset 1 plus 2147483647, which wraps to -2147483647.
  base_type->interfaces->method_offset = INT32_MAX;
  b.Main({b.New(object, b.New_object(derived)), Describe()});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::internal_error);
  EXPECT_EQ(outcome.message, "No method in slot -2147483647 of a dispatch table.");
}

// A global procedure variable of a verb without parameters.
decl_type* Procedure_variable(TreeBuilder& b) {
  // The code is opened and closed without a body. Marking it as a prototype turns the declaration
  // into a variable that holds a procedure value, so it can be assigned to and called through.
  decl_type* action = b.Begin_code(verb, "action");
  b.End_code();
  action->code->implementation = kPrototypeImplementation;
  return action;
}

// A call through the procedure value that an expression gives, with the layout of a variable's code.
stmt_type* Proto_call(const decl_type* variable, expr_type* value) {
  // The code and the value are given separately: the code describes the parameters and frame,
  // while the value expression decides at run time which body is executed.
  stmt_type* call = New_stmt(proto_method_stmt);
  call->method.code = variable->code;
  call->method.proto_expr = value;
  return call;
}

TEST_F(MethodCalls, AProcedureValueCallsItsCode) {
  decl_type* hello = b.Begin_code(verb, "hello");
  b.Body({b.Write_string("hello")});
  b.End_code();
  decl_type* action = Procedure_variable(b);
  // The assignment stores the verb itself as a value and does not call it, so "hello" is written
  // once, by the call through the variable.
  b.Main({b.Assign(action, b.Id(hello)), Proto_call(action, b.Id(action)), b.Write_line()});
  EXPECT_EQ(Output(), "hello\n");
}

TEST_F(MethodCalls, CallingANilProcedureValueStopsTheRun) {
  decl_type* action = Procedure_variable(b);
  // The nil comes from the value expression. The variable supplies only the layout and is never
  // read.
  b.Main({Proto_call(action, b.Nil(nil_proto))});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(outcome.message, "Cannot execute nil subprogram.");
}

TEST_F(MethodCalls, AReturnEndsTheCalleeButNotTheCaller) {
  decl_type* early = b.Begin_code(verb, "early");
  // The "b" after the return must not appear. A "c" after each of the two calls shows that the
  // return unwound one frame and that the caller went on with its next statement.
  b.Body({b.Write_string("a"), b.Return(), b.Write_string("b")});
  b.End_code();
  b.Main({b.Call(early, {}), b.Write_string("c"), b.Call(early, {}), b.Write_string("c"), b.Write_line()});
  EXPECT_EQ(Output(), "acac\n");
}

TEST_F(MethodCalls, AQuestionLeavesExactlyItsAnswerForTheCaller) {
  decl_type* twice = b.Begin_code(question, "twice");
  decl_type* x = b.Param(integer_decl, "x");
  b.Body({b.Answer(integer_answer, b.Binary(integer_multiply, b.Id(x), b.Int(2)))});
  b.End_code();
  // The first answer, 40, has to stay on the operand stack while the second call runs and adds its
  // 2. An answer that was lost, or anything extra left behind, would upset the sum of 42.
  b.Main({b.Write(integer_write, b.Binary(integer_add, b.Fn(twice, {b.Int(20)}), b.Fn(twice, {b.Int(1)}))),
          b.Write_line()});
  EXPECT_EQ(Output(), "42\n");
  // Both stacks must be empty after the run: each answer was consumed by the expression that asked
  // for it, and each call removed its own record.
  EXPECT_EQ(Operand_stack_height(), 0);
  EXPECT_EQ(call_stack_height, 0);
}

TEST_F(MethodCalls, ARecursiveQuestionKeepsEachCallsParameters) {
  decl_type* fib = b.Begin_code(question, "fib");
  decl_type* n = b.Param(integer_decl, "n");
  // The answer for n below 2 must also end the call, or the recursion would never stop. The second
  // inner call reads n after the first has returned, so a parameter shared between calls would
  // give a wrong sum; fib(15) is 610.
  b.Body({b.If(b.Binary(integer_less_than, b.Id(n), b.Int(2)), {b.Answer(integer_answer, b.Id(n))}),
          b.Answer(integer_answer,
                   b.Binary(integer_add, b.Fn(fib, {b.Binary(integer_subtract, b.Arg(n), b.Int(1))}),
                            b.Fn(fib, {b.Binary(integer_subtract, b.Arg(n), b.Int(2))})))});
  b.End_code();
  b.Main({b.Write(integer_write, b.Fn(fib, {b.Int(15)})), b.Write_line()});
  EXPECT_EQ(Output(), "610\n");
}

// A shader whose body writes "ran" and answers white.
decl_type* White_shader(TreeBuilder& b) {
  decl_type* white = b.Begin_code(shader, "white");
  b.Body({b.Write_string("ran "), b.Answer(vector_answer, b.Vector(1, 1, 1))});
  b.End_code();
  return white;
}

TEST_F(MethodCalls, AShaderCalledOutsideRenderingGivesTheCurrentColourWithoutRunning) {
  decl_type* white = White_shader(b);
  // This global is bound to the engine's current colour, which is what a shader call gives outside
  // rendering. It is unset at the first call, giving zeros, and holds the assigned colour at the
  // second. "ran " never appears, so the body was skipped.
  decl_type* color = Native_var(vector_decl, "color", kNativeModelKinds + kNativeColorKind);
  b.Main({b.Write(vector_write, b.Fn(white, {})), b.Write_line(), b.Assign(color, b.Vector(1, 0.5f, 0.25f)),
          b.Write(vector_write, b.Fn(white, {})), b.Write_line()});
  EXPECT_EQ(Output(), "0.0000 0.0000 0.0000\n1.0000 0.5000 0.2500\n");
}

TEST_F(MethodCalls, AShaderRunsWhileAFrameIsDrawn) {
  decl_type* white = White_shader(b);
  Output();  // the declarations; a run starts with the renderer's flag clear
  // The statement is kept in a variable so that it can be interpreted by itself once the flag is
  // set. Starting another run would clear the flag, and the shader would be skipped.
  stmt_type* write = b.Write(vector_write, b.Fn(white, {}));
  b.Main({write});
  rendering = true;  // as the picture driver sets it while it draws a frame
  EXPECT_EQ(runtimetest::Outcome_of([&] { Interpret_stmt(write); }).output, "ran 1.0000 1.0000 1.0000");
}

TEST_F(MethodCalls, ShaderAndPictureCallsReleaseTheirArrayParameters) {
  decl_type* tinted = b.Begin_code(shader, "tinted");
  b.Param(array_decl, "name");
  b.Body({b.Answer(vector_answer, b.Vector(0, 0, 0))});
  b.End_code();
  decl_type* frame = b.Begin_code(picture, "frame");
  b.Param(array_decl, "title");
  b.End_code();
  decl_type* sink = b.Var(vector_decl, "sink");
  // The picture calls go through an ordinary run, because they need no drawing in progress. Two
  // calls with different strings show whether each one gives back its own array.
  b.Main({b.Call(frame, {b.String("one")}), b.Call(frame, {b.String("two")})});
  Output();
  // The answers are assigned to a global because a shader call is an expression and needs a
  // statement around it. The two statements are linked into one list, which is interpreted
  // directly while the flag is set.
  stmt_type* shade = TreeBuilder::Link(
      {b.Assign(sink, b.Fn(tinted, {b.String("red")})), b.Assign(sink, b.Fn(tinted, {b.String("blue")}))});
  b.Main({shade});
  rendering = true;  // as the picture driver sets it while it draws a frame
  EXPECT_EQ(runtimetest::Outcome_of([&] { Interpret_stmts(shade); }).ending, runtimetest::Ending::returned);
  // Four string arrays were made, one for each call. A count of zero means that each was released
  // when its call ended, with no handle kept by a parameter of a finished frame.
  EXPECT_EQ(Handles_in_use(), 0);
}

TEST_F(MethodCalls, FrozenArgumentsKeepTheValuesTheyHadWhenFrozen) {
  decl_type* grey = b.Begin_code(shader, "grey");
  b.Param(scalar_decl, "level");
  b.Body({b.Answer(vector_answer, b.Vector(0, 0, 0))});
  b.End_code();
  decl_type* shade = b.Var(scalar_decl, "shade");
  b.Main({b.Assign(shade, b.Scalar(0.5f))});
  // The call is never part of the main program, so the run below only sets the global to 0.5. The
  // argument is still an expression at this point and would be worked out again at each call.
  stmt_type* call = b.Call(grey, {b.Binary(scalar_multiply, b.Arg(shade), b.Scalar(2))});
  Output();
  long globals = Stack_frame_height();
  // Freezing replaces the argument expressions inside the statement, so it is done on a copy and
  // the original call keeps its multiplication.
  stmt_type* frozen = Clone_stmt(call, false);
  Pre_eval_method(frozen);
  // The argument has become a literal holding 0.5 * 2 = 1. The kind is asserted first because the
  // value read on the next line only has a meaning for a literal.
  ASSERT_EQ(frozen->method.param_stmts->assign.rhs->kind, scalar_lit);
  EXPECT_EQ(frozen->method.param_stmts->assign.rhs->scalar_value, 1.0f);
  EXPECT_EQ(Stack_frame_height(), globals) << "the frame of the frozen call is gone";
  // Neither statement belongs to the program tree, so the test has to destroy both itself.
  Destroy_stmt(&frozen, false);
  Destroy_stmt(&call, false);
}

// Programs whose declarations and statements carry source positions in the include file main.src.
class ErrorReports : public MethodCalls {
 protected:
  // The include file is registered before the first declaration that is placed in it.
  void SetUp() override {
    MethodCalls::SetUp();
    Add_include("main.src");
    x = In_include(1, b.Var(integer_decl, "x"));
  }

  // An assignment that divides by zero, at a line.
  stmt_type* Divide_by_zero(int32_t line) {
    // The operands are literals, yet the division fails only when the statement runs, so a test
    // can build it anywhere and decide by control flow whether it is reached.
    return At(line, b.Assign(x, b.Binary(integer_divide, b.Int(1), b.Int(0))));
  }

  // A verb of main.src whose body is one statement.
  decl_type* Verb(const char* name, stmt_type* body) {
    decl_type* code = In_include(1, b.Begin_code(verb, name));
    b.Body({body});
    b.End_code();
    return code;
  }

  decl_type* x = nullptr;  // a global
};

TEST_F(ErrorReports, AnErrorThreeCallsDeepListsTheTwoInnerCallers) {
  // The verbs are built from the innermost outwards, because a call needs the declaration of its
  // callee. The second is called bb so that it does not hide the builder b.
  decl_type* c = Verb("c", Divide_by_zero(23));
  decl_type* bb = Verb("b", At(22, b.Call(c, {})));
  decl_type* a = Verb("a", At(21, b.Call(bb, {})));
  b.Main({At(20, b.Call(a, {}))});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(outcome.output,
            "Stopped!\n"
            "Error at line #23 of \"main.src\" in \"c\"\n"
            "called from line #22 of \"main.src\" in \"b\"\n"
            "called from line #21 of \"main.src\" in \"a\".\n"
            "Cannot divide by zero.\n");
}

TEST_F(ErrorReports, AnErrorTwentyCallsDeepListsFifteenCallersMostRecentFirst) {
  decl_type* f = In_include(1, b.Begin_code(verb, "f"));
  decl_type* n = b.Param(integer_decl, "n");
  // The second verb is opened inside the first, which is still waiting for its body. That lets
  // each call the other: the inner body is given and closed first, then the outer one.
  decl_type* g = In_include(1, b.Begin_code(verb, "g"));
  decl_type* m = b.Param(integer_decl, "m");
  b.Body({b.If(b.Binary(integer_equal, b.Id(m), b.Int(0)), {Divide_by_zero(8)},
               {At(9, b.Call(f, {b.Binary(integer_subtract, b.Arg(m), b.Int(1))}))})});
  b.End_code();
  b.Body({b.If(b.Binary(integer_equal, b.Id(n), b.Int(0)), {Divide_by_zero(4)},
               {At(5, b.Call(g, {b.Binary(integer_subtract, b.Arg(n), b.Int(1))}))})});
  b.End_code();
  b.Main({At(10, b.Call(f, {b.Int(19)}))});
  std::string expected = "Stopped!\nError at line #8 of \"main.src\" in \"g\"";
  for (int i = 0; i < 15; i++) {
    expected += i % 2 == 0 ? "\ncalled from line #5 of \"main.src\" in \"f\"" : "\ncalled from line #9 of \"main.src\" in \"g\"";
  }
  expected += ".\nCannot divide by zero.\n";
  EXPECT_EQ(Run().output, expected);
}

TEST_F(ErrorReports, TheRunningCodeIsRightAfterCallsNestedDeeperThanTheRecord) {
  decl_type* down = In_include(1, b.Begin_code(verb, "down"));
  decl_type* n = b.Param(integer_decl, "n");
  b.Body({b.If(b.Binary(integer_greater_than, b.Id(n), b.Int(0)),
               {b.Call(down, {b.Binary(integer_subtract, b.Arg(n), b.Int(1))})})});
  b.End_code();
  decl_type* outer = In_include(1, b.Begin_code(verb, "outer"));
  // The verb called first nests 21 deep, from 20 down to 0, which is more than the fifteen callers
  // a report lists. After it has unwound, the error must name "outer" again and list no stale
  // callers.
  b.Body({b.Call(down, {b.Int(20)}), Divide_by_zero(31)});
  b.End_code();
  b.Main({At(40, b.Call(outer, {}))});
  EXPECT_EQ(Run().output, "Stopped!\nError at line #31 of \"main.src\" in \"outer\".\nCannot divide by zero.\n");
}

TEST_F(ErrorReports, AnErrorAtGlobalLevelNamesTheLastDeclarationInterpreted) {
  // The fixture already declared one global, so this later one shows that the name in the report
  // is that of the last declaration and not the first.
  In_include(1, b.Var(integer_decl, "last"));
  b.Main({Divide_by_zero(3)});
  EXPECT_EQ(Run().output, "Stopped!\nError at line #3 of \"main.src\" in \"last\".\nCannot divide by zero.\n");
}

TEST_F(ErrorReports, WithoutPositionsTheReportIsShort) {
  // The global still has a position, but the failing statement has none. The line about the place
  // is then left out altogether.
  b.Main({b.Assign(x, b.Binary(integer_divide, b.Int(1), b.Int(0)))});
  EXPECT_EQ(Run().output, "Stopped!\nCannot divide by zero.\n");
}

}  // namespace
