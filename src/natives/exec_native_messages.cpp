// The page-message natives over g_MessageQueue, which the host thread fills under g_Lock.
#include "natives/exec_native_messages.h"

#include <cstdint>
#include <string>

#include "foundation/message_queue.h"
#include "interpreter/arrays.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "foundation/stack_mutex.h"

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
  Set_chars(Peek_handle_operand(), message);  // zeros included: an element left unset stops its reader
}
