// Compound actors built part by part, and groups that glue existing actors into one body while the world
// runs. Membership is not stored: an actor is in group g when its shape is a child of g's compound.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "natives/bullet_engine.h"

namespace {

// The mass a body counts with in a group: 0 for a static body (its inverse mass is 0).
float Counted_mass(const btRigidBody* body) {
  float inverse = body->getInvMass();
  return inverse != 0 ? 1 / inverse : 0;
}

bool In_world(const btRigidBody* body) { return body->getBroadphaseHandle() != nullptr; }

btCompoundShape* Compound_of(btRigidBody* group) {
  return static_cast<btCompoundShape*>(group->getCollisionShape());
}

// Whether shape is target or holds it among the children of its compounds, however deep.
bool Holds_shape(const btCollisionShape* shape, const btCompoundShape* target) {
  std::vector<const btCollisionShape*> pending = {shape};
  while (!pending.empty()) {
    const btCollisionShape* next = pending.back();
    pending.pop_back();
    if (next == target) return true;
    if (!next->isCompound()) continue;
    const auto* compound = static_cast<const btCompoundShape*>(next);
    for (int i = 0; i < compound->getNumChildShapes(); i++) pending.push_back(compound->getChildShape(i));
  }
  return false;
}

}  // namespace

void CBulletEngine::Add_compound_part(btCollisionShape* part, const trans_type& pose) {
  if (m_newCompound) {
    m_compoundShape = new btCompoundShape;
    m_ListShapes.emplace_back(m_compoundShape);
    m_newCompound = false;
  }
  m_compoundShape->addChildShape(convertTransToBtTansform(pose), Keep_shape(part));
}

void CBulletEngine::addCompoundBox(float half_x, float half_y, float half_z, const trans_type& pose) {
  Add_compound_part(new btBoxShape(btVector3(half_x, half_y, half_z)), pose);
}

void CBulletEngine::addCompoundSphere(float radius, const trans_type& pose) {
  Add_compound_part(new btSphereShape(radius), pose);
}

void CBulletEngine::addCompoundCylinder(float half_height, float radius, const trans_type& pose) {
  Add_compound_part(new btCylinderShape(btVector3(radius, half_height, 1)), pose);
}

void CBulletEngine::addCompoundCapsule(float height, float radius, const trans_type& pose) {
  Add_compound_part(new btCapsuleShape(radius, height), pose);
}

int CBulletEngine::createActorCompound(float mass, int material, const trans_type& pose) {
  if (!m_compoundShape) return -1;
  int id = Add_actor(m_compoundShape, mass, material, pose);
  m_newCompound = true;
  m_compoundShape = nullptr;
  return id;
}

bool CBulletEngine::isShapeInGroup(const btCollisionShape* shape, const btCompoundShape* compound, int& index) {
  for (int i = 0; i < compound->getNumChildShapes(); i++) {
    if (compound->getChildShape(i) == shape) {
      index = i;
      return true;
    }
  }
  return false;
}

int CBulletEngine::getGroupId(int actor) const {
  if (actor < 0 || size_t(actor) >= m_ListActors.size()) return -1;
  const btCollisionShape* shape = m_ListActors[actor]->getCollisionShape();
  int index = 0;
  for (size_t g = 0; g < m_ListGroups.size(); g++) {
    if (isShapeInGroup(shape, Compound_of(m_ListGroups[g]), index)) return int(g);
  }
  return -1;
}

btRigidBody* CBulletEngine::getGroup(int group) const {
  return group >= 0 && size_t(group) < m_ListGroups.size() ? m_ListGroups[group] : nullptr;
}

btTransform CBulletEngine::getGroupChildTrans(int actor, int group) const {
  btRigidBody* body = getActor(actor, 0);
  btRigidBody* group_body = getGroup(group);
  int index = 0;
  if (!body || !group_body || !isShapeInGroup(body->getCollisionShape(), Compound_of(group_body), index))
    return btTransform::getIdentity();
  return group_body->getWorldTransform() * Compound_of(group_body)->getChildTransform(index);
}

int CBulletEngine::New_group(btRigidBody* body, const btTransform& actor_pose, btTransform& group_pose) {
  auto* compound = new btCompoundShape;
  m_ListShapes.emplace_back(compound);
  float mass = Counted_mass(body);
  btVector3 inertia(0, 0, 0);
  if (mass != 0) compound->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, Keep_motion_state(actor_pose), compound, inertia);
  m_bodies.push_back(std::make_unique<btRigidBody>(info));
  btRigidBody* group_body = m_bodies.back().get();
  group_body->setFriction(m_defaultFriction);
  group_body->setRestitution(m_defaultRestitution);
  group_body->setDamping(m_linearDamping, m_angularDamping);
  m_masses.push_back(mass);
  group_body->setUserPointer(&m_masses.back());
  m_ListGroups.push_back(group_body);
  group_body->setWorldTransform(actor_pose);
  m_ListActors.push_back(group_body);
  m_World->removeRigidBody(body);
  compound->addChildShape(btTransform::getIdentity(), body->getCollisionShape());
  m_World->addRigidBody(group_body);
  group_body->activate(true);
  group_pose = group_body->getWorldTransform();
  return int(m_ListGroups.size()) - 1;
}

void CBulletEngine::Join_group(btRigidBody* body, int group, const btTransform& actor_pose) {
  btRigidBody* group_body = m_ListGroups[group];
  btCompoundShape* compound = Compound_of(group_body);
  btTransform group_pose = group_body->getWorldTransform();
  btTransform child = group_pose.inverse() * actor_pose;
  const bool enabled = In_world(group_body);
  m_World->removeRigidBody(body);
  if (enabled) m_World->removeRigidBody(group_body);
  compound->addChildShape(child, body->getCollisionShape());
  float mass = Counted_mass(body) + Counted_mass(group_body);
  btVector3 inertia(0, 0, 0);
  compound->calculateLocalInertia(mass, inertia);
  group_body->setMotionState(Keep_motion_state(group_pose));  // also reads the world transform back
  group_body->setMassProps(mass, inertia);
  group_body->updateInertiaTensor();
  // The world gives a body its gravity and its collision filter as it enters, static or movable by its mass
  // then: a static group that gained mass entered as static, weightless and passing through static bodies.
  // A disabled group stays out until it is enabled.
  if (enabled) m_World->addRigidBody(group_body);
  group_body->setDamping(m_linearDamping, m_angularDamping);
  group_body->activate(true);
}

// The compound that holds a compound among its children, or null.
const btCompoundShape* CBulletEngine::Holder_of(const btCollisionShape* shape) const {
  int index = 0;
  for (const auto& owned : m_ListShapes) {
    if (owned->isCompound() && isShapeInGroup(shape, static_cast<const btCompoundShape*>(owned.get()), index))
      return static_cast<const btCompoundShape*>(owned.get());
  }
  return nullptr;
}

// A compound joins one compound at most, and once: a shape reached along two paths would double the work of
// every query over the compounds above it, level after level.
bool CBulletEngine::Held_compound(const btCollisionShape* shape) const {
  return shape->isCompound() && Holder_of(shape);
}

// Whether a group holding shape, below levels_above compounds, stays within kGroupNesting levels: the library
// walks nested compounds recursively, and a long enough chain of groups in groups overflowed the stack.
bool CBulletEngine::Nests_within_limit(const btCollisionShape* shape, int levels_above) const {
  int deepest = 0;  // compound levels in shape
  std::vector<std::pair<const btCollisionShape*, int>> pending = {{shape, 0}};
  while (!pending.empty()) {
    auto [next, level] = pending.back();
    pending.pop_back();
    if (!next->isCompound()) continue;
    deepest = std::max(deepest, level + 1);
    const auto* compound = static_cast<const btCompoundShape*>(next);
    for (int i = 0; i < compound->getNumChildShapes(); i++) pending.push_back({compound->getChildShape(i), level + 1});
  }
  return levels_above + 1 + deepest <= kGroupNesting;
}

// The compounds that hold a compound, directly or through others.
int CBulletEngine::Levels_above(const btCompoundShape* compound) const {
  int levels = 0;
  for (const btCollisionShape* shape = compound; (shape = Holder_of(shape)) != nullptr;) levels++;
  return levels;
}

int CBulletEngine::addShapeToGroup(int actor, int group, btTransform& group_pose) {
  btRigidBody* body = getActor(actor, 0);
  if (!body) return -1;
  btTransform actor_pose = body->getWorldTransform();
  const int leaving = In_world(body) ? 1 : 0;
  const btCollisionShape* shape = body->getCollisionShape();
  if (group == -1) {
    int current = getGroupId(actor);
    if (current < 0) {
      if (Held_compound(shape) || !Nests_within_limit(shape, 0) || !Room_for(1 - leaving)) return -1;
      return New_group(body, actor_pose, group_pose);
    }
    group_pose = m_ListGroups[current]->getWorldTransform();
    return current;
  }
  // The id minus one, wrapping as 32-bit arithmetic does for the lowest id.
  if (group < 0 || size_t(group) >= m_ListGroups.size()) return int(unsigned(group) - 1u);
  group_pose = m_ListGroups[group]->getWorldTransform();
  int index = 0;
  if (isShapeInGroup(shape, Compound_of(m_ListGroups[group]), index)) return group;
  const btCompoundShape* compound = Compound_of(m_ListGroups[group]);
  if (Held_compound(shape) || Holds_shape(shape, compound)) return -1;
  if (shape->isCompound() && !Nests_within_limit(shape, Levels_above(compound))) return -1;
  Join_group(body, group, actor_pose);
  group_pose = m_ListGroups[group]->getWorldTransform();
  return group;
}

// A body enters the world once: a second entry would outlive the body's removal without a broadphase handle.
void CBulletEngine::Enter_world(btRigidBody* body) {
  if (!In_world(body)) m_World->addRigidBody(body);
}

void CBulletEngine::Dissolve_group(int group) {
  btRigidBody* group_body = m_ListGroups[group];
  for (size_t id = 0; id < m_ListActors.size(); id++) {
    if (getGroupId(int(id)) != group) continue;
    btRigidBody* body = m_ListActors[id];
    btTransform pose = getGroupChildTrans(int(id), group);
    Enter_world(body);
    body->setWorldTransform(pose);
    body->activate(true);
  }
  m_World->removeRigidBody(group_body);
  m_ListGroups.erase(m_ListGroups.begin() + group);
}

int CBulletEngine::removeShapeFromGroup(int actor, int group) {
  if (group < 0) return -1;
  int current = getGroupId(actor);
  if (current != group) return current;
  btRigidBody* group_body = m_ListGroups[group];
  btCompoundShape* compound = Compound_of(group_body);
  // The members enter the world before the group body leaves it; a member that leaves a larger group, alone.
  int entering = compound->getNumChildShapes() <= 2 ? compound->getNumChildShapes() : 1;
  if (!Room_for(entering)) return group;
  if (compound->getNumChildShapes() <= 2) {
    Dissolve_group(group);
    return 0;
  }
  btRigidBody* body = m_ListActors[actor];
  btTransform pose = getGroupChildTrans(actor, group);
  Enter_world(body);
  body->setWorldTransform(pose);
  if (!In_world(group_body)) {  // a disabled group stays out of the world
    compound->removeChildShape(body->getCollisionShape());
    return group;
  }
  m_World->removeRigidBody(group_body);
  compound->removeChildShape(body->getCollisionShape());
  m_World->addRigidBody(group_body);
  return group;
}

// A member moves its group: the group body is placed so that the member lands on the pose.
bool CBulletEngine::Moves_as_member(int id, vector_type* position, const vector_type* axes) {
  int group = getGroupId(id);
  if (group < 0) return false;
  btRigidBody* group_body = m_ListGroups[group];
  int index = 0;
  if (!isShapeInGroup(m_ListActors[id]->getCollisionShape(), Compound_of(group_body), index)) return true;
  btTransform pose = getGroupChildTrans(id, group);
  if (position) pose.setOrigin(btVector3(position->x, position->y, position->z));
  if (axes)
    pose.getBasis().setValue(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y, axes[0].z,
                             axes[1].z, axes[2].z);
  group_body->setWorldTransform(pose * Compound_of(group_body)->getChildTransform(index).inverse());
  return true;
}
