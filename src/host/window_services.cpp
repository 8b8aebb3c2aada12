// The video windows as the host layer sees them.
#include "host/window_services.h"

namespace {

// No windows until the display layer installs its own.
window_services_type s_Services = {
    .init_display = [] {},
    .current_window = [] { return int32_t(0); },
    .window_count = [] { return int32_t(0); },
    .attribute_slots = [](int32_t) -> window_attribute_slots* { return nullptr; },
    .window_of_host = [](const OVHostWindow*) { return int32_t(-1); },
    .global_to_local = [](int32_t, int32_t*, int32_t*) {},
    .context_valid = [] { return false; },
    .resize_current = [](pixel_type) {},
};

}  // namespace

void Install_window_services(const window_services_type& services) { s_Services = services; }

const window_services_type& Window_services() { return s_Services; }
