// The page requests of the applet, least form: queued under the engine lock.
#include "host/script_messages.h"

#include "plugin/stack_mutex.h"

std::vector<ScriptMessage> g_ScriptCodeList;

void ExeScript(const std::string& code, const std::string& language) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  g_ScriptCodeList.push_back({code, language});
}
