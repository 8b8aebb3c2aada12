// What every intersector shares: the miss distance and which crossing a solid intersector looks for.
#pragma once

// The distance of a miss.
inline constexpr float kMissDistance = 1e38f;

// Which crossing of a closed solid is wanted.
enum intersection_type : int {
  closest_hit = 0,         // the first crossing inside the span
  second_closest_hit = 1,  // the ray starts on the surface: where it leaves the solid
};
