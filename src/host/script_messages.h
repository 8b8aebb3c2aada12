// The page requests of the applet: script code and set-URL requests queued for the host, which sends them
// to the page. The standalone player has no page: its host drops them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

// One page request: script code and its language, or for a set-URL request the code
// "orvantium_rpc_set_url" and the URL, '|' and the target.
struct ScriptMessage {
  std::string code;      // the script, or "orvantium_rpc_set_url"
  std::string language;  // "javascript", or url|target
};

// The requests from the engine thread to the host, oldest first; guarded by a lock of their own, so that a
// shader that runs inside a frame (holding g_Lock) can queue one.
extern std::vector<ScriptMessage> g_ScriptCodeList;
extern std::mutex g_ScriptCodeLock;

// Queues a request and wakes the host's event loop.
void ExeScript(const std::string& code, const std::string& language);
