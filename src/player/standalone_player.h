// The standalone player's host thread: sets up the host window, starts the engine thread with the
// command line and stops it on SIGINT or SIGTERM.
#pragma once

// The program word that stands in the engine's argument vector in place of the program's own name.
constexpr const char* kProgramWord = "Orvantium3D";

// Plays argv[1] with the arguments after it (argv[argc] is null): OVXMain runs on an engine thread with
// the same arguments and kProgramWord at position 0, while this thread waits for SIGINT, SIGTERM or the
// engine's end. Does not return: the process ends with the engine's OVExit status, or after a stop with
// 128 + the signal's number.
[[noreturn]] void Run_player(int argc, char** argv);
