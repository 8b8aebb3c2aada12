// How the standalone player's process ends: the host's stop with the status it implies, and the exit hook
// through which every OVExit ends the process.
#pragma once

// How long, in milliseconds, a stopped engine has to end before the process ends without it: the interpreter
// notices a stop within a few statements, but work outside it (a blocked system call) may not.
constexpr int kStopGraceMs = 2000;

// Stops the engine (the host's stop) and makes status the process's exit status from then on: 0 when the
// user closed the window, 128 + the signal's number after SIGINT or SIGTERM.
void Stop_player(int status);

// The exit status that a stop fixed, or -1 while the player has not been stopped.
int Player_stop_status();

// The player's exit hook: flushes all output and ends the process at once, with the stop's status after a
// stop, else with status. Called by OVExit on either thread once the exit handlers have run; it runs no
// static destructors, so it never races the other thread.
[[noreturn]] void Player_exit(int status);

// No stop yet, as at the start of a process.
void Init_player_stop();
