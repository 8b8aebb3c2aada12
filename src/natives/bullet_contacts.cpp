// Hinge and six-degree-of-freedom constraints, and the watched actor pairs whose contact the near callback
// marks during each sub-step (with the distance between two convex shapes).
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "natives/bullet_engine.h"

namespace {

constexpr float kHingeLimit = 0.01f;      // the hinge turns at most this far either way (radians)
constexpr float kHingeSoftness = 0.01f;   // softness, bias and relaxation of that limit
constexpr float kMeasuredMargin = 0.01f;  // margin a measured shape keeps from then on

// The closest-points sink: keeps the last distance reported.
struct MyResult : btDiscreteCollisionDetectorInterface::Result {
  explicit MyResult(float start) : depth(start) {}
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar distance) override { depth = distance; }
  float depth;  // the last distance, negative when interpenetrating
};

btVector3 Bt(vector_type v) { return {v.x, v.y, v.z}; }

// A watched pair's key: its two actor ids (not negative), the lower first.
uint64_t Pair_key(int a, int b) {
  return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
}

bool Is_pair(const CollisionPair& pair, int a, int b) {
  return (pair.actorA == a && pair.actorB == b) || (pair.actorA == b && pair.actorB == a);
}

using body_pair_type = std::pair<const btCollisionObject*, const btCollisionObject*>;

body_pair_type Ordered(const btCollisionObject* a, const btCollisionObject* b) {
  return std::less<const btCollisionObject*>()(a, b) ? body_pair_type{a, b} : body_pair_type{b, a};
}

// A watched pair as the two bodies that stand for its actors during a sub-step.
struct watched_bodies_type {
  body_pair_type bodies;  // in pointer order
  size_t pair;            // index among the watched pairs
  bool grouped;           // an actor is in a group: its depth is not measured
};

struct By_bodies {
  bool operator()(const watched_bodies_type& a, const watched_bodies_type& b) const { return a.bodies < b.bodies; }
  bool operator()(const watched_bodies_type& a, const body_pair_type& b) const { return a.bodies < b; }
  bool operator()(const body_pair_type& a, const watched_bodies_type& b) const { return a < b.bodies; }
};

// A measurement to make: a watched pair and its manifold's bodies in the manifold's order.
struct measure_type {
  size_t pair;
  btCollisionObject* body0;
  btCollisionObject* body1;
  body_pair_type bodies;
};

std::vector<watched_bodies_type> watched;  // the watched pairs of this sub-step, by bodies
bool watch_all = true;                     // the next watch is the sub-step's first: it reads every manifold
std::vector<measure_type> remeasure;       // measured on margins they changed: measured again at the next watch

}  // namespace

// The anchor is a static body outside the world: a body without a shape cannot enter the broadphase.
btRigidBody* CBulletEngine::Anchor_for(btRigidBody* body_a) {
  btRigidBody::btRigidBodyConstructionInfo info(0, Keep_motion_state(body_a->getWorldTransform()), nullptr);
  m_bodies.push_back(std::make_unique<btRigidBody>(info));
  return m_bodies.back().get();
}

int CBulletEngine::Add_constraint(btTypedConstraint* constraint, bool no_collision) {
  m_constraints.emplace_back(constraint);
  m_World->addConstraint(constraint, no_collision);
  m_ListConstraints.push_back(constraint);
  return int(m_ListConstraints.size());
}

int CBulletEngine::addHingeConstraint(int a, int b, const trans_type& frame_a, const trans_type& frame_b,
                                      bool no_collision) {
  btRigidBody* body_a = getActor(a, 0);
  if (!body_a) return 0;
  btRigidBody* body_b = getActor(b, 0);
  if (!body_b) body_b = Anchor_for(body_a);
  auto* hinge = new btHingeConstraint(*body_a, *body_b, convertTransToBtTansform(frame_a),
                                      convertTransToBtTansform(frame_b));
  hinge->setLimit(-kHingeLimit, kHingeLimit, kHingeSoftness, kHingeSoftness, kHingeSoftness);
  return Add_constraint(hinge, no_collision);
}

int CBulletEngine::addGeneric6DofConstraint(int a, int b, const trans_type& frame_a, const trans_type& frame_b,
                                            vector_type linear_lower, vector_type linear_upper,
                                            vector_type angular_lower, vector_type angular_upper,
                                            bool no_collision) {
  btRigidBody* body_a = getActor(a, 1);
  if (!body_a) return 0;
  btRigidBody* body_b = getActor(b, 0);
  if (!body_b) body_b = Anchor_for(body_a);
  auto* joint = new btGeneric6DofConstraint(*body_a, *body_b, convertTransToBtTansform(frame_a),
                                            convertTransToBtTansform(frame_b), false);
  joint->setLinearLowerLimit(Bt(linear_lower));
  joint->setLinearUpperLimit(Bt(linear_upper));
  joint->setAngularLowerLimit(Bt(angular_lower));
  joint->setAngularUpperLimit(Bt(angular_upper));
  return Add_constraint(joint, no_collision);
}

// A constraint works only while each of its movable bodies is in the world: the library's island search reads
// the island tag of both, and a body outside the world has none.
void CBulletEngine::Enable_constraints() {
  auto usable = [](const btRigidBody& body) {
    return body.isStaticOrKinematicObject() || body.getBroadphaseHandle() != nullptr;
  };
  for (int i = 0; i < m_World->getNumConstraints(); i++) {
    btTypedConstraint* constraint = m_World->getConstraint(i);
    constraint->setEnabled(usable(constraint->getRigidBodyA()) && usable(constraint->getRigidBodyB()));
  }
}

btTypedConstraint* CBulletEngine::getConstraint(int id) const {
  return id >= 1 && size_t(id) <= m_ListConstraints.size() ? m_ListConstraints[id - 1] : nullptr;
}

// Removing an id out of range, or twice, does nothing (the world forgets a constraint it does not hold).
void CBulletEngine::removeHingeConstraint(int id) {
  if (btTypedConstraint* constraint = getConstraint(id)) m_World->removeConstraint(constraint);
}

void CBulletEngine::removeGeneric6DofConstraint(int id) { removeHingeConstraint(id); }

void CBulletEngine::addCollisionPair(int a, int b) {
  if (!getActor(a, 0) || !getActor(b, 0)) return;
  if (!m_watchedKeys.insert(Pair_key(a, b)).second) return;
  m_CollisionPair.push_back({a, b, false, -999});
}

void CBulletEngine::removeCollisionPair(int a, int b) {
  if (!getActor(a, 0) || !getActor(b, 0) || m_watchedKeys.erase(Pair_key(a, b)) == 0) return;
  for (auto pair = m_CollisionPair.begin(); pair != m_CollisionPair.end(); ++pair) {
    if (Is_pair(*pair, a, b)) {
      m_CollisionPair.erase(pair);
      return;
    }
  }
}

bool CBulletEngine::isPairTouching(int a, int b, float& depth) const {
  if (!getActor(a, 0) || !getActor(b, 0)) return false;
  int group = getGroupId(a);
  if (group >= 0 && getGroupId(b) == group) return false;
  for (const CollisionPair& pair : m_CollisionPair) {
    if (Is_pair(pair, a, b)) {
      depth = pair.depth;
      return pair.touching;
    }
  }
  return false;
}

void CBulletEngine::resetCollisionPair() {
  for (CollisionPair& pair : m_CollisionPair) pair.touching = false;
}

// Groups and watched pairs do not change during a step: each sub-step resolves the pairs' bodies once.
void CBulletEngine::Prepare_watch(btDynamicsWorld*, btScalar) {
  watched.clear();
  remeasure.clear();
  watch_all = true;
  const CBulletEngine* engine = Instance();
  for (size_t i = 0; i < m_CollisionPair.size(); i++) {
    const CollisionPair& pair = m_CollisionPair[i];
    int group_a = engine->getGroupId(pair.actorA), group_b = engine->getGroupId(pair.actorB);
    const btCollisionObject* a = group_a >= 0 ? m_ListGroups[group_a] : m_ListActors[pair.actorA];
    const btCollisionObject* b = group_b >= 0 ? m_ListGroups[group_b] : m_ListActors[pair.actorB];
    watched.push_back({Ordered(a, b), i, group_a >= 0 || group_b >= 0});
  }
  std::stable_sort(watched.begin(), watched.end(), By_bodies());
}

void CBulletEngine::customNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
  auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!dispatcher.needsCollision(object0, object1)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  if (!pair.m_algorithm || m_CollisionPair.empty()) return;
  Watch_contacts(dispatcher, object0, object1);
}

// Planes and triangle meshes are not convex: only two convex shapes are measured.
void CBulletEngine::Measure_depth(CollisionPair& pair, btCollisionObject* body0, btCollisionObject* body1) {
  btCollisionShape* shape0 = body0->getCollisionShape();
  btCollisionShape* shape1 = body1->getCollisionShape();
  if (!shape0->isConvex() || !shape1->isConvex()) return;
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver penetration;
  btGjkPairDetector detector(static_cast<btConvexShape*>(shape0), static_cast<btConvexShape*>(shape1), &simplex,
                             &penetration);
  shape0->setMargin(kMeasuredMargin);
  shape1->setMargin(kMeasuredMargin);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = body0->getWorldTransform();
  input.m_transformB = body1->getWorldTransform();
  MyResult result(pair.depth);
  detector.getClosestPoints(input, result, nullptr);
  pair.depth = result.depth;
}

// Between two near callbacks only the manifolds of the two bodies just processed change, and a distance
// changes only when a measurement changed a margin: the sub-step's first watch reads every manifold, a later
// one those of its own bodies and the measurements that changed a margin, in the order of the watched pairs
// as a reading of every manifold for every pair would.
void CBulletEngine::Watch_contacts(btCollisionDispatcher& dispatcher, const btCollisionObject* object0,
                                   const btCollisionObject* object1) {
  const bool all = watch_all;
  watch_all = false;
  const body_pair_type bodies = Ordered(object0, object1);
  std::vector<measure_type> measures;
  for (const measure_type& measure : remeasure) {
    if (measure.bodies != bodies) measures.push_back(measure);
  }
  remeasure.clear();
  if (all || std::binary_search(watched.begin(), watched.end(), bodies, By_bodies())) {
    for (int i = 0; i < dispatcher.getNumManifolds(); i++) {
      btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      auto* body0 = const_cast<btCollisionObject*>(manifold->getBody0());
      auto* body1 = const_cast<btCollisionObject*>(manifold->getBody1());
      const body_pair_type key = Ordered(body0, body1);
      if (manifold->getNumContacts() == 0 || (!all && key != bodies)) continue;
      auto [first, last] = std::equal_range(watched.begin(), watched.end(), key, By_bodies());
      for (auto entry = first; entry != last && entry->pair < m_CollisionPair.size(); ++entry) {
        m_CollisionPair[entry->pair].touching = true;
        bool compound = body0->getCollisionShape()->isCompound() || body1->getCollisionShape()->isCompound();
        if (!entry->grouped && !compound) measures.push_back({entry->pair, body0, body1, key});
      }
    }
  }
  std::stable_sort(measures.begin(), measures.end(),
                   [](const measure_type& a, const measure_type& b) { return a.pair < b.pair; });
  for (const measure_type& measure : measures) {
    bool changes = measure.body0->getCollisionShape()->getMargin() != kMeasuredMargin ||
                   measure.body1->getCollisionShape()->getMargin() != kMeasuredMargin;
    Measure_depth(m_CollisionPair[measure.pair], measure.body0, measure.body1);
    if (changes) remeasure.push_back(measure);
  }
}
