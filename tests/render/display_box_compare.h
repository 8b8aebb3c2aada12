// Screen boxes compare field by field in the display tests.
#pragma once

#include "render/screen_box.h"

inline bool operator==(const screen_box_type& a, const screen_box_type& b) {
  return a.h_min == b.h_min && a.v_min == b.v_min && a.h_max == b.h_max && a.v_max == b.v_max;
}
