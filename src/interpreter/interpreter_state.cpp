// The state of the declaration passes and the method calls.
#include "interpreter/interpret.h"

int32_t object_decl_count = 0;
int32_t picture_decl_count = 0;
bool g_bCanProcessStandardArguments = false;
bool s_bFirstProcedure = true;
syntax_tree_type* syntax_tree_ptr = nullptr;
