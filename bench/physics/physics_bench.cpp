// 1000 boxes falling on a plane for 600 frames of 1/60 s: the player's physics world (no watched pair, then
// 10 watched pairs) against plain Bullet with the same broadphase, solver, damping, material and sub-steps. Each
// iteration builds its world untimed; the figure is steps per second ("steps/s").
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "natives/bullet_engine.h"

namespace {

// Times the stepping of one scene built in two ways, through the engine's own world and with
// Bullet's classes directly. Both sides take their box positions from Place and report through
// Count_steps, so the figures compare like with like. Building and tearing down happen while the
// timer is paused, and a fresh world per iteration makes each one time the same fall rather than
// carry on from where the last ended.
constexpr int kBoxes = 1000;
constexpr int kSteps = 600;
constexpr float kStep = 1.0f / 60;

// Box k's place: a 10 x 10 grid of columns, 10 boxes high.
btVector3 Place(int k) { return {float(k % 10) * 1.5f - 7, float(k / 10 % 10) * 1.5f - 7, 1 + float(k / 100) * 1.5f}; }

void Count_steps(benchmark::State& state) {
  // The counter takes the total over the whole run, and kIsRate divides it by the measured time: 2
  // iterations give 1200 steps.
  state.counters["steps/s"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void Player_world(benchmark::State& state, int watched) {
  // The text is 1/60 rounded to a float, the same value as kStep; run() takes no step argument.
  setenv("ORV_PHYSICS_STEP", "0.016666668", 1);
  for (auto _ : state) {
    state.PauseTiming();
    CBulletEngine* world = CBulletEngine::Instance();
    int plane = world->createActorPlane({0, 0, 1}, 0, 0);
    for (int k = 0; k < kBoxes; k++) {
      btVector3 p = Place(k);
      world->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, {{p.x(), p.y(), p.z()}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    }
    // The numbers returned for the boxes are dropped, so 1 + k relies on the plane being created
    // first and the boxes following it in order.
    for (int k = 0; k < watched; k++) world->addCollisionPair(plane, 1 + k);
    state.ResumeTiming();
    for (int i = 0; i < kSteps; i++) CBulletEngine::run();
    state.PauseTiming();
    CBulletEngine::Release();
    state.ResumeTiming();
  }
  Count_steps(state);
}

void BM_PlayerWorld(benchmark::State& state) { Player_world(state, 0); }
BENCHMARK(BM_PlayerWorld)->Unit(benchmark::kMillisecond);

void BM_PlayerWorldTenWatchedPairs(benchmark::State& state) { Player_world(state, 10); }
BENCHMARK(BM_PlayerWorldTenWatchedPairs)->Unit(benchmark::kMillisecond);

// The player's default material: friction 0.5, restitution 0.5.
void Set_default_material(btRigidBody* body) {
  body->setFriction(0.5f);
  body->setRestitution(0.5f);
}

// The same scene on Bullet alone.
void BM_PlainBullet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    btAxisSweep3 broadphase(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 32766);
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 65535;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 65535;
    btDefaultCollisionConfiguration configuration(info);
    btCollisionDispatcher dispatcher(&configuration);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, -9.8f));
    btStaticPlaneShape plane_shape(btVector3(0, 0, 1), 0);
    // A mass of 0 makes the body static in Bullet, so it needs neither a motion state nor an
    // inertia.
    btRigidBody plane(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &plane_shape));
    Set_default_material(&plane);
    world.addRigidBody(&plane);
    btBoxShape box_shape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    box_shape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int k = 0; k < kBoxes; k++) {
      states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btMatrix3x3::getIdentity(), Place(k))));
      boxes.push_back(std::make_unique<btRigidBody>(
          btRigidBody::btRigidBodyConstructionInfo(1, states.back().get(), &box_shape, inertia)));
      // Bullet scales velocity by (1 - damping)^step, so an angular damping of 1 wipes out the
      // spin carried into a step, while 0.25 keeps about 0.995 of the linear velocity.
      boxes.back()->setDamping(0.25f, 1.0f);
      Set_default_material(boxes.back().get());
      world.addRigidBody(boxes.back().get());
    }
    state.ResumeTiming();
    // The time passed equals the fixed step, so each call makes exactly one sub-step and the limit
    // of 60 is not reached.
    for (int i = 0; i < kSteps; i++) world.stepSimulation(kStep, 60, kStep);
    state.PauseTiming();
    // The world holds plain pointers, and the bodies, declared after it, are destroyed before it,
    // so they must be taken out first.
    for (auto& box : boxes) world.removeRigidBody(box.get());
    world.removeRigidBody(&plane);
    state.ResumeTiming();
  }
  Count_steps(state);
}
BENCHMARK(BM_PlainBullet)->Unit(benchmark::kMillisecond);

}  // namespace
