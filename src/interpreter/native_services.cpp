// The natives as the interpreter calls them.
#include "interpreter/native_services.h"

native_services_type native_services = {};
