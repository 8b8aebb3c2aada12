// Page scripting. The browser resolves the method name once per process; an identifier is the browser's.
#include "plugin/plugin_scripting.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/budgets.h"
#include "foundation/message_queue.h"
#include "plugin/page_params.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_state.h"

namespace {

NPClass pluginClass = {1,
                       pluginAllocate,
                       pluginDeallocate,
                       pluginInvalidate,
                       pluginHasMethod,
                       pluginInvoke,
                       pluginInvokeDefault,
                       pluginHasProperty,
                       pluginGetProperty,
                       pluginSetProperty,
                       nullptr};

// The method's identifier, resolved by the first allocation of the process.
NPIdentifier pluginMethodIdentifiers[1] = {nullptr};
bool identifiersInitialized = false;

constexpr const char* kTargets[] = {"_self", "_top", "_parent"};
constexpr const char* kUserAgentWord = " AppleWebKit/";
constexpr long kLastUnretainedBuild = 419;

// Resolves the method name; false when the browser cannot (it then has no scripting).
bool initializeIdentifiers() {
  if (browser->getstringidentifiers == nullptr) return false;
  const NPUTF8* names[1] = {kSendMessageMethod};
  browser->getstringidentifiers(names, 1, pluginMethodIdentifiers);
  return true;
}

bool Is_set_url_target(const std::string& target) {
  for (const char* allowed : kTargets) {
    if (target == allowed) return true;
  }
  return false;
}

// A URL a set-URL message may open: http, https, or one without a scheme (relative to the page).
bool Is_openable_url(const std::string& url) {
  if (Url_has_scheme(url, "http:") || Url_has_scheme(url, "https:")) return true;
  size_t colon = url.find(':');
  return colon == std::string::npos || url.find_first_of("/?#") < colon;
}

void Send_page_request(const page_request_type& request) {
  NPP instance = g_instance;
  if (instance == nullptr) return;
  browser->geturl(instance, request.url.c_str(), request.target.empty() ? nullptr : request.target.c_str());
}

// Pending texts that cost up to this much are kept without reading the budget: no budget is smaller.
constexpr uint64_t kUncheckedPendingBytes = uint64_t(1) << 20;

// m_PluginLock held. Keeps a page message until the applet's queue can take it; false when the messages the
// applet has not read (queued or pending) would then cost more than the memory budget.
bool Keep_pending_message(std::string message) {
  const uint64_t unread = g_QueuedMessageBytes + g_PendingMessageBytes;
  const uint64_t cost = Message_cost(message);
  const uint64_t total = unread + cost;
  if (total > kUncheckedPendingBytes && total > Memory_budget(0)) {
    Report_refused_message(message.size(), unread, Memory_budget(0));
    return false;
  }
  g_PendingMessages.push_back(std::move(message));
  g_PendingMessageBytes += cost;
  return true;
}

}  // namespace

std::vector<ScriptMessage> Take_script_messages(std::vector<ScriptMessage>* queue) {
  auto end = queue->begin();
  while (end != queue->end() && (end++)->code != kSetUrlCode) {
  }
  std::vector<ScriptMessage> taken(queue->begin(), end);
  queue->erase(queue->begin(), end);
  return taken;
}

bool Page_request_of(const ScriptMessage& message, page_request_type* request) {
  if (message.code == kSetUrlCode) {
    size_t bar = message.language.find('|');
    std::string url = message.language.substr(0, bar);
    std::string target = bar == std::string::npos ? "" : message.language.substr(bar + 1);
    if (!Is_set_url_target(target) || !Is_openable_url(url)) return false;
    *request = {url, target};
    return true;
  }
  if (strcasecmp(message.language.c_str(), "javascript") != 0) return false;
  *request = {message.language + ":" + message.code, ""};
  return true;
}

void ExeScriptCheck() {
  std::vector<ScriptMessage> taken;
  {
    std::lock_guard<std::mutex> hold(g_ScriptCodeLock);
    taken = Take_script_messages(&g_ScriptCodeList);
  }
  for (const ScriptMessage& message : taken) {
    page_request_type request;
    if (Page_request_of(message, &request)) Send_page_request(request);
  }
}

NPClass* getPluginClass() { return &pluginClass; }

NPObject* pluginAllocate(NPP npp, NPClass*) {
  if (!identifiersInitialized) identifiersInitialized = initializeIdentifiers();
  PluginObject* object = new (std::nothrow) PluginObject{};
  if (object == nullptr) return nullptr;  // the browser's create call answers null
  object->npp = npp;
  return &object->header;
}

void pluginDeallocate(NPObject* npobj) { delete reinterpret_cast<PluginObject*>(npobj); }

void pluginInvalidate(NPObject*) {}

bool pluginHasMethod(NPObject*, NPIdentifier name) { return name != nullptr && name == pluginMethodIdentifiers[0]; }

bool pluginInvoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant*) {
  if (!pluginHasMethod(npobj, name)) return false;
  // Only the playing instance's page talks to the applet: not a refused instance's, nor a closed page's.
  bool playing = reinterpret_cast<PluginObject*>(npobj)->npp == g_instance;
  if (playing && argCount >= 1 && args != nullptr && args[0].type == NPVariantType_String) {
    const NPString& text = args[0].value.stringValue;
    try {
      Apply_pending_work();  // learns what the applet has read, when the engine lets go of its lock
      {
        std::lock_guard<std::mutex> hold(m_PluginLock);
        if (!Keep_pending_message(std::string(text.UTF8Characters, text.UTF8Length))) return false;
      }
      Apply_pending_work();
    } catch (...) {
      return false;  // the text could not be kept: the page's call fails
    }
  }
  return true;
}

bool pluginInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }

bool pluginHasProperty(NPObject*, NPIdentifier) { return false; }

bool pluginGetProperty(NPObject*, NPIdentifier, NPVariant*) { return false; }

bool pluginSetProperty(NPObject*, NPIdentifier, const NPVariant*) { return false; }

bool shouldRetainReturnedNPObjects(NPP instance) {
  const char* agent = browser->uagent == nullptr ? nullptr : browser->uagent(instance);
  const char* word = agent == nullptr ? nullptr : std::strstr(agent, kUserAgentWord);
  if (word == nullptr) return true;
  const char* digits = word + std::strlen(kUserAgentWord);
  if (*digits < '0' || *digits > '9') return true;
  long build = std::strtol(digits, nullptr, 10);
  return build < 1 || build > kLastUnretainedBuild;
}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  if (variable != NPPVpluginScriptableNPObject || instance == nullptr || value == nullptr) return kNPErrGenericError;
  NPObject* object = static_cast<NPObject*>(instance->pdata);
  if (object != nullptr && shouldRetainReturnedNPObjects(instance)) browser->retainobject(object);
  *static_cast<NPObject**>(value) = object;
  return kNPErrNoError;
}
