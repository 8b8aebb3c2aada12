// Per-window data of other subsystems: each registered client gets its own data for every window.
#pragma once

#include <cstdint>

// Most attribute clients a window keeps data for.
constexpr int kMaxWindowAttributeClients = 4;

// A client's data for one window.
class IWindowAttributeData {
 public:
  virtual ~IWindowAttributeData() = default;
};

// A client that keeps data per window. At most kMaxWindowAttributeClients register, in order.
class IWindowAttributeManager {
 public:
  virtual ~IWindowAttributeManager() = default;

  // New data for a window that opens.
  virtual IWindowAttributeData* NewWindowData() = 0;

  // The id given at registration (0, 1, 2, 3).
  int32_t ClientID() const { return client_id_; }

  // Registers a manager (null is ignored); a fifth ends the run with an internal error.
  static void Register(IWindowAttributeManager* manager);

  // The data of a client for a window: null for window 0 or an empty entry; an id out of range ends the run
  // with an internal error.
  static IWindowAttributeData* GetWindowAttributeData(int32_t window_id, int32_t client_id);

  // Whether the manager is registered now.
  static bool IsRegistered(const IWindowAttributeManager* manager);

  // Forgets every registered manager.
  static void Reset();

 private:
  int32_t client_id_ = -1;  // given by Register
};

// A window's data slots, one per client.
using window_attribute_slots = IWindowAttributeData* [kMaxWindowAttributeClients];

// Creates each client's data in a window's slots.
void OpenAttributesForWindow(window_attribute_slots& slots);

// Deletes the data in a window's slots.
void CloseAttributesForWindow(window_attribute_slots& slots);
