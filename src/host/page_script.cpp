// The standalone player's page requests: there is no page.
#include "host/page_script.h"

void ExeScript(const std::string&, const std::string&) {}
