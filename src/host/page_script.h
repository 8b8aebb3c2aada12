// Requests from the applet to the page that holds it.
#pragma once

#include <string>

// Queues a request for the page: a script in its language, or "orvantium_rpc_set_url" with url|target. The
// standalone player has no page and drops it.
void ExeScript(const std::string& code, const std::string& language);
