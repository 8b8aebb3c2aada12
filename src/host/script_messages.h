// The page requests of the applet (least form): script code and set-URL requests queued for the host,
// which sends them to the page. With no page to send them to, they stay queued.
#pragma once

#include <string>
#include <vector>

// One page request: script code and its language, or for a set-URL request the code
// "orvantium_rpc_set_url" and the URL, '|' and the target.
struct ScriptMessage {
  std::string code;      // the script, or "orvantium_rpc_set_url"
  std::string language;  // "javascript", or url|target
};

// The requests from the engine thread to the host, oldest first; guarded by g_Lock.
extern std::vector<ScriptMessage> g_ScriptCodeList;

// Queues a request under g_Lock, which it takes only when the calling thread does not hold it (a shader
// that runs inside a frame does).
void ExeScript(const std::string& code, const std::string& language);
