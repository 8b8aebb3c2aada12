// Page scripting in both directions: the applet's page requests leave through ExeScriptCheck on null events,
// and page script calls the scriptable object's one method "SendMessage".
#pragma once

#include <string>
#include <vector>

#include "host/script_messages.h"
#include "plugin/np_interface.h"

// The code of a set-URL request, whose language field holds the URL, '|' and the target.
constexpr const char* kSetUrlCode = "orvantium_rpc_set_url";
// The scriptable object's method.
constexpr const char* kSendMessageMethod = "SendMessage";

// A scriptable object: the browser's header, then the instance it belongs to.
struct PluginObject {
  NPObject header;
  NPP npp;
};

// One request for the page as the browser is asked for it: a URL and a target (empty: none).
struct page_request_type {
  std::string url;
  std::string target;
};

// Takes the messages to send now out of the queue: all of them, or those up to and including the first
// set-URL message (the rest stay queued).
std::vector<ScriptMessage> Take_script_messages(std::vector<ScriptMessage>* queue);
// What the browser is asked for a message: "language:code" without target; a set-URL message opens its URL
// in its target only for "_self", "_top" or "_parent" and an http, https or relative URL; a script only
// in JavaScript (any case). False: the message sends nothing.
bool Page_request_of(const ScriptMessage& message, page_request_type* request);
// Browser thread, null events: sends the queued requests of the applet, each once, in queue order.
void ExeScriptCheck();

// The class of the scriptable object, and its operations.
NPClass* getPluginClass();
NPObject* pluginAllocate(NPP npp, NPClass* aClass);
void pluginDeallocate(NPObject* npobj);
void pluginInvalidate(NPObject* npobj);
bool pluginHasMethod(NPObject* npobj, NPIdentifier name);
// "SendMessage" with a string argument, on the playing instance's object, keeps its text for the applet's
// page-message queue (pushed when g_Lock can be taken at once); true for "SendMessage" in every case, false
// for other names.
bool pluginInvoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result);
bool pluginInvokeDefault(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result);
bool pluginHasProperty(NPObject* npobj, NPIdentifier name);
bool pluginGetProperty(NPObject* npobj, NPIdentifier name, NPVariant* result);
bool pluginSetProperty(NPObject* npobj, NPIdentifier name, const NPVariant* value);

// False only when the user agent holds " AppleWebKit/" followed by a build number from 1 to 419.
bool shouldRetainReturnedNPObjects(NPP instance);
// For the scriptable object (15): the instance's object, retained first when that says so, and 0; every
// other variable is refused with 1.
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value);
