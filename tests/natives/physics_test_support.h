// Helpers for the physics tests: a world per test stepped by exactly 1/60 s per frame, and poses.
#pragma once

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdlib>

#include "foundation/exit.h"
#include "natives/bullet_engine.h"

namespace physicstest {

// A pose with the unit axes at origin.
inline trans_type At(vector_type origin) { return {origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

inline vector_type Origin_of(const btRigidBody* body) {
  const btVector3& o = body->getWorldTransform().getOrigin();
  return {o.x(), o.y(), o.z()};
}

// A fresh world whose every frame steps exactly one sub-step of 1/60 s.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_exit_handlers();
    setenv("ORV_PHYSICS_STEP", "0.016666668", 1);
    world_ = CBulletEngine::Instance();
  }
  void TearDown() override {
    CBulletEngine::Release();
    unsetenv("ORV_PHYSICS_STEP");
    Init_exit_handlers();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) CBulletEngine::run();
  }
  btRigidBody* Body(int id) const { return world_->getActor(id, 0); }
  // A unit box of the mass at the origin, and group joins with the group's pose dropped.
  int Box(vector_type origin, float mass = 1) { return world_->createActorBox(0.5f, 0.5f, 0.5f, mass, 0, At(origin)); }
  int Join(int actor, int group) {
    btTransform pose;
    return world_->addShapeToGroup(actor, group, pose);
  }
  int Children(int group) const {
    return static_cast<btCompoundShape*>(world_->getGroup(group)->getCollisionShape())->getNumChildShapes();
  }

  CBulletEngine* world_ = nullptr;
};

}  // namespace physicstest
