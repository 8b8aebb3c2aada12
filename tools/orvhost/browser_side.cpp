// The browser side of orvhost. The table's functions have no context argument, so the state they share
// lives here, guarded by one lock, since the plug-in may call wake from any thread.
#include "browser_side.h"

#include "host_network.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

// Stands in for a browser: calls from the plug-in are written to the transcript, and some also
// change shared state. URL requests with notification go on to the stream queue, wake-ups wait
// here until the event loop takes them, and objects are counted from creation to their last
// release. The lock is not recursive and Number_of takes it, so code that holds it must not call
// Number_of. Instances get their numbers from Number_instance, and an unnumbered one shows as 0.
struct browser_state {
  std::mutex lock;
  std::map<NPP, int> numbers;           // the numbered instances
  std::vector<host_wakeup> wakeups;     // queued for the event loop
  std::set<std::string> identifiers;    // interned names; an identifier is its name's address
  int live_objects = 0;
  std::string user_agent = "orvhost/1.0";
};

// A static local is built on first use, and C++ makes that safe when several threads arrive at
// once.
browser_state& State() {
  static browser_state state;
  return state;
}

// Returns 0 for an instance that was not numbered or has been forgotten. The lock is released on
// return, so callers can use the result as a Transcript argument.
int Number_of(NPP instance) {
  std::lock_guard<std::mutex> hold(State().lock);
  auto found = State().numbers.find(instance);
  return found == State().numbers.end() ? 0 : found->second;
}

// Written to the transcript before queuing, so refused requests show up too; the result is the
// stream queue's own.
NPError Get_url_notify(NPP instance, const char* url, const char* target, void* notifyData) {
  Transcript("browser: NPN_GetURLNotify %d %s %s", Number_of(instance), url ? url : "(null)",
             target ? target : "(none)");
  return Queue_stream(instance, url, notifyData);
}

// Records the request and reports success, but queues no stream, so no data follows.
NPError Get_url(NPP instance, const char* url, const char* target) {
  Transcript("browser: NPN_GetURL %d %s %s", Number_of(instance), url ? url : "(null)", target ? target : "(none)");
  return kNPErrNoError;
}

void Invalidate_rect(NPP instance, NPRect* rect) {
  Transcript("browser: NPN_InvalidateRect %d %d %d %d %d", Number_of(instance), rect->top, rect->left,
             rect->bottom, rect->right);
}

// The result points into the shared string, so the agent should be set before the plug-in asks for
// it.
const char* User_agent(NPP instance) {
  Transcript("browser: NPN_UserAgent %d", Number_of(instance));
  std::lock_guard<std::mutex> hold(State().lock);
  return State().user_agent.c_str();
}

// The event is copied into the queue, so the caller's event need not outlive the call. The
// transcript line comes before the lock because Number_of takes the same one.
void Wake(NPP instance, const NPEvent* event) {
  Transcript("browser: wake %d kind %u message %lu", Number_of(instance), unsigned(event->what),
             static_cast<unsigned long>(event->message));
  std::lock_guard<std::mutex> hold(State().lock);
  State().wakeups.push_back({instance, *event});
}

void Get_string_identifiers(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers) {
  std::lock_guard<std::mutex> hold(State().lock);
  for (int32_t i = 0; i < nameCount; i++) {
    // Inserting a name that is already there yields the existing entry, so equal names get the
    // same address and identifiers can be compared as pointers. Set nodes do not move when others
    // are added, which keeps earlier identifiers valid.
    auto interned = State().identifiers.insert(names[i]).first;
    identifiers[i] = const_cast<char*>(interned->c_str());
  }
}

// The class may supply its own allocator; without one the object is a zeroed plain NPObject. Class
// and count are set here in both cases, and the caller owns the first reference.
NPObject* Create_object(NPP instance, NPClass* aClass) {
  NPObject* object = aClass->allocate ? aClass->allocate(instance, aClass)
                                      : static_cast<NPObject*>(std::calloc(1, sizeof(NPObject)));
  object->_class = aClass;
  object->referenceCount = 1;
  {
    // The inner block drops the lock before the transcript line below, where Number_of takes it
    // again.
    std::lock_guard<std::mutex> hold(State().lock);
    State().live_objects++;
  }
  Transcript("browser: NPN_CreateObject %d", Number_of(instance));
  return object;
}

NPObject* Retain_object(NPObject* object) {
  object->referenceCount++;
  Transcript("browser: NPN_RetainObject count %u", object->referenceCount);
  return object;
}

void Release_object(NPObject* object) {
  // The count is printed as it will be after the release, since the object may be gone by the time
  // the decrement is done.
  Transcript("browser: NPN_ReleaseObject count %u", object->referenceCount - 1);
  if (--object->referenceCount > 0) return;
  // Mirrors Create_object: memory from calloc goes to free, other objects go back to their class.
  // This runs without the lock, so a deallocate that releases further objects through the table
  // does not deadlock.
  if (object->_class->deallocate) {
    object->_class->deallocate(object);
  } else {
    std::free(object);
  }
  std::lock_guard<std::mutex> hold(State().lock);
  State().live_objects--;
}

}  // namespace

void Fill_browser_funcs(NPBrowserFuncs* funcs) {
  *funcs = {};
  // The table was cleared just above, so an entry that is not assigned here is null.
  funcs->size = sizeof(NPBrowserFuncs);
  funcs->version = kNPScriptingVersion;
  funcs->geturlnotify = Get_url_notify;
  funcs->geturl = Get_url;
  funcs->invalidaterect = Invalidate_rect;
  funcs->uagent = User_agent;
  funcs->wake = Wake;
  funcs->getstringidentifiers = Get_string_identifiers;
  funcs->createobject = Create_object;
  funcs->retainobject = Retain_object;
  funcs->releaseobject = Release_object;
}

void Release_object_of_page(NPObject* object) { Release_object(object); }

NPIdentifier Identifier_of(const char* name) {
  NPIdentifier identifier = nullptr;
  Get_string_identifiers(&name, 1, &identifier);
  return identifier;
}

void Set_user_agent(const std::string& agent) {
  std::lock_guard<std::mutex> hold(State().lock);
  State().user_agent = agent;
}

// Numbers start at 1 because 0 means "forget" here and "unknown" in Number_of.
void Number_instance(NPP instance, int number) {
  std::lock_guard<std::mutex> hold(State().lock);
  if (number == 0) {
    State().numbers.erase(instance);
  } else {
    State().numbers[instance] = number;
  }
}

// Instances are checked when the queue is taken, not when Wake is called, so an event queued
// before its instance was forgotten is not delivered. The whole queue is cleared, dropped events
// included.
std::vector<host_wakeup> Take_wakeups() {
  std::lock_guard<std::mutex> hold(State().lock);
  std::vector<host_wakeup> taken;
  for (const host_wakeup& wakeup : State().wakeups) {
    if (State().numbers.count(wakeup.instance) != 0) taken.push_back(wakeup);
  }
  State().wakeups.clear();
  return taken;
}

int Live_objects() {
  std::lock_guard<std::mutex> hold(State().lock);
  return State().live_objects;
}

// Uses a lock of its own, apart from the state's. Arguments are evaluated before the call, so
// Number_of has already let go of the state lock by the time this one is taken.
void Transcript(const char* format, ...) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::putchar('\n');
  // Flushed line by line, so a reader on a pipe sees each call as it happens.
  std::fflush(stdout);
}
