// OVAtExit and OVExit: the once-only list of named clean-up handlers.
#include "foundation/exit.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct OVAtExitRecord {
  OVAtExitFunction function;  // called with data
  void* data;                 // the handler's own pointer
  std::string name;           // identifies the handler
};

using OVAtExitList = std::vector<OVAtExitRecord>;

// Created by the first registration; freed with the code that holds it when no exit ran (a plug-in unloaded).
std::unique_ptr<OVAtExitList> s_AtExitList;
bool s_Exiting = false;                // the exit-in-progress flag
bool s_HandlersRan = false;            // set by the first OVExitCleanup, never cleared
size_t s_ProcessHandlers = 0;          // the first handlers of the list, which belong to the process

void Default_exit(int status) { std::exit(status); }

OVExitHook s_ExitHook = Default_exit;

}  // namespace

void OVAtExit(OVAtExitFunction function, void* data, const char* name) {
  if (!s_AtExitList) s_AtExitList = std::make_unique<OVAtExitList>();
  s_AtExitList->push_back({function, data, name ? name : ""});
}

void OVExitCleanup() {
  if (s_HandlersRan) return;
  s_HandlersRan = true;
  // Detached first: a handler that registers another starts a new list, which never runs.
  std::unique_ptr<OVAtExitList> list = std::move(s_AtExitList);
  if (!list) return;
  for (auto record = list->rbegin(); record != list->rend(); ++record) record->function(record->data);
}

void OVMarkRunHandlers() { s_ProcessHandlers = s_AtExitList ? s_AtExitList->size() : 0; }

void OVRunHandlersCleanup() {
  if (!s_AtExitList || s_AtExitList->size() <= s_ProcessHandlers) return;
  // Detached first, as in OVExitCleanup: a handler that registers another adds it to the process's list.
  OVAtExitList run(s_AtExitList->begin() + std::ptrdiff_t(s_ProcessHandlers), s_AtExitList->end());
  s_AtExitList->resize(s_ProcessHandlers);
  for (auto record = run.rbegin(); record != run.rend(); ++record) record->function(record->data);
}

void OVExit(int status) {
  SetOVExiting();
  OVExitCleanup();
  std::fflush(stdout);
  s_ExitHook(status);
  std::abort();  // an exit hook must not return
}

void SetOVExiting() { s_Exiting = true; }

bool OVExiting() { return s_Exiting; }

OVExitHook Set_exit_hook(OVExitHook hook) {
  OVExitHook previous = s_ExitHook;
  s_ExitHook = hook ? hook : Default_exit;
  return previous;
}

void Init_exit_handlers() {
  s_AtExitList.reset();
  s_Exiting = false;
  s_HandlersRan = false;
  s_ProcessHandlers = 0;
}

int Exit_handler_count() { return s_AtExitList ? static_cast<int>(s_AtExitList->size()) : 0; }

const char* Exit_handler_name(int index) { return (*s_AtExitList)[index].name.c_str(); }
