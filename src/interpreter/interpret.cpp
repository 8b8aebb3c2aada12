// The interpreter's front door: one run of a whole program, from the settings and the runtime tables to the
// declaration passes, the argument vector and the main statements.
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/errors.h"
#include "foundation/settings.h"
#include "interpreter/data_stack.h"
#include "interpreter/engine_objects.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/handles.h"
#include "interpreter/interpret.h"
#include "interpreter/arrays.h"
#include "interpreter/console.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_stack.h"
#include "interpreter/native_names.h"
#include "interpreter/native_services.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/shape_cache.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "program/decls.h"
#include "program/implicit_frees.h"
#include "program/syntax_trees.h"
#include "render/stereo.h"

namespace {

// The global that receives the argument vector.
constexpr long kArgumentsGlobal = 1;

// Reads the stereo settings of the run.
void Read_stereo_settings() {
  std::unique_ptr<OVRegistryList> settings(OVRegistryList::GetStandardRegistry());
  g_bUseStereo = settings->GetBool("Stereo/Enable", false);
  g_StereoEyeSeparation = static_cast<float>(std::atof(settings->GetString("Stereo/EyeSeparation").c_str()));
}

// Calls visit on each declaration list of a tree in the order of the declaration passes: a root's header
// declarations, its include trees, then its declarations; an include tree's include trees, then its
// declarations.
template <class Visit>
void Visit_tree_decls(syntax_tree_type* tree, const Visit& visit) {
  switch (tree->kind) {
    case root_tree:
      visit(tree->header_decls);
      for (syntax_tree_type* include = tree->include_trees; include; include = include->next) {
        Visit_tree_decls(include, visit);
      }
      visit(tree->decls);
      return;
    case include_tree:
      for (syntax_tree_type* include = tree->include_trees; include; include = include->next) {
        Visit_tree_decls(include, visit);
      }
      visit(tree->decls);
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "syntax tree kind %d", static_cast<int>(tree->kind));
}

// Numbers the shapes and pictures of the program's own declarations first, so that their numbers are the
// same whatever the header and include files declare, then those of the header and include files.
void Make_program_method_data(syntax_tree_type* tree) {
  Make_method_data(tree->decls);
  Visit_tree_decls(tree, [tree](decl_type* list) {
    if (list != tree->decls) Make_method_data(list);
  });
}

// Stores the applet's arguments in global 1 as a row array (from 1) of strings; nil without arguments.
void Pass_arguments(int argc, char** argv) {
  data_type old;
  Get_global_stack(&old, kArgumentsGlobal);
  if (old.kind == handle_kind && old.value.word != 0) Free_handle(&old.value.word);
  if (argc < 1) {
    Set_global_handle(kArgumentsGlobal, 0);
    return;
  }
  Eval_new_array_row_array(1, argc, nullptr);
  int32_t arguments = Pop_handle_operand();
  Set_global_handle(kArgumentsGlobal, arguments);
  for (int i = 1; i <= argc; i++) {
    Set_handle_handle(arguments, Deref_row_array(arguments, i, 1), New_string(argv[i - 1]));
  }
}

}  // namespace

void Interpret(syntax_tree_type* tree, int argc, char** argv, long max_stack) {
  Read_stereo_settings();
  if (!tree) return;
  if (tree->kind != root_tree) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "syntax tree kind %d", static_cast<int>(tree->kind));
    return;
  }
  Init_interpreter_position();  // an earlier run's positions name nodes of a released tree
  Measure_native_stack();
  Init_exec_stmts();
  Init_stacks();
  Init_handles();
  Init_memrefs();
  Init_operand_stacks();
  Init_engine_objects();
  Init_exec_methods();
  Init_exec_stmts();
  Reset_stacks();
  if (max_stack != 0) Set_max_stack_size(max_stack);
  Push_stack(tree->data_size);
  Make_program_method_data(tree);
  Make_implicit_free_stmts(tree);
  Interpret_static_syntax_tree_decls(tree);
  Interpret_syntax_tree_decls(tree);
  g_bCanProcessStandardArguments = true;
  if (tree->header_decls && tree->header_decls->kind == array_decl) Pass_arguments(argc, argv);
  Interpret_stmts(tree->stmts);
}

void Free_interpreter() {
  Init_params();  // releases the shape cache
  Free_exec_graphics();
  Free_engine_objects();
  Free_operand_stacks();
  Free_memrefs();
  Free_all_handles();
  Free_stacks();
}

void Interpret_static_syntax_tree_decls(syntax_tree_type* tree) {
  Visit_tree_decls(tree, [](decl_type* list) { Interpret_static_decls(list); });
}

void Interpret_syntax_tree_decls(syntax_tree_type* tree) {
  Visit_tree_decls(tree, [](decl_type* list) { Interpret_decls(list); });
}

void Free_syntax_tree_method_data(syntax_tree_type* tree) {
  Visit_tree_decls(tree, [](decl_type* list) { Free_method_data(list); });
}

void Init_exec_methods() {
  Init_native_model();
  Init_native_render();
  Init_native_system();
  native_services.init();
  Init_params();
  Init_exec_graphics();
  returning_from = false;
  current_code_ptr = nullptr;
  call_stack_height = 0;
  g_bCanProcessStandardArguments = false;
  s_bFirstProcedure = true;
}
