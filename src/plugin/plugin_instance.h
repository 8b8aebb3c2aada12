// Instances: the first one owns the player, later ones only show an alert; the player's stop.
#pragma once

#include "plugin/np_interface.h"

// The alert that a second instance shows while a player runs.
constexpr const char* kTooManyInstancesText = "Error: only one instance of the player can be run at a time";
constexpr const char* kTooManyInstancesTitle = "Too Many Player Instances";

// How long the stop waits for the engine thread before it lets the thread go, in milliseconds.
constexpr int kPluginStopGraceMs = 2000;

// Makes the transfer lock and the instance's scriptable object; the first instance while no player runs
// takes the player and reads its attributes, another shows the one-instance alert. Returns 0.
NPError NPP_New(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                NPSavedData* saved);
// Stops the player when the instance owns it, then releases the instance's scriptable object. Returns 0.
NPError NPP_Destroy(NPP instance, NPSavedData** save);
// Do nothing.
void NPP_Print(NPP instance, NPPrint* platformPrint);
void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData);
// Refuses every variable: 1.
NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value);

// Reads the attributes appletsrc, commandline, resources and browser (names in any case, the last value of
// a name wins); others are ignored.
void ParseArgumentList(int argc, char* argn[], char* argv[]);

// Stops the player: clears the window so that the engine ends, cancels the downloads, waits for the engine
// thread (at most kPluginStopGraceMs), then deletes the download manager, the window, the transfer files
// and the transfer lock. An engine thread that does not end in time is let go, and then nothing it may
// still use is freed: the player stays marked as running until that thread has ended, when the next NPP_New
// frees it and takes the player, or NP_Shutdown frees it. A second call does nothing more.
void DestroyOrvantium();

// Frees a player whose engine thread a stop let go, once that thread has ended and no instance owns the
// player, and ends the threads it kept (the driver's display with its own); otherwise does nothing.
void Free_let_go_player();

// Shows a plain alert with the title and text; the owner and flags are not used.
void MessageBox(void* owner, const char* text, const char* title, unsigned flags);

// Turns s to lower case in place and returns it; null stays null.
char* strlwr(char* s);
