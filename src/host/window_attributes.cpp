// Per-window data of other subsystems.
#include "host/window_attributes.h"

#include "foundation/errors.h"
#include "host/window_services.h"

namespace {

// The registered managers, in registration order.
struct {
  IWindowAttributeManager* managers[kMaxWindowAttributeClients];
  int32_t count;
} s_Clients = {};

}  // namespace

void IWindowAttributeManager::Register(IWindowAttributeManager* manager) {
  if (!manager) return;
  // With four managers registered the count is 4, so a fifth stops here before it could write past
  // the array.
  if (s_Clients.count >= kMaxWindowAttributeClients) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Exceeded maximum window attribute managers.");
    return;
  }
  // The id is the count before the increment (the first manager gets 0), and it indexes both the
  // managers and each window's slots.
  manager->client_id_ = s_Clients.count;
  s_Clients.managers[s_Clients.count++] = manager;
}

IWindowAttributeData* IWindowAttributeManager::GetWindowAttributeData(int32_t window_id, int32_t client_id) {
  if (client_id < 0 || client_id >= s_Clients.count) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "ClientID is outside allocated range.");
    return nullptr;
  }
  if (window_id == 0) return nullptr;
  // Window ids start at 1, so an id equal to window_count() is still in range.
  if (window_id < 0 || window_id > Window_services().window_count()) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "WindowID is outside allocated range.");
    return nullptr;
  }
  window_attribute_slots* slots = Window_services().attribute_slots(window_id);
  return slots ? (*slots)[client_id] : nullptr;
}

bool IWindowAttributeManager::IsRegistered(const IWindowAttributeManager* manager) {
  int32_t id = manager->client_id_;
  // Reset leaves client_id_ in the managers, so the id alone proves nothing; the entry must also
  // point back to this manager.
  return id >= 0 && id < s_Clients.count && s_Clients.managers[id] == manager;
}

void IWindowAttributeManager::Reset() { s_Clients = {}; }

void OpenAttributesForWindow(window_attribute_slots& slots) {
  // Slots from the count on are left untouched, yet CloseAttributesForWindow deletes all four, so
  // the array must come in nulled.
  for (int32_t i = 0; i < s_Clients.count; i++) slots[i] = s_Clients.managers[i]->NewWindowData();
}

void CloseAttributesForWindow(window_attribute_slots& slots) {
  for (IWindowAttributeData*& data : slots) {
    delete data;
    data = nullptr;
  }
}
