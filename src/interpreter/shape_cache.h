// The shape instance cache: objects already built for a shape, found again by their parameter values.
#pragma once

#include <cstdint>

// Empties the cache, as at the start of a run.
void Init_params();

// Drops every cached object of the shape with this object id.
void Free_method_decl_data(int32_t id);
