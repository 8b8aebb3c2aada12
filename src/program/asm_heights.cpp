// The reader's heights state.
#include "program/asm_heights.h"

asm_heights_type asm_heights;

void Init_asm_heights() { asm_heights = asm_heights_type(); }
