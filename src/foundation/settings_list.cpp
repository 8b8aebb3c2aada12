// OVRegistryList: the per-user and install settings files searched in order.
#include "foundation/settings.h"

// Looks a key up across several settings files opened read-only, where the earliest file in the
// list that holds the key decides. Lookups go through Find, and the getters then ask the registry
// it returned. The list owns its registries and frees them here. The Quick functions build the
// standard list, read one key and delete the list, so each call opens the files anew.
OVRegistryList::~OVRegistryList() {
  for (OVRegistry* registry : registries_) delete registry;
}

bool OVRegistryList::AddRegistryFile(const OVFile& file) {
  auto* registry = new OVRegistry(file);
  if (!registry->Open(false)) {
    delete registry;
    return false;
  }
  registries_.push_back(registry);
  return true;
}

OVRegistryList::Iterator OVRegistryList::Find(std::string key) const {
  for (auto it = registries_.begin(); it != registries_.end(); ++it)
    if ((*it)->Exists(key)) return it;
  return registries_.end();
}

bool OVRegistryList::Exists(std::string key) const { return Find(std::move(key)) != End(); }

std::string OVRegistryList::GetString(std::string key) const {
  Iterator found = Find(key);
  return found == End() ? std::string() : (*found)->GetString(key);
}

bool OVRegistryList::GetBool(std::string key, bool def) const {
  Iterator found = Find(key);
  return found == End() ? def : (*found)->GetBool(key, def);
}

OVRegistryList* OVRegistryList::GetStandardRegistry() {
  auto* list = new OVRegistryList();
  OVFile user;
  if (user.GetUserDataPath()) {
    user.AppendFile(kSettingsFileName);
    // The result is ignored: a per-user file that cannot be opened leaves the install file to
    // answer.
    list->AddRegistryFile(user);
  }
  OVFile system;
  system.GetSystemDataPath();
  if (!system.Swizzle().empty()) {
    system.AppendFile(kSettingsFileName);
    // When both paths name the same file it is searched only once.
    if (!(system == user)) list->AddRegistryFile(system);
  }
  return list;
}

bool OVRegistryList::QuickGetBool(const std::string& key, bool def) {
  OVRegistryList* list = GetStandardRegistry();
  bool value = list->GetBool(key, def);
  delete list;
  return value;
}

std::string OVRegistryList::QuickGetString(const std::string& key) {
  OVRegistryList* list = GetStandardRegistry();
  std::string value = list->GetString(key);
  delete list;
  return value;
}
