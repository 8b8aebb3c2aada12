// The browser side of orvhost: the browser's function table that the plug-in calls, each call written to
// the transcript on standard output, and the wake-ups that the plug-in asks for from any thread.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "plugin/np_interface.h"

// The table the host hands to NP_Initialize: every entry, version 14.
void Fill_browser_funcs(NPBrowserFuncs* funcs);

// The page drops a reference it holds on an object (NPN_ReleaseObject).
void Release_object_of_page(NPObject* object);
// The identifier of a name, as NPN_GetStringIdentifiers makes it.
NPIdentifier Identifier_of(const char* name);

// The user agent the browser reports (from --user-agent; "orvhost/1.0" by default).
void Set_user_agent(const std::string& agent);

// Gives the instance its number in the transcript (from 1); 0 forgets it, and its wake-ups are dropped.
void Number_instance(NPP instance, int number);

// One wake-up: the event to run through the instance's NPP_HandleEvent.
struct host_wakeup {
  NPP instance;
  NPEvent event;
};

// Takes the wake-ups queued for numbered instances, oldest first.
std::vector<host_wakeup> Take_wakeups();

// Scriptable objects made through the table and not yet freed.
int Live_objects();

// Writes one transcript line (a newline is added), whole even when threads write at once.
void Transcript(const char* format, ...) __attribute__((format(printf, 1, 2)));
