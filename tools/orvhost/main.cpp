// orvhost: plays the browser for the plug-in library. It loads the library, makes one instance per
// --instance with its attributes, gives each the window over one headless port, runs the scenario's steps
// with null events on a timer, destroys what is left and unloads the library, writing a transcript of every
// call on standard output. The library is unloaded only when no thread it started is still alive; --loads
// repeats all of that in the same process.
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser_side.h"
#include "host_network.h"
#include "host_options.h"
#include "port_dump.h"
#include "scenario.h"

namespace {

// The background of the port before the plug-in draws.
constexpr uint32_t kPortBackground = 0x00c0c0c0;

// One EMBED element of the page.
struct host_instance {
  NPP_t record = {};                // the instance record the plug-in sees
  int number = 0;                   // from 1, in the order of --instance
  bool live = false;                // made and not yet destroyed
  std::vector<std::string> names;   // the attributes, kept for argn and argv
  std::vector<std::string> values;
  std::vector<char*> argn;
  std::vector<char*> argv;
  NPWindow window = {};
};

// The page: the plug-in's table, the port and the instances of the current round.
struct host_page {
  host_options options;
  std::vector<host_step> steps;
  NPPluginFuncs plugin = {};
  std::vector<uint32_t> pixels;
  NPPort port = {};
  std::vector<std::unique_ptr<host_instance>> instances;
};

int Thread_count() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') count++;
  }
  closedir(tasks);
  return count;
}

int s_StartThreads = 0;  // the host's threads before the library was loaded

// Makes and joins one thread, so that a sanitizer's own helper thread (started with the first thread made) is
// counted at the start, then waits until the joined thread has left /proc/self/task too: a join can return
// while the kernel still lists it.
void Start_and_reap_a_thread() {
  pid_t tid = 0;
  std::thread([&tid] { tid = gettid(); }).join();
  const std::string entry = "/proc/self/task/" + std::to_string(tid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (access(entry.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Report_threads() { Transcript("host: threads %d (start %d)", Thread_count(), s_StartThreads); }

void Make_port(host_page* page) {
  const host_options& o = page->options;
  page->port.width = std::max(o.port_width, o.offset_x + o.width);
  page->port.height = std::max(o.port_height, o.offset_y + o.height);
  page->pixels.assign(size_t(page->port.width) * size_t(page->port.height), kPortBackground);
  page->port.pixels = page->pixels.data();
  page->port.portx = -o.offset_x;
  page->port.porty = -o.offset_y;
}

// The visible part of a plug-in of the given size: all of it, or its part within the --clip rectangle.
NPRect Clip_rect(const host_options& o, int width, int height) {
  NPRect rect = {o.offset_y, o.offset_x, o.offset_y + height, o.offset_x + width};
  if (!o.clipped) return rect;
  return {std::max(rect.top, o.clip_top), std::max(rect.left, o.clip_left), std::min(rect.bottom, o.clip_bottom),
          std::min(rect.right, o.clip_right)};
}

std::unique_ptr<host_instance> Make_instance(const host_page& page, const host_instance_spec& spec, int number) {
  auto instance = std::make_unique<host_instance>();
  instance->number = number;
  for (const auto& [name, value] : spec.attributes) {
    instance->names.push_back(name);
    instance->values.push_back(value);
  }
  for (size_t i = 0; i < instance->names.size(); i++) {
    instance->argn.push_back(instance->names[i].data());
    instance->argv.push_back(instance->values[i].data());
  }
  const host_options& o = page.options;
  instance->window = {nullptr, o.offset_x, o.offset_y, uint32_t(o.width), uint32_t(o.height),
                      Clip_rect(o, o.width, o.height)};
  return instance;
}

void New_instance(host_page* page, host_instance* instance) {
  Number_instance(&instance->record, instance->number);
  char type[] = "application/x-orvantium";
  NPError result = page->plugin.newp(type, &instance->record, 1, int16_t(instance->argn.size()),
                                     instance->argn.data(), instance->argv.data(), nullptr);
  instance->live = true;
  Transcript("host: NPP_New %d -> %d", instance->number, result);
}

void Set_window(host_page* page, host_instance* instance) {
  instance->window.window = &page->port;
  NPError result = page->plugin.setwindow(&instance->record, &instance->window);
  Transcript("host: NPP_SetWindow %d -> %d", instance->number, result);
}

// Under LeakSanitizer every other library stays mapped once loaded (pinned before each NPP_Destroy, since the
// last instance ends the GL display and with it the driver, and again at dlclose), so that what the system
// libraries keep for the life of the process is still matched by their names in the suppressions at exit; the
// plug-in library itself goes, and with it the roots of anything it still holds, which the leak check then
// reports.
#if defined(__SANITIZE_ADDRESS__)
int Pin_library(dl_phdr_info* info, size_t, void* plugin_path) {
  const char* name = info->dlpi_name;
  if (name[0] != '\0' && std::strcmp(name, static_cast<const char*>(plugin_path)) != 0) {
    dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return 0;
}

void Keep_other_libraries(const std::string& plugin_path) {
  dl_iterate_phdr(Pin_library, const_cast<char*>(plugin_path.c_str()));
}
#else
void Keep_other_libraries(const std::string&) {}
#endif

void Destroy_instance(host_page* page, host_instance* instance) {
  if (!instance->live) {
    Transcript("host: instance %d is gone", instance->number);
    return;
  }
  Keep_other_libraries(page->options.library);
  const auto start = std::chrono::steady_clock::now();
  NPError result = page->plugin.destroy(&instance->record, nullptr);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  Drop_streams(page->plugin, &instance->record);
  instance->live = false;
  Number_instance(&instance->record, 0);
  Transcript("host: NPP_Destroy %d -> %d", instance->number, result);
  Transcript("host: NPP_Destroy %d took %lld ms", instance->number, static_cast<long long>(took.count()));
  Report_threads();
}

// The browser's event loop for the given time: a null event to every live instance each tick, and the
// events that the plug-in asked to be woken with.
void Run_events(host_page* page, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    for (auto& instance : page->instances) {
      if (!instance->live) continue;
      NPEvent null_event = {};
      page->plugin.event(&instance->record, &null_event);
    }
    for (host_wakeup& wakeup : Take_wakeups()) page->plugin.event(wakeup.instance, &wakeup.event);
    Deliver_streams(page->plugin);
    std::this_thread::sleep_for(std::chrono::milliseconds(page->options.tick_ms));
  } while (std::chrono::steady_clock::now() < deadline);
}

// The instance a step names, null (with a transcript line) when there is none.
host_instance* Instance_of(host_page* page, const host_step& step, long number) {
  if (number >= 1 && size_t(number) <= page->instances.size()) return page->instances[size_t(number) - 1].get();
  Transcript("host: line %d: no instance %ld", step.line, number);
  return nullptr;
}

// Sends one event to the instance and writes its answer.
void Send_event(host_page* page, host_instance* instance, uint16_t what, uintptr_t message, long x, long y,
                long modifiers) {
  NPEvent event = {};
  event.what = what;
  event.message = message;
  event.where = {int16_t(y), int16_t(x)};
  event.modifiers = uint16_t(modifiers);
  Transcript("host: event %u -> %d", unsigned(what), page->plugin.event(&instance->record, &event));
}

// The instance's scriptable object as the page sees it, with the page's own reference.
NPObject* Scriptable_object(host_page* page, host_instance* instance) {
  NPObject* object = nullptr;
  NPError result = page->plugin.getvalue(&instance->record, NPPVpluginScriptableNPObject, &object);
  Transcript("host: NPP_GetValue %d -> %d count %u", instance->number, result, object ? object->referenceCount : 0);
  return result == kNPErrNoError ? object : nullptr;
}

// Gives back the page's reference: only a retained object has one.
void Done_with_object(NPObject* object, uint32_t count_before) {
  if (object != nullptr && object->referenceCount > count_before) Release_object_of_page(object);
}

void Send_message(host_page* page, host_instance* instance, const host_step& step) {
  uint32_t before = instance->record.pdata ? static_cast<NPObject*>(instance->record.pdata)->referenceCount : 0;
  NPObject* object = Scriptable_object(page, instance);
  if (object == nullptr) return;
  NPIdentifier method = Identifier_of("SendMessage");
  NPVariant argument = {};
  uint32_t count = 1;
  if (step.kind == host_step_kind::kSend) {
    argument.type = NPVariantType_String;
    argument.value.stringValue = {step.text.data(), uint32_t(step.text.size())};
  } else if (step.kind == host_step_kind::kSendNumber) {
    argument.type = NPVariantType_Int32;
    argument.value.intValue = int32_t(step.numbers[0]);
  } else {
    count = 0;
  }
  NPVariant result = {};
  bool answer = object->_class->invoke(object, method, count ? &argument : nullptr, count, &result);
  Transcript("host: SendMessage -> %s", answer ? "true" : "false");
  Done_with_object(object, before);
}

void Resize(host_page* page, host_instance* instance, const host_step& step) {
  const host_options& o = page->options;
  instance->window.width = uint32_t(std::max(1L, std::min(step.numbers[0], long(o.width))));
  instance->window.height = uint32_t(std::max(1L, std::min(step.numbers[1], long(o.height))));
  instance->window.clipRect = Clip_rect(o, int(instance->window.width), int(instance->window.height));
  Set_window(page, instance);
}

void Run_instance_step(host_page* page, host_instance* instance, const host_step& step) {
  const std::vector<long>& n = step.numbers;
  switch (step.kind) {
    case host_step_kind::kKey: Send_event(page, instance, kNPKeyDown, uintptr_t(n[0]) << 8, 0, 0, n[1]); return;
    case host_step_kind::kKeyUp: Send_event(page, instance, kNPKeyUp, uintptr_t(n[0]) << 8, 0, 0, n[1]); return;
    case host_step_kind::kMouseDown: Send_event(page, instance, kNPMouseDown, uintptr_t(n[0]), n[1], n[2], n[3]); return;
    case host_step_kind::kMouseUp: Send_event(page, instance, kNPMouseUp, 0, n[0], n[1], n[2]); return;
    case host_step_kind::kFocus:
      Send_event(page, instance, n[0] ? kNPGetFocusEvent : kNPLoseFocusEvent, 0, 0, 0, 0);
      return;
    case host_step_kind::kResize: Resize(page, instance, step); return;
    case host_step_kind::kSend:
    case host_step_kind::kSendNumber:
    case host_step_kind::kSendNone: Send_message(page, instance, step); return;
    case host_step_kind::kLocation: Queue_page_location(&instance->record); return;
    default: return;
  }
}

void Run_step(host_page* page, const host_step& step) {
  switch (step.kind) {
    case host_step_kind::kWait: Run_events(page, int(step.numbers[0])); return;
    case host_step_kind::kDump:
      if (!Write_port_png(step.text, page->pixels.data(), page->port.width, page->port.height)) {
        std::fprintf(stderr, "orvhost: cannot write %s\n", step.text.c_str());
      }
      return;
    case host_step_kind::kDestroy:
      if (host_instance* instance = Instance_of(page, step, step.numbers[0])) Destroy_instance(page, instance);
      return;
    case host_step_kind::kGetValue:
      if (host_instance* instance = Instance_of(page, step, step.numbers[0])) {
        uint32_t before = instance->record.pdata ? static_cast<NPObject*>(instance->record.pdata)->referenceCount : 0;
        Done_with_object(Scriptable_object(page, instance), before);
      }
      return;
    default:
      if (host_instance* instance = Instance_of(page, step, 1)) Run_instance_step(page, instance, step);
      return;
  }
}

void Run_round(host_page* page, int round) {
  Transcript("host: round %d", round);
  page->instances.clear();
  for (const host_instance_spec& spec : page->options.instances) {
    page->instances.push_back(Make_instance(*page, spec, int(page->instances.size()) + 1));
    New_instance(page, page->instances.back().get());
  }
  for (auto& instance : page->instances) Set_window(page, instance.get());
  for (const host_step& step : page->steps) Run_step(page, step);
  if (!page->options.dump_window.empty() &&
      !Write_port_png(page->options.dump_window, page->pixels.data(), page->port.width, page->port.height)) {
    std::fprintf(stderr, "orvhost: cannot write %s\n", page->options.dump_window.c_str());
  }
  for (auto& instance : page->instances) {
    if (instance->live) Destroy_instance(page, instance.get());
  }
  Transcript("host: objects alive %d", Live_objects());
}

template <typename Function>
Function Entry(void* library, const char* name) {
  void* entry = dlsym(library, name);
  if (entry == nullptr) std::fprintf(stderr, "orvhost: the library has no %s\n", name);
  return reinterpret_cast<Function>(entry);
}

// Unloads the library when no thread it started is still alive, and says whether it went.
void Unload(void* library, const std::string& path) {
  int threads = Thread_count();
  if (threads > s_StartThreads) {
    Transcript("host: dlclose skipped: %d threads (start %d)", threads, s_StartThreads);
    // A thread of the library still runs: the process ends without running the library's destructors.
    std::fflush(stderr);
    std::_Exit(0);
  }
  Keep_other_libraries(path);
  dlclose(library);
  void* left = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (left == nullptr) {
    Transcript("host: dlclose");
    return;
  }
  dlclose(left);
  Transcript("host: dlclose left the library loaded");
}

// Loads the library, plays every round of the page, shuts the library down and unloads it.
int Play_page(host_page* page) {
  const std::string& path = page->options.library;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "orvhost: %s\n", dlerror());
    return 2;
  }
  auto initialize = Entry<NP_InitializeFunc>(library, kNP_Initialize);
  auto get_entry_points = Entry<NP_GetEntryPointsFunc>(library, kNP_GetEntryPoints);
  auto shutdown = Entry<NP_ShutdownFunc>(library, kNP_Shutdown);
  if (!initialize || !get_entry_points || !shutdown) return 2;
  static NPBrowserFuncs browser_funcs;
  Fill_browser_funcs(&browser_funcs);
  Set_user_agent(page->options.user_agent);
  Set_network_options(page->options.network);
  Transcript("host: NP_Initialize -> %d", initialize(&browser_funcs));
  NPError result = get_entry_points(&page->plugin);
  Transcript("host: NP_GetEntryPoints -> %d size %u version %u", result, page->plugin.size, page->plugin.version);
  for (int round = 1; round <= page->options.rounds; round++) Run_round(page, round);
  Transcript("host: NP_Shutdown -> %d", shutdown());
  page->plugin = {};
  Remove_fetched_files();
  Unload(library, path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host_page page;
  std::string error;
  if (!Parse_host_options(argc, argv, &page.options, &error) ||
      (!page.options.scenario.empty() && !Read_scenario(page.options.scenario, &page.steps, &error))) {
    std::fprintf(stderr, "orvhost: %s\n%s", error.c_str(), kHostUsage);
    return 2;
  }
  Start_and_reap_a_thread();
  s_StartThreads = Thread_count();
  Make_port(&page);
  for (int load = 1; load <= page.options.loads; load++) {
    if (page.options.loads > 1) Transcript("host: load %d", load);
    if (int status = Play_page(&page)) return status;
  }
  return 0;
}
