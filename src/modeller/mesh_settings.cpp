// The mesh welding distance and crease angle with their defaults.
#include "modeller/mesh_settings.h"

namespace {

constexpr float kDefaultMendingTolerance = 1e-5f;
constexpr float kDefaultCreaseAngle = 89.0f;

}  // namespace

float mendingTolerance = kDefaultMendingTolerance;
float meshCreaseAngle = kDefaultCreaseAngle;

void Init_mesh_settings() {
  mendingTolerance = kDefaultMendingTolerance;
  meshCreaseAngle = kDefaultCreaseAngle;
}
