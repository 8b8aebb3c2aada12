// The natives of the tracking, sensing and force-feedback devices that this player does not support (the
// force-feedback, "fob", "bendsensors" and "evts" rows). They read nothing and do nothing; one declared as a
// question answers "no device" so that the operand stack stays balanced.
#pragma once

#include <cstdint>

// Pushes the zero of the running native's answer type (false, 0, the zero vector, nil); nothing when it is
// declared as a verb. The type comes from the declaration's attributes when the debug file gave them, else
// from the row's usual declaration.
void Push_no_device_answer(int32_t row);

// The handler of one empty device row: each row has a handler of its own.
template <int32_t Row>
void Empty_device_native() {
  Push_no_device_answer(Row);
}
