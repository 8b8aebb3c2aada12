// orvhost's scenario file: one step a line; blank lines and lines starting with '#' are skipped. Events and
// messages go to instance 1.
//   destroy N              the browser destroys instance N (1 for the first --instance)
//   wait MS                the browser runs its event loop for MS milliseconds: null events and wake-ups
//   key CODE [MODS]        key down with the Mac virtual key code and modifier bits (numbers, 0x for hex)
//   keyup CODE [MODS]      key up
//   mousedown STATE X Y [MODS]  mouse down with the button state at the port point (X, Y)
//   mouseup X Y [MODS]     mouse up at the port point
//   focus 1|0              the plug-in gets or loses the focus
//   resize W H             a new window record of that size
//   send TEXT...           "SendMessage" with the rest of the line as a string argument
//   send-number N          "SendMessage" with a number argument
//   send-none              "SendMessage" without an argument
//   getvalue N             NPP_GetValue for the scriptable object of instance N
//   location               the browser streams the page's location once more
//   dump FILE.png          writes the port now
#pragma once

#include <string>
#include <vector>

// The kind of a step, with the fields of host_step that it uses.
enum class host_step_kind {
  kDestroy,      // numbers[0]: instance
  kWait,         // numbers[0]: milliseconds
  kKey,          // numbers: code, modifiers
  kKeyUp,        // numbers: code, modifiers
  kMouseDown,    // numbers: button state, x, y, modifiers
  kMouseUp,      // numbers: x, y, modifiers
  kFocus,        // numbers[0]: 1 gained, 0 lost
  kResize,       // numbers: width, height
  kSend,         // text
  kSendNumber,   // numbers[0]
  kSendNone,     // nothing
  kGetValue,     // numbers[0]: instance
  kLocation,     // nothing
  kDump,         // text: the file
};

struct host_step {
  host_step_kind kind;
  std::vector<long> numbers;  // as the kind says; missing optional numbers are 0
  std::string text;           // as the kind says
  int line;                   // where the step stands in the file
};

// Reads the file; false, with a message naming the line in *error, for a step it does not know.
bool Read_scenario(const std::string& path, std::vector<host_step>* steps, std::string* error);
