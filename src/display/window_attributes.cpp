// Per-window data of other subsystems.
#include "display/window_attributes.h"

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "foundation/errors.h"

namespace {

// The registered managers, in registration order.
struct {
  IWindowAttributeManager* managers[kMaxWindowAttributeClients];
  int32_t count;
} s_Clients = {};

}  // namespace

void IWindowAttributeManager::Register(IWindowAttributeManager* manager) {
  if (!manager) return;
  if (s_Clients.count >= kMaxWindowAttributeClients) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Exceeded maximum window attribute managers.");
    return;
  }
  // The id is the manager's index in this table and in a window's attribute_data: 0 for the first,
  // 1 for the second.
  manager->client_id_ = s_Clients.count;
  s_Clients.managers[s_Clients.count++] = manager;
}

IWindowAttributeData* IWindowAttributeManager::GetWindowAttributeData(int32_t window_id, int32_t client_id) {
  if (client_id < 0 || client_id >= s_Clients.count) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "ClientID is outside allocated range.");
    return nullptr;
  }
  // Id 0 means no window, so it gives null without reporting an error.
  if (window_id == 0) return nullptr;
  if (window_id < 0 || window_id > window_number) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "WindowID is outside allocated range.");
    return nullptr;
  }
  backend_window* window = window_ptr_array[window_id];
  // A closed window keeps its id in range but leaves a null entry.
  return window ? window->attribute_data[client_id] : nullptr;
}

bool IWindowAttributeManager::IsRegistered(const IWindowAttributeManager* manager) {
  int32_t id = manager->client_id_;
  // Reset leaves client_id_ as it was, so an old id can be in range again; only the pointer in the
  // slot proves the registration.
  return id >= 0 && id < s_Clients.count && s_Clients.managers[id] == manager;
}

void IWindowAttributeManager::Reset() { s_Clients = {}; }

void OpenAttributesForWindow(backend_window* window) {
  // A manager registered after this loop gets no data in this window.
  for (int32_t i = 0; i < s_Clients.count; i++) window->attribute_data[i] = s_Clients.managers[i]->NewWindowData();
}

void CloseAttributesForWindow(backend_window* window) {
  // Walks the whole array, not just s_Clients.count slots, so data made before a Reset is freed
  // too.
  for (IWindowAttributeData*& data : window->attribute_data) {
    delete data;
    data = nullptr;
  }
}
