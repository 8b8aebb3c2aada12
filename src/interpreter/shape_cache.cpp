// The shape instance cache.
//
// Id k lives in block (k - 1) / 64 at slot (k - 1) mod 64. Besides their chain, the blocks are kept by number,
// so that a lookup takes one step. Parameter copies are recycled through a free list; entries and blocks are
// released when they go.
#include "interpreter/shape_cache.h"

#include <vector>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/data_stack.h"
#include "interpreter/runtime_error.h"

inst_block_type* first_inst_block_ptr = nullptr;
inst_block_type* last_inst_block_ptr = nullptr;
int32_t number_of_entries = 0;

namespace {

param_type* param_free_list = nullptr;  // released parameter copies
std::vector<inst_block_type*> inst_blocks;  // the chain's blocks in order: block n holds ids 64n + 1 .. 64n + 64

// A zero-filled record from OVMalloc; an exhausted heap is error type 8.
template <class Record>
Record* New_record() {
  auto* record = static_cast<Record*>(OVMalloc(sizeof(Record)));
  Check_allocation(record, __FILE__, __LINE__);
  return record;
}

param_type* New_param() {
  param_type* param = param_free_list;
  if (!param) return New_record<param_type>();
  param_free_list = param->next;
  param->next = nullptr;
  return param;
}

// Whether a record may change behind the cache's back: an address or a reference to shared data.
bool Is_external(data_kind_type kind) {
  return kind == stack_index_kind || kind == handle_kind || kind == memref_kind;
}

// Whether a stored value equals the current one; an uninitialised value stops the run.
bool Param_matches(const data_type& stored, const data_type& current) {
  if (stored.kind == error_kind || current.kind == error_kind) Runtime_error("Cannot compare uninitialized data.");
  if (stored.kind != current.kind || Is_external(stored.kind)) return false;
  return Equal_data(stored, current);
}

// Whether an entry was built from the current frame's first count entries.
bool Entry_matches(const inst_type* entry, int32_t count) {
  const param_type* param = entry->params;
  for (int32_t i = 1; i <= count; i++, param = param->next) {
    if (!param) return false;
    data_type current;
    stack_addr_type local{i, 0, 0};
    Get_stack(&current, &local);
    if (!Param_matches(param->data, current)) return false;
  }
  return true;
}

// The head of an id's list, or null beyond the index.
inst_type** List_head(int32_t id) {
  inst_block_type* block = nullptr;
  int32_t slot = 0;
  Index_inst_list(id, &block, &slot);
  return block ? &block->heads[slot - 1] : nullptr;
}

void Free_param_list(param_type* list) {
  while (list) {
    param_type* next = list->next;
    OVFree(list);
    list = next;
  }
}

}  // namespace

void Init_params() {
  for (inst_block_type* block = first_inst_block_ptr; block;) {
    for (inst_type*& head : block->heads) {
      while (head) {
        inst_type* next = head->next;
        Free_param_list(head->params);
        OVFree(head);
        head = next;
      }
    }
    inst_block_type* next = block->next;
    OVFree(block);
    block = next;
  }
  Free_param_list(param_free_list);
  param_free_list = nullptr;
  first_inst_block_ptr = last_inst_block_ptr = nullptr;
  inst_blocks.clear();
  number_of_entries = 0;
}

inst_block_type* New_inst_block() { return New_record<inst_block_type>(); }

void Index_inst_list(int32_t id, inst_block_type** block, int32_t* slot) {
  if (id < 1 || id > number_of_entries) {
    *block = nullptr;
    *slot = 0;
    return;
  }
  *slot = (id - 1) % kInstBlockSize + 1;
  *block = inst_blocks[(id - 1) / kInstBlockSize];
}

param_type* Get_params(int32_t count) {
  param_type* first = nullptr;
  param_type** tail = &first;
  for (int32_t i = 1; i <= count; i++) {
    param_type* param = New_param();
    Get_local_stack(&param->data, i);
    *tail = param;
    tail = &param->next;
  }
  return first;
}

bool Found_externalities(const param_type* params) {
  for (; params; params = params->next) {
    if (Is_external(params->data.kind)) return true;
  }
  return false;
}

object_decl_type* Find_method_inst_data(int32_t id, int32_t count) {
  inst_type** head = List_head(id);
  if (!head) return nullptr;
  for (inst_type* entry = *head; entry; entry = entry->next) {
    if (Entry_matches(entry, count)) return entry->object;
  }
  return nullptr;
}

void Add_method_inst_data(param_type* params, object_decl_type* object, int32_t id) {
  if (id < 1 || Found_externalities(params)) return;
  while (number_of_entries < id) {
    inst_block_type* block = New_inst_block();
    (last_inst_block_ptr ? last_inst_block_ptr->next : first_inst_block_ptr) = block;
    last_inst_block_ptr = block;
    inst_blocks.push_back(block);
    number_of_entries += kInstBlockSize;
  }
  inst_type** head = List_head(id);
  auto* entry = New_record<inst_type>();
  entry->params = params;
  entry->object = object;
  entry->next = *head;
  *head = entry;
}

void Free_params(param_type** params) {
  param_type* list = *params;
  while (list) {
    param_type* next = list->next;
    list->next = param_free_list;
    param_free_list = list;
    list = next;
  }
  *params = nullptr;
}

void Free_inst(inst_type** inst) {
  Free_params(&(*inst)->params);
  OVFree(*inst);
  *inst = nullptr;
}

void Free_method_inst_data(const object_decl_type* object, int32_t id) {
  inst_type** link = List_head(id);
  if (!link) return;
  for (; *link; link = &(*link)->next) {
    if ((*link)->object != object) continue;
    inst_type* entry = *link;
    *link = entry->next;
    Free_inst(&entry);
    return;
  }
}

void Free_method_decl_data(int32_t id) {
  inst_type** head = List_head(id);
  if (!head) return;
  while (*head) {
    inst_type* entry = *head;
    *head = entry->next;
    Free_inst(&entry);
  }
}
