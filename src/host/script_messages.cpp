// The page requests of the applet, queued under their own lock.
#include "host/script_messages.h"

#include "host/host_window.h"

std::vector<ScriptMessage> g_ScriptCodeList;
std::mutex g_ScriptCodeLock;

void ExeScript(const std::string& code, const std::string& language) {
  {
    std::lock_guard<std::mutex> hold(g_ScriptCodeLock);
    g_ScriptCodeList.push_back({code, language});
  }
  if (OVHostWindow* window = mainWindow.load()) window->Wake_host();
}
