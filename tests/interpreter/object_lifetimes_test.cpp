// Objects and arrays at the limits of their lifetimes: collections that destructors, initialisers and calls
// start while an object or array is held only by the statement at work, and instances nested without end.
#include <pthread.h>

#include <string>
#include <vector>

#include "asm_test_support.h"
#include "exec_test_support.h"
#include "interpret_support.h"
#include "loaded_program_support.h"
#include "interpreter/direct_values.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_stack.h"
#include "program/assembler.h"

namespace {

using runtimetest::Ending;
using runtimetest::InterpretTest;

// Whole programs run on a thread with a small native stack, so that runaway nesting reaches its end soon
// in any build.
class ObjectLifetimes : public InterpretTest {
 protected:
  struct Small_run {
    syntax_tree_type* tree;       // the program
    runtimetest::Outcome outcome; // how its run ended
  };

  // Runs a program without a data-stack limit on a thread of a 1 MiB stack.
  static runtimetest::Outcome Run_on_small_stack(syntax_tree_type* tree) {
    Small_run run{tree, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t(1) << 20);
    pthread_t thread;
    int started = pthread_create(&thread, &attributes, Run_thread, &run);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
      ADD_FAILURE() << "no thread";
      return run.outcome;
    }
    pthread_join(thread, nullptr);
    native_stack_floor = 0;  // measured on the thread's stack, which is gone
    return run.outcome;
  }

 private:
  static void* Run_thread(void* context) {
    Small_run* run = static_cast<Small_run*>(context);
    std::vector<char*> argv{nullptr};
    run->outcome = runtimetest::Outcome_of([&] { Interpret(run->tree, 0, argv.data(), 0); });
    return nullptr;
  }
};

// Statements run directly, with a host window for the calls they make.
class ExecRedim : public exectest::ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    mainWindow = &window_;
  }
  void TearDown() override {
    mainWindow = nullptr;
    ExecTest::TearDown();
  }

  OVHostWindow window_{true};  // the host window of the calls
};

// Many objects, each holding an array, whose destructor makes an array of its own; the objects are
// dropped, then arrays are kept until the handle table is full. Each destructor that the sweep runs finds
// the table still full and starts a collection of its own, one inside the other as deep as there are
// objects. Without a data-stack limit the run must stop with a stack overflow, not crash.
TEST_F(ObjectLifetimes, DestructorsThatAllocateInAFullTableNestCollectionsUpToAStackOverflow) {
  const int32_t objects = 4000;  // just below a size of the handle table: few handles are left free
  decl_type* holder = b.Begin_class("holder");
  decl_type* own = b.Field(array_decl, "own");
  decl_type* end = b.Begin_code(destructor, "end");
  decl_type* spare = b.Var(array_decl, "spare");
  b.Body({b.Dim(spare, b.New_array(integer_array_dim, b.Bounds({{1, 1}})))});
  b.End_code();
  b.End_class()->destructor = end->code;
  own->data.new_expr = b.New_array(integer_array_dim, b.Bounds({{1, 1}}));
  decl_type* all = b.Var(array_decl, "all");
  decl_type* t = b.Var(struct_decl, "t");
  decl_type* kept = b.Var(array_decl, "kept");
  decl_type* i = b.Var(integer_decl, "i");
  b.Main({b.Dim(all, b.New_array(struct_array_dim, b.Bounds({{1, objects}}))),
          b.For(i, b.Int(1), b.Int(objects),
                {b.Assign(t, b.Nil(nil_struct)), b.New(t, b.New_object(holder)),
                 b.Assign(struct_ptr_assign, b.Element(struct_array_deref, b.Id(all), {b.Id(i)}), b.Id(t))}),
          b.Assign(all, b.Nil(nil_array)), b.Assign(t, b.Nil(nil_struct)),
          b.Dim(kept, b.New_array(array_array_dim, b.Bounds({{1, objects}}))),
          b.For(i, b.Int(1), b.Int(objects),
                {b.Assign(array_ptr_assign, b.Element(array_array_deref, b.Id(kept), {b.Id(i)}),
                          b.New_array(integer_array_dim, b.Bounds({{1, 1}})))}),
          b.Write_string("not reached")});
  syntax_tree_type* tree = b.Tree();
  runtimetest::Outcome outcome = Run_on_small_stack(tree);
  Free_syntax_tree_method_data(tree);
  EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output;
  EXPECT_EQ(outcome.message, "Stack overflow.");
}

// A renew whose field initialiser calls a verb that drops the renewed object and collects garbage: the
// object is still being initialised, so the collection must not destroy it under the renew.
TEST_F(ObjectLifetimes, ARenewedObjectSurvivesACollectionThatItsFieldInitialiserStarts) {
  decl_type* object = b.Var(struct_decl, "object");
  decl_type* armed = b.Var(boolean_decl, "armed");
  decl_type* drop = b.Begin_code(verb, "drop");
  b.Body({b.If(b.Id(armed), {b.Assign(object, b.Nil(nil_struct)), New_stmt(renew_struct_stmt)})});
  b.End_code();
  decl_type* cell = b.Begin_class("cell");
  decl_type* first = b.Field(integer_decl, "first");
  b.Field(integer_decl, "second");
  b.End_class();
  first->data.init_stmt = b.Call(drop, {});
  stmt_type* renew = New_stmt(renew_struct_stmt);
  renew->create.lhs = b.Id(object);
  renew->create.rhs = b.New_object(cell);
  b.Main({b.Assign(armed, b.Bool(false)), b.New(object, b.New_object(cell)), b.Assign(armed, b.Bool(true)),
          renew, b.Write_string("renewed")});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "renewed");
}

// A virtual call on an object that only the call holds, whose receiver variable has an initialiser that
// collects garbage: the receiver must survive until the variable holds it.
TEST_F(ObjectLifetimes, TheReceiverOfACallSurvivesACollectionThatTheReceiverDeclarationStarts) {
  decl_type* collect = b.Begin_code(verb, "collect");
  b.Body({New_stmt(renew_struct_stmt)});
  b.End_code();
  decl_type* tagged = b.Begin_class("tagged");
  decl_type* tag = b.Field(integer_decl, "tag");
  decl_type* show = b.Begin_code(verb, "show", 2);
  b.Self()->data.init_stmt = b.Call(collect, {});
  b.Body({b.Write(integer_write, b.Id(tag))});
  b.End_code();
  b.End_class();
  decl_type* maker = b.Begin_code(question, "maker");
  decl_type* made = b.Var(struct_decl, "made");
  b.Body({b.New(made, b.New_object(tagged)), b.Assign(integer_assign, b.Field_of(b.Id(made), tag), b.Int(7)),
          b.Answer(struct_ptr_answer, b.Id(made))});
  b.End_code();
  b.Main({b.Call_method(show, b.Fn(maker, {}), {})});
  for (bool direct : {true, false}) {  // the common call in line, and the general path
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::returned) << direct << ": " << outcome.output;
    EXPECT_EQ(outcome.output, "7") << direct;
  }
}

// A new and a dim into fields of an object, whose values call code that drops that object and collects
// garbage: the object must survive until the field holds the new value.
TEST_F(ObjectLifetimes, TheObjectOfATargetFieldSurvivesACollectionThatTheNewValueStarts) {
  decl_type* holder = b.Var(struct_decl, "holder");
  decl_type* drop = b.Begin_code(verb, "drop");
  b.Body({b.Assign(holder, b.Nil(nil_struct)), New_stmt(renew_struct_stmt)});
  b.End_code();
  decl_type* dropped = b.Begin_code(question, "dropped");
  b.Body({b.Call(drop, {}), b.Answer(integer_answer, b.Int(2))});
  b.End_code();
  decl_type* box = b.Begin_class("box");
  decl_type* child = b.Field(struct_decl, "child");
  decl_type* row = b.Field(array_decl, "row");
  b.End_class();
  decl_type* cell = b.Begin_class("cell");
  decl_type* value = b.Field(integer_decl, "value");
  b.End_class();
  value->data.init_stmt = b.Call(drop, {});
  stmt_type* make = New_stmt(new_struct_stmt);
  make->create.lhs = b.Field_of(b.Id(holder), child);
  make->create.rhs = b.New_object(cell);
  array_bounds_list_type* bounds = b.Bounds({{1, 0}});
  bounds->head->max_expr = b.Fn(dropped, {});
  stmt_type* dim = New_stmt(dim_stmt);
  dim->create.lhs = b.Field_of(b.Id(holder), row);
  dim->create.rhs = b.New_array(integer_array_dim, bounds);
  b.Main({b.New(holder, b.New_object(box)), make, b.Write_string("made "), b.New(holder, b.New_object(box)), dim,
          b.Write_string("dimmed"), New_stmt(renew_struct_stmt)});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output;
  EXPECT_EQ(outcome.output, "made dimmed");
  EXPECT_EQ(runtimetest::Handles_in_use(), 0);  // the dropped box took its array with it
}

// A redim whose new bounds call a question that drops the array and makes another, which takes the freed
// handle: the redim must not resize the other array in its place.
TEST_F(ExecRedim, ABoundThatDropsTheArrayLeavesTheArrayThatReusesItsHandleAlone) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* other = b.Var(array_decl, "other");
  decl_type* bound = b.Begin_code(question, "bound");
  b.Body({b.Assign(a, b.Nil(nil_array)), b.Dim(other, b.New_array(integer_array_dim, b.Bounds({{1, 7}}))),
          b.Assign(integer_assign, b.Element(integer_array_deref, b.Id(other), {b.Int(7)}), b.Int(42)),
          b.Answer(integer_answer, b.Int(5))});
  b.End_code();
  Open_globals();
  int32_t h = New_row_array(1, 3, 1);
  Set_global_handle(Index(a), h);
  Set_global_handle(Index(other), 0);
  FirstFreeHandle = h;  // the next array made takes the handle as soon as it is free
  array_bounds_list_type* bounds = b.Bounds({{1, 0}});
  bounds->head->max_expr = b.Fn(bound, {});
  stmt_type* redim = New_stmt(redim_stmt);
  redim->create.lhs = b.Id(a);
  redim->create.rhs = b.New_array(integer_array_dim, bounds);
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Run({redim}); });
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(Get_global_handle(Index(a)), 0);
  int32_t kept = Get_global_handle(Index(other));
  ASSERT_NE(kept, 0);
  ASSERT_EQ(Array_num(kept, 0), 7);
  EXPECT_EQ(Get_handle_integer(kept, Deref_row_array(kept, 7, 1)), 42);
  EXPECT_EQ(runtimetest::Handles_in_use(), 1);
}

using LoadedLifetimes = runtimetest::LoadedProgramTest;

// A static struct whose first field is a static struct of its own type: making a variable of it makes the
// field, which makes its own field, and so on without end, at the same address and without a frame. The
// run must stop with a stack overflow, not crash.
TEST_F(LoadedLifetimes, AStaticStructThatHoldsItselfStopsWithAStackOverflow) {
  runtimetest::Outcome outcome = Run("3 0 1 1 1 5 0 0 0 0 0 1",
                                     "\nnil\ntyd str 1 1 tbs trf 1\n  ssd 0 0 fos erf 1 fid 1 nil trf 1\n  nil"
                                     "\nssd 0 0 gid 1 nil trf 1\nnil\nbis inw ili 7\nnil");
  EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.message, "Stack overflow.");
}

}  // namespace
