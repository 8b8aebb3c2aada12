// A disabled group through the joins and leaves of its members, and the watched pairs' order through removals,
// additions and a new world.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "physics_test_support.h"

namespace {

using physicstest::Origin_of;

class PhysicsMemberChanges : public physicstest::PhysicsTest {
 protected:
  void New_world() {
    CBulletEngine::Release();
    world_ = CBulletEngine::Instance();
  }
  std::vector<std::pair<int, int>> Pairs() const {
    std::vector<std::pair<int, int>> pairs;
    for (const CollisionPair& pair : CBulletEngine::Collision_pairs()) pairs.push_back({pair.actorA, pair.actorB});
    return pairs;
  }
};

// A member change took the group body out of the world and put it back, enabling a disabled group.
TEST_F(PhysicsMemberChanges, ADisabledGroupStaysOutUntilEnabled) {
  struct case_type {
    const char* name;
    float first_mass;  // the mass of the actor that starts the group
    int members;       // members before the change (a, b, c in turn)
    bool joins;        // the change: c joins; else c leaves
  };
  const case_type cases[] = {
      {"a member joins", 1, 2, true},
      {"a member joins a static group, which gains mass", 0, 1, true},
      {"a member leaves a group of three", 1, 3, false},
  };
  for (const case_type& c : cases) {
    SCOPED_TRACE(c.name);
    New_world();
    int actors[3] = {Box({0, 0, 5}, c.first_mass), Box({2, 0, 5}), Box({4, 0, 5})};
    ASSERT_EQ(Join(actors[0], -1), 0);
    for (int i = 1; i < c.members; i++) ASSERT_EQ(Join(actors[i], 0), 0);
    btRigidBody* group = world_->getGroup(0);
    world_->setObjectEnabled(actors[0], 0);
    ASSERT_EQ(group->getBroadphaseHandle(), nullptr);
    const float height = Origin_of(group).z;

    if (c.joins) {
      EXPECT_EQ(Join(actors[2], 0), 0);
    } else {
      EXPECT_EQ(world_->removeShapeFromGroup(actors[2], 0), 0);
      EXPECT_NE(Body(actors[2])->getBroadphaseHandle(), nullptr) << "the member that left is back in the world";
    }
    EXPECT_EQ(world_->getGroupId(actors[2]), c.joins ? 0 : -1);
    EXPECT_EQ(group->getBroadphaseHandle(), nullptr) << "still disabled";
    Frames(10);
    EXPECT_EQ(Origin_of(group).z, height) << "not simulated";

    world_->setObjectEnabled(actors[0], 1);
    EXPECT_NE(group->getBroadphaseHandle(), nullptr);
    Frames(10);
    EXPECT_LT(Origin_of(group).z, height - 0.1f) << "falls once enabled";
  }
}

// An enabled group still takes members in and lets them out, in the world throughout.
TEST_F(PhysicsMemberChanges, AnEnabledGroupStaysInTheWorld) {
  int a = Box({0, 0, 5}), b = Box({2, 0, 5}), c = Box({4, 0, 5});
  Join(a, -1);
  Join(b, 0);
  Join(c, 0);
  EXPECT_EQ(world_->removeShapeFromGroup(b, 0), 0);
  btRigidBody* group = world_->getGroup(0);
  EXPECT_NE(group->getBroadphaseHandle(), nullptr);
  const float height = Origin_of(group).z;
  Frames(10);
  EXPECT_LT(Origin_of(group).z, height - 0.1f);
}

// Watched pairs are unordered and unique through removals and additions, kept in the order added; a new
// world starts with none.
TEST_F(PhysicsMemberChanges, WatchedPairsKeepTheirOrderThroughRemovalsAndAdditions) {
  int a = Box({0, 0, 0}), b = Box({5, 0, 0}), c = Box({10, 0, 0}), d = Box({15, 0, 0});
  const struct {
    bool add;
    int x, y;
  } steps[] = {{true, a, b}, {true, c, a}, {true, b, c}, {true, b, a}, {true, d, d}, {true, d, d},
               {false, a, c}, {false, a, c}, {true, a, c}, {true, c, a}, {false, d, 99}, {true, a, d}};
  for (const auto& step : steps) {
    if (step.add) {
      world_->addCollisionPair(step.x, step.y);
    } else {
      world_->removeCollisionPair(step.x, step.y);
    }
  }
  using P = std::pair<int, int>;
  EXPECT_EQ(Pairs(), (std::vector<P>{{a, b}, {b, c}, {d, d}, {a, c}, {a, d}}));
  world_->removeCollisionPair(b, a);
  EXPECT_EQ(Pairs(), (std::vector<P>{{b, c}, {d, d}, {a, c}, {a, d}}));

  New_world();
  EXPECT_TRUE(Pairs().empty());
  a = Box({0, 0, 0});
  b = Box({5, 0, 0});
  world_->addCollisionPair(b, a);
  world_->addCollisionPair(a, b);
  EXPECT_EQ(Pairs(), (std::vector<P>{{b, a}}));
}

}  // namespace
