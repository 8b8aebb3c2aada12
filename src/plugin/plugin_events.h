// The browser's events: input for the engine, the idle work of null events (splash, page requests, queued
// downloads, pending work for g_Lock) and the splash on update events. The browser thread never waits for
// g_Lock here: input goes into the host's inbox, and what needs g_Lock waits until it can be taken at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/np_interface.h"

// Handles one event (the instance is not looked at); 1 when handled, 0 otherwise. See the event table in
// the source.
int16_t NPP_HandleEvent(NPP instance, void* event);

// The engine's modifier flags (1 shift, 2 option, 4 control, 8 caps lock) of the Mac modifier bits.
uint8_t Mac_modifier_flags(uint16_t mac_modifiers);

// The engine button of a Mac button state: 1 to 1, 2 to 3, 3 and 4 to 2; 0 for any other.
int32_t Engine_button(uint32_t button_state);

// Sends the release of the last pressed button (nothing before the first press).
void sendMouseUp(const NPEvent& event);

// Browser thread: when g_Lock can be taken at once, pushes the pending "SendMessage" texts and applies a
// pending resize of the engine's window; otherwise leaves them pending.
void Apply_pending_work();

// Says on standard error that a page message of size bytes was refused: the messages the applet has not read
// already cost unread bytes, and budget may wait.
void Report_refused_message(size_t size, uint64_t unread, uint64_t budget);
