// The interpreter's entry: the settings it reads, the argument vector, the two declaration passes, the
// variables they make, the binding of engine-bound globals and the numbering of shapes and pictures.
#include <string>

#include "foundation/file.h"
#include "interpret_support.h"
#include "interpreter/arrays.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "interpreter/native_binding.h"
#include "interpreter/native_services.h"
#include "render/stereo.h"

namespace {

using runtimetest::Ending;
using runtimetest::InterpretTest;

using InterpretEntry = InterpretTest;

// The text of element i of a row array of strings.
std::string Element_string(int32_t array, int32_t i) {
  // Deref_row_array gives the place of element i, and the handle stored there is the string's own
  // array, which Get_string copies into text.
  std::string text;
  Get_string(&text, Get_handle_handle(array, Deref_row_array(array, i, 1)));
  return text;
}

// Each argument becomes an array of its characters with no terminator counted, so "bc" has 2
// elements. The outer array runs from 1 to the number of arguments, here 3, and the empty third
// argument still takes its place there although its handle is 0.
TEST_F(InterpretEntry, TheArgumentsBecomeARowArrayOfStringsInGlobalOne) {
  b.Args_var();
  Output({"a", "bc", ""});
  int32_t arguments = Get_global_handle(1);
  ASSERT_NE(arguments, 0);
  EXPECT_EQ(Array_min(arguments, 0), 1);
  EXPECT_EQ(Array_max(arguments, 0), 3);
  EXPECT_EQ(Element_string(arguments, 1), "a");
  EXPECT_EQ(Element_string(arguments, 2), "bc");
  EXPECT_EQ(Array_num(Get_handle_handle(arguments, Deref_row_array(arguments, 2, 1)), 0), 2);
  EXPECT_EQ(Get_handle_handle(arguments, Deref_row_array(arguments, 3, 1)), 0) << "the empty string is nil";
}

// With no arguments, global 1 holds handle 0 rather than an array with an empty range.
TEST_F(InterpretEntry, NoArgumentsGiveTheNilArray) {
  b.Args_var();
  Output();
  EXPECT_EQ(Get_global_handle(1), 0);
}

// The argument vector is stored only where the first declaration can hold it. Here global 1 is an
// integer, so the initialiser's 7 must survive although an argument is passed.
TEST_F(InterpretEntry, AProgramWhoseFirstDeclarationIsNoArrayKeepsItsGlobalOne) {
  decl_type* n = b.Var(integer_decl, "n");
  n->data.init_stmt = b.Assign(n, b.Int(7));
  Output({"ignored"});
  EXPECT_EQ(Get_global_integer(1), 7);
}

// The initialiser of kept runs once, that of fresh on each call. The two numbers are written
// without a gap, so the three calls print 1, 2 and 3 from kept, each followed by 11 from fresh (10
// + 1).
TEST_F(InterpretEntry, AStaticLocalIsMadeOnceAndAnOrdinaryOneOnEveryCall) {
  decl_type* kept = b.Static(b.Var(integer_decl, "kept"));
  kept->data.init_stmt = b.Assign(kept, b.Int(0));
  decl_type* count = b.Begin_code(verb, "count");
  decl_type* fresh = b.Var(integer_decl, "fresh");
  fresh->data.init_stmt = b.Assign(fresh, b.Int(10));
  b.Body({b.Assign(kept, b.Binary(integer_add, b.Id(kept), b.Int(1))),
          b.Assign(fresh, b.Binary(integer_add, b.Id(fresh), b.Int(1))), b.Write(integer_write, b.Id(kept)),
          b.Write(integer_write, b.Id(fresh)), b.Write_line()});
  b.End_code();
  // The static variable lives in the global frame but is declared among the locals of count.
  b.Tree()->decls = kept->next;
  // The program's list must already have taken over kept->next, because this line overwrites the
  // link that led from kept to count.
  kept->next = count->code->local_decls;
  count->code->local_decls = kept;
  b.Main({b.Call(count, {}), b.Call(count, {}), b.Call(count, {})});
  EXPECT_EQ(Output(), "111\n211\n311\n");
}

// A code variable takes two globals, the code and then its static link, so signature has globals 1
// and 2 and body has 3 and 4. Marking signature as a prototype leaves it without a code to run:
// its pointer is nil and its link 0, while body gets its own code and link 1.
TEST_F(InterpretEntry, APrototypeCodeVariableIsNilWithStaticLinkZero) {
  decl_type* signature = b.Begin_code(verb, "signature");
  b.End_code();
  signature->code->implementation = kPrototypeImplementation;
  decl_type* body = b.Begin_code(verb, "body");
  b.End_code();
  Output();
  EXPECT_EQ(Get_global_code(1), nullptr);
  EXPECT_EQ(Get_global_stack_index(2), 0);
  EXPECT_EQ(signature->code->static_link, 0);
  EXPECT_EQ(Get_global_code(3), body->code);
  EXPECT_EQ(Get_global_stack_index(4), 1) << "a global code runs in the global frame";
}

// A reference takes two globals, so x is global 1, plain starts at 2, bound at 4 and kept at 6.
// The static reference is initialised like the ordinary one, and both lead back to x, which prints
// 5 twice.
TEST_F(InterpretEntry, ReferenceVariablesStartNilAndTakeTheirInitialiser) {
  decl_type* x = b.Var(integer_decl, "x");
  x->data.init_stmt = b.Assign(x, b.Int(5));
  b.Var(reference_decl, "plain");  // global 2, without an initialiser
  decl_type* bound = b.Var(reference_decl, "bound");
  bound->data.init_stmt = b.Assign(bound, b.Unary(address_op, b.Id(x)));
  decl_type* kept = b.Static(b.Var(reference_decl, "kept"));
  kept->data.init_stmt = b.Assign(kept, b.Unary(address_op, b.Id(x)));
  b.Main({b.Write(integer_write, b.Unary(deref_op, b.Id(bound))),
          b.Write(integer_write, b.Unary(deref_op, b.Id(kept))), b.Write_line()});
  EXPECT_EQ(Output(), "55\n");
  data_type nil;
  Get_global_stack(&nil, 2);
  EXPECT_EQ(nil.kind, stack_index_kind);
  EXPECT_EQ(nil.value.word, 0);
  // Stack_index_to_addr(1) is the address of x, the first global, so both references must hold
  // exactly that.
  EXPECT_TRUE(Equal_addrs(Get_global_addr(4), Stack_index_to_addr(1)));
  EXPECT_TRUE(Equal_addrs(Get_global_addr(6), Stack_index_to_addr(1)));
}

// Numbers below kNativeModelKinds pick an entry of the model table; higher ones, less
// kNativeModelKinds, pick one of the render table. The entry receives the index of the declared
// global: 1 for width, 2 for trans.
TEST_F(InterpretEntry, NativeDeclarationsBindTheirGlobals) {
  Native_var(integer_decl, "width", kNativeModelKinds + kNativeWidthKind);
  Native_var(scalar_decl, "trans", 0);
  Output();
  EXPECT_EQ(native_render_data_indices[kNativeWidthKind], 1);
  EXPECT_EQ(native_model_data_indices[0], 2);
}

// The two tables together cover the numbers 0 to kNativeModelKinds + kNativeRenderKinds - 1, so
// this is the first number that belongs to neither.
TEST_F(InterpretEntry, ANativeNumberBeyondBothTablesNeedsANewerPlayer) {
  Native_var(integer_decl, "future", kNativeModelKinds + kNativeRenderKinds);
  EXPECT_EQ(Run().ending, Ending::other_error);
}

// The error must come before the main statements, which is why "never" may not appear in the
// output. The services are global, so they are put back straight after the run, before anything is
// checked.
TEST_F(InterpretEntry, WithoutTheNativesARunEndsWithAStartUpError) {
  const native_services_type installed = native_services;
  native_services = missing_native_services;
  b.Main({b.Write_string("never"), b.Write_line()});
  runtimetest::Outcome outcome = Run();
  native_services = installed;
  EXPECT_NE(outcome.ending, Ending::returned);
  EXPECT_EQ(outcome.message, "The natives are not installed.");
  EXPECT_EQ(outcome.output.find("never"), std::string::npos);
}

// The options overwrite the variables at the first call, not at the start: main's own 1 and 1 are
// replaced and show prints 640 480. The second call must leave main's later width of 2 alone.
TEST_F(InterpretEntry, TheFirstCallAppliesTheWidthAndHeightOptionsOnce) {
  decl_type* width = Native_var(integer_decl, "width", kNativeModelKinds + kNativeWidthKind);
  decl_type* height = Native_var(integer_decl, "height", kNativeModelKinds + kNativeHeightKind);
  decl_type* show = b.Begin_code(verb, "show");
  b.Body({b.Write(integer_write, b.Id(width)), b.Write_string(" "), b.Write(integer_write, b.Id(height)),
          b.Write_line()});
  b.End_code();
  s_StandardArguments = {true, 640, true, 480};
  b.Main({b.Assign(width, b.Int(1)), b.Assign(height, b.Int(1)), b.Call(show, {}), b.Assign(width, b.Int(2)),
          b.Call(show, {})});
  EXPECT_EQ(Output(), "640 480\n2 480\n");
}

// The settings are read during the run, so the folder and the file have to be in place before
// Output is called.
TEST_F(InterpretEntry, TheStereoSettingsAreRead) {
  ASSERT_TRUE(OVFile(home_ / ".orvantium/").CreateDirectory());
  ovtest::Write_file(home_ / ".orvantium/OVRegistry.dat", "Stereo/Enable=TRUE\nStereo/EyeSeparation=0.25\n");
  Output();
  EXPECT_TRUE(g_bUseStereo);
  EXPECT_FLOAT_EQ(g_StereoEyeSeparation, 0.25f);
}

// Both globals are given other values first, so the test shows that a run resets them and does not
// merely find them at their defaults.
TEST_F(InterpretEntry, WithoutStereoSettingsTheSeparationIsZero) {
  g_bUseStereo = true;
  g_StereoEyeSeparation = 3.0f;
  Output();
  EXPECT_FALSE(g_bUseStereo);
  EXPECT_EQ(g_StereoEyeSeparation, 0.0f);
}

// The program has no declaration that could replace the old pointer, so the run itself has to
// clear it. Otherwise an error report could follow a pointer into a tree that is gone.
TEST_F(InterpretEntry, ARunStartsWithoutThePositionOfAnEarlierRun) {
  decl_type earlier{};  // a declaration of an earlier run's tree
  current_decl_ptr = &earlier;
  Output();
  EXPECT_EQ(current_decl_ptr, nullptr) << "an error in a program without declarations names none";
}

// A tree of the wrong kind is refused, but a null tree is accepted and the run simply returns. The
// include tree is freed here because it was made outside the builder.
TEST_F(InterpretEntry, ATreeThatIsNoProgramIsAnImpossibleCase) {
  syntax_tree_type* include = New_syntax_tree(include_tree);
  runtimetest::Expect_bad_case([include] { Interpret(include, 0, nullptr, 0); });
  Free_syntax_tree(&include);
  EXPECT_EQ(runtimetest::Outcome_of([] { Interpret(nullptr, 0, nullptr, 0); }).ending, Ending::returned);
}

// Moves the last declaration of the program's own list to the front of another list.
void Move_last_decl(syntax_tree_type* tree, decl_type** list) {
  // last points at the link that holds a declaration, not at the declaration, so unlinking also
  // works when the list has a single entry. The list must not be empty, since the loop reads
  // through its first entry.
  decl_type** last = &tree->decls;
  while ((*last)->next) last = &(*last)->next;
  decl_type* decl = *last;
  *last = nullptr;
  decl->next = *list;
  *list = decl;
}

// Numbering follows where a declaration lives, not when it was built: the program's own list with
// its class members, then the header, then the included trees. Shapes and pictures share
// object_id, while picture_number counts pictures alone, so own_picture is object 3 but picture 1.
TEST_F(InterpretEntry, ShapesAndPicturesAreNumberedTheProgramsOwnFirst) {
  decl_type* own_shape = b.Begin_code(shape, "own_shape");
  b.End_code();
  decl_type* header_shape = b.Begin_code(shape, "header_shape");
  b.End_code();
  Move_last_decl(b.Tree(), &b.Tree()->header_decls);
  decl_type* included_picture = b.Begin_code(picture, "included_picture");
  b.End_code();
  syntax_tree_type* include = New_syntax_tree(include_tree);
  b.Tree()->include_trees = include;
  Move_last_decl(b.Tree(), &include->decls);
  b.Begin_class("holder");
  decl_type* member = b.Begin_code(shape, "member");
  b.End_code();
  b.End_class();
  decl_type* native = b.Begin_native_code(shape, "sphere", 46);
  b.End_code();
  decl_type* own_picture = b.Begin_code(picture, "own_picture");
  b.End_code();

  syntax_tree_type* tree = b.Tree();
  runtimetest::Outcome outcome = runtimetest::Outcome_of([tree] { Interpret(tree, 0, nullptr, 0); });
  // The lines below read through code_data, which the run creates, so the test has to stop here if
  // the run failed.
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output;
  EXPECT_EQ(own_shape->code->code_data->object_id, 1);
  EXPECT_EQ(member->code->code_data->object_id, 2);
  EXPECT_EQ(native->code->code_data, nullptr) << "a native shape has no code data";
  EXPECT_EQ(own_picture->code->code_data->object_id, 3);
  EXPECT_EQ(own_picture->code->code_data->picture_number, 1);
  EXPECT_EQ(header_shape->code->code_data->object_id, 4);
  EXPECT_EQ(included_picture->code->code_data->object_id, 5);
  EXPECT_EQ(included_picture->code->code_data->picture_number, 2);
  // Releasing the method data drops code_data and clears the pointer, but the tree and its codes
  // stay usable.
  Free_syntax_tree_method_data(tree);
  EXPECT_EQ(own_shape->code->code_data, nullptr);
}

// The field initialisers write text instead of assigning, which makes their order visible in the
// output: the fields of derived come before those of base.
TEST_F(InterpretEntry, AnObjectsTypeAndFieldsAreSetUpMostDerivedClassFirst) {
  decl_type* base = b.Begin_class("base");
  decl_type* base_field = b.Field(integer_decl, "base_field");
  base_field->data.init_stmt = b.Write_string("base ");
  b.End_class();
  decl_type* derived = b.Begin_class("derived", base);
  decl_type* derived_field = b.Field(integer_decl, "derived_field");
  derived_field->data.init_stmt = b.Write_string("derived ");
  b.End_class();
  decl_type* object = b.Var(struct_decl, "object");
  b.Main({b.New(object, b.New_object(derived))});
  EXPECT_EQ(Output(), "derived base ");
  // Field 1 of the new object holds its type, and that must be the derived class, not the base
  // whose fields were set up last.
  EXPECT_EQ(Get_memref_type(Get_global_memref(1), 1), derived->type);
}

}  // namespace
