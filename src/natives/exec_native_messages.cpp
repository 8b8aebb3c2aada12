// The page-message natives over g_MessageQueue, which the host thread fills under g_Lock.
#include "natives/exec_native_messages.h"

#include <cstdint>
#include <string>

#include "foundation/message_queue.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "plugin/stack_mutex.h"

namespace {

// Takes the oldest message out of the queue into *message; false when there is none.
bool Popped_message(std::string* message) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  if (!g_MessageQueue || g_MessageQueue->Size() == 0) return false;
  *message = g_MessageQueue->Front();
  g_MessageQueue->Pop();
  return true;
}

}  // namespace

void Native_get_message_number() {
  int32_t count = 0;
  {
    OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
    if (g_MessageQueue) count = static_cast<int32_t>(g_MessageQueue->Size());
  }
  Push_integer_operand(count);
}

void Native_get_next_message() {
  std::string message;
  if (!Popped_message(&message) || message.empty()) {
    Push_handle_operand(0);
    return;
  }
  Eval_new_char_row_array(1, static_cast<int32_t>(message.size()));
  // Every character, zeros included: an element left unset stops the applet that reads it.
  int32_t array = Peek_handle_operand();
  long first = Get_handle_heap_index(array, 1);
  for (size_t i = 0; i < message.size(); i++) Set_handle_char(array, first + long(i), message[i]);
}
