// The kind-name printer shared by the program model's families.
#include "program/model_support.h"

#include "foundation/console.h"

void Write_kind_name(const char* const* names, int count, int kind) {
  if (kind < 0 || kind >= count) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  OVPrintf("%s", names[kind]);
}
