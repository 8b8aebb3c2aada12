// The physics world: building and releasing it, stepping, settings, materials, actor creation and the
// operations that push, move, fix or disable an actor.
#include "natives/bullet_engine.h"

#include <btBulletDynamicsCommon.h>

#include <cstdlib>

#include "foundation/exit.h"
#include "platform/microseconds.h"

// Wraps a Bullet dynamics world in a single engine object that builds the world on first use and
// tears it down at the end of a run. Actor creators hand a shape to owning lists, make a body
// around it, add the body to the world and return its index as the id. Later calls turn that id
// back into a body, or into the body of the group that holds it, and wake the body before changing
// its motion. Each frame reads the clock and advances the world in fixed sub-steps. Shapes, bodies
// and motion states stay in the engine's lists until Destroy, because Bullet works with plain
// pointers to them.
std::unique_ptr<btDiscreteDynamicsWorld> CBulletEngine::m_World;
vector_type CBulletEngine::m_Gravity = {0, 0, -9.8f};
bool CBulletEngine::m_isPaused = true;
bool CBulletEngine::m_debugMode = false;
std::vector<btRigidBody*> CBulletEngine::m_ListActors;
std::vector<btRigidBody*> CBulletEngine::m_ListGroups;
std::vector<CollisionPair> CBulletEngine::m_CollisionPair;
std::unordered_set<uint64_t> CBulletEngine::m_watchedKeys;
bool CBulletEngine::m_firstTime = true;
uint64_t CBulletEngine::m_previousTime = 0;
float CBulletEngine::m_fixedStep = 0;
CBulletEngine::clock_function CBulletEngine::m_clock = Microseconds;

// Ties the header's constant to Bullet's own split of the index bits, so a library built with
// another split fails to compile here rather than mixing up triangles at run time.
static_assert(CBulletEngine::kMeshTriangles == 1 << (31 - MAX_NUM_PARTS_IN_BITS));

namespace {

constexpr float kSubStep = 1.0f / 60;  // fixed sub-step of the simulation
constexpr int kMaxSubSteps = 60;       // at most one second per frame

btVector3 Bt(vector_type v) { return {v.x, v.y, v.z}; }

// Seconds of every step from ORV_PHYSICS_STEP, 0 when unset or not a positive number.
float Fixed_step_setting() {
  const char* text = std::getenv("ORV_PHYSICS_STEP");
  if (!text) return 0;
  char* end = nullptr;
  float step = std::strtof(text, &end);
  // The end pointer rejects empty text and trailing characters, and the range test also rejects
  // NaN. So "0.02" gives 0.02, while "0.02s", "-1" and "2" give 0.
  return end != text && *end == '\0' && step > 0 && step <= 1 ? step : 0;
}

void Release_at_exit(void*) { CBulletEngine::Release(); }

}  // namespace

// The matrix is column-major with four numbers to a column: each axis fills one column ending in
// 0, and the origin fills the last, at indices 12 to 14, ending in 1.
btTransform convertTransToBtTansform(const trans_type& t) {
  const btScalar m[16] = {t.x_axis.x, t.x_axis.y, t.x_axis.z, 0, t.y_axis.x, t.y_axis.y, t.y_axis.z, 0,
                          t.z_axis.x, t.z_axis.y, t.z_axis.z, 0, t.origin.x, t.origin.y, t.origin.z, 1};
  btTransform result;
  result.setFromOpenGLMatrix(m);
  return result;
}

// Reads back the layout written above. The origin comes first in the result because trans_type is
// initialized with it before the axes.
trans_type Trans_of(const btTransform& t) {
  btScalar m[16];
  t.getOpenGLMatrix(m);
  return {{m[12], m[13], m[14]}, {m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
}

// The engine object is constructed once, but its world comes and goes: the first call after a
// Release finds no world and builds a new one in the same object.
CBulletEngine* CBulletEngine::Instance() {
  static CBulletEngine engine;
  if (!m_World) engine.Build();
  return &engine;
}

bool CBulletEngine::Exists() { return m_World != nullptr; }

void CBulletEngine::Release() {
  // The test matters because Instance would otherwise build a world just to have it destroyed.
  if (m_World) Instance()->Destroy();
}

// The world is a static member and would outlive the dispatcher, broadphase and solver it points
// to, so it has to be released here, before the members go.
CBulletEngine::~CBulletEngine() { Destroy(); }

void CBulletEngine::Build() {
  // The last argument fixes the number of handles up front, which is why Room_for counts against
  // the same constant. Positions are quantized within these bounds.
  m_broadphase =
      std::make_unique<btAxisSweep3>(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), kWorldBodies);
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 65535;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 65535;
  m_collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>(info);
  m_dispatcher = std::make_unique<btCollisionDispatcher>(m_collisionConfiguration.get());
  m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_dispatcher->setNearCallback(customNearCallback);
  m_World = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                      m_collisionConfiguration.get());
  m_Gravity = {0, 0, -9.8f};
  m_World->setGravity(Bt(m_Gravity));
  // The final true asks for the call before each sub-step instead of after it.
  m_World->setInternalTickCallback(Prepare_watch, nullptr, true);
  m_defaultRestitution = m_defaultFriction = 0.5f;
  m_linearDamping = 0.25f;
  m_angularDamping = 1.0f;
  // Entry 0 is the default material, so the first addMaterial returns 1. setDefaultSettings relies
  // on this entry being there.
  m_ListMaterials = {{0.5f, 0.5f}};
  m_newCompound = true;
  m_compoundShape = nullptr;
  m_isPaused = false;
  m_debugMode = false;
  // Makes the first updateTime start from its own reading, so time that passed before this world
  // existed is not simulated.
  m_firstTime = true;
  m_fixedStep = Fixed_step_setting();
  OVAtExit(Release_at_exit, nullptr, "CBulletEngine::Release");
}

// Users are released before what they point to: constraints and bodies leave the world, then the
// world goes, then constraints, bodies, motion states, shapes, meshes and finally the vertex and
// index arrays. Keep this order when adding a list. A second call finds no world and empty lists,
// so the destructor may follow a Release.
void CBulletEngine::Destroy() {
  if (m_World) {
    for (btTypedConstraint* constraint : m_ListConstraints) m_World->removeConstraint(constraint);
    // Each removal shrinks the array being walked, so the loop takes the last object every time
    // and skips none.
    for (int i = m_World->getNumCollisionObjects() - 1; i >= 0; i--)
      m_World->removeCollisionObject(m_World->getCollisionObjectArray()[i]);
  }
  m_World.reset();
  m_ListConstraints.clear();
  m_constraints.clear();
  m_ListActors.clear();
  m_ListGroups.clear();
  m_CollisionPair.clear();
  m_watchedKeys.clear();
  m_bodies.clear();
  m_motionStates.clear();
  m_masses.clear();
  m_compoundShape = nullptr;
  m_ListShapes.clear();
  m_meshes.clear();
  m_ListVertexArrays.clear();
  m_indexArrays.clear();
  m_solver.reset();
  m_broadphase.reset();
  m_dispatcher.reset();
  m_collisionConfiguration.reset();
  m_ListMaterials.clear();
  m_isPaused = true;
  m_debugMode = false;
  m_Gravity = {0, 0, -9.8f};
}

void CBulletEngine::run() {
  // The clock is not read while paused, so the pause piles up in the next difference until resume
  // discards it.
  if (m_isPaused || !m_World) return;
  resetCollisionPair();
  Enable_constraints();
  // Bullet runs whole sub-steps and carries the remainder over: from an empty remainder, 0.040 s
  // runs two sub-steps and keeps about 0.0067 s. Time beyond the sub-step limit is dropped, so a 3
  // s frame advances the world by 1 s.
  m_World->stepSimulation(updateTime(), kMaxSubSteps, kSubStep);
}

// Whole milliseconds of both readings are subtracted, so that no fraction is lost from frame to frame.
float CBulletEngine::updateTime() {
  uint64_t now = m_clock();
  if (m_firstTime) m_previousTime = now;
  m_firstTime = false;
  // Readings of 1600, 2300 and 3100 microseconds give 1 ms and 1 ms, which add up to 3 - 1.
  // Dividing the differences of 700 and 800 instead would give 0 both times.
  int64_t milliseconds = int64_t(now / 1000) - int64_t(m_previousTime / 1000);
  m_previousTime = now;
  // Tested after the reading is stored, so the clock stays current. With a fixed step set, even
  // the first call returns that step instead of 0.
  if (m_fixedStep > 0) return m_fixedStep;
  return float(milliseconds) / 1000.0f;
}

// The stored previous reading is kept, so unless a new run starts first, the next updateTime
// subtracts a reading of the old clock from one of the new.
CBulletEngine::clock_function CBulletEngine::Set_clock(clock_function clock) {
  clock_function previous = m_clock;
  m_clock = clock ? clock : Microseconds;
  return previous;
}

void CBulletEngine::pause() { m_isPaused = true; }

void CBulletEngine::resume() {
  m_isPaused = false;
  // The result is dropped on purpose: the call moves the previous reading to now, so the paused
  // time does not reach the simulation.
  updateTime();
}

void CBulletEngine::setDebugMode(bool on) { m_debugMode = on; }

// Uses the world without a check, so it must be reached through Instance, which builds one.
void CBulletEngine::setDefaultSettings(vector_type gravity, float restitution, float friction) {
  m_Gravity = gravity;
  m_defaultRestitution = restitution;
  m_defaultFriction = friction;
  m_World->setGravity(Bt(m_Gravity));
  // The library passes the gravity on to awake bodies only: a body at rest kept the old one when woken.
  const btCollisionObjectArray& objects = m_World->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); i++) {
    if (btRigidBody* body = btRigidBody::upcast(objects[i])) body->setGravity(Bt(m_Gravity));
  }
  // The struct holds friction first, while the arguments bring restitution first. Bodies made
  // earlier keep the values they were given at creation.
  m_ListMaterials[0] = {friction, restitution};
}

int CBulletEngine::addMaterial(float restitution, float friction) {
  m_ListMaterials.push_back({friction, restitution});
  return int(m_ListMaterials.size()) - 1;
}

btCollisionShape* CBulletEngine::Keep_shape(btCollisionShape* shape) {
  m_ListShapes.emplace_back(shape);
  return shape;
}

// The list holds pointers, so its growth does not move the states that bodies already refer to.
btMotionState* CBulletEngine::Keep_motion_state(const btTransform& pose) {
  m_motionStates.push_back(std::make_unique<btDefaultMotionState>(pose));
  return m_motionStates.back().get();
}

// The material's friction and restitution; the defaults for an id out of range.
void CBulletEngine::Set_material(btRigidBody* body, int material) const {
  // The cast folds both range checks into one: an id of -1 becomes 4294967295, which is beyond the
  // list.
  bool known = unsigned(material) < m_ListMaterials.size();
  body->setFriction(known ? m_ListMaterials[material].friction : m_defaultFriction);
  body->setRestitution(known ? m_ListMaterials[material].restitution : m_defaultRestitution);
}

// A body with the world's material, damping and mass record, not yet in the world.
btRigidBody* CBulletEngine::Make_body(btCollisionShape* shape, float mass, int material, const btTransform& pose) {
  btVector3 inertia(0, 0, 0);
  // A mass of 0 marks a static body in Bullet, and its inertia stays zero.
  if (mass != 0) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, Keep_motion_state(pose), shape, inertia);
  m_bodies.push_back(std::make_unique<btRigidBody>(info));
  btRigidBody* body = m_bodies.back().get();
  Set_material(body, material);
  body->setDamping(m_linearDamping, m_angularDamping);
  // The deque keeps its elements in place as it grows at the end. A vector would move them and
  // leave the user pointers of earlier bodies dangling.
  m_masses.push_back(mass);
  body->setUserPointer(&m_masses.back());
  return body;
}

// Whether the world can take that many more bodies: the broadphase's handles run out without a word.
bool CBulletEngine::Room_for(int bodies) const { return m_World->getNumCollisionObjects() + bodies <= kWorldBodies; }

int CBulletEngine::Add_actor(btCollisionShape* shape, float mass, int material, const trans_type& pose) {
  // Tested before the body is made, so a refused actor leaves no body, motion state or mass
  // record. Its shape is already in the list and stays there until Destroy.
  if (!Room_for(1)) return -1;
  btRigidBody* body = Make_body(shape, mass, material, convertTransToBtTansform(pose));
  m_World->addRigidBody(body);
  m_ListActors.push_back(body);
  return int(m_ListActors.size()) - 1;
}

// The surface lies where the normal's dot product with a point equals the constant: normal (0, 0,
// 1) with constant 2 is a floor at z = 2. The plane has no mass record, so setActorBodyFlag must
// cope with a null user pointer.
int CBulletEngine::createActorPlane(vector_type normal, float constant, int material) {
  if (!Room_for(1)) return -1;
  btCollisionShape* shape = Keep_shape(new btStaticPlaneShape(Bt(normal), constant));
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
  m_bodies.push_back(std::make_unique<btRigidBody>(info));
  btRigidBody* body = m_bodies.back().get();
  Set_material(body, material);
  m_World->addRigidBody(body);
  m_ListActors.push_back(body);
  return int(m_ListActors.size()) - 1;
}

int CBulletEngine::createActorSphere(float radius, float mass, int material, const trans_type& pose) {
  return Add_actor(Keep_shape(new btSphereShape(radius)), mass, material, pose);
}

int CBulletEngine::createActorBox(float half_x, float half_y, float half_z, float mass, int material,
                                  const trans_type& pose) {
  return Add_actor(Keep_shape(new btBoxShape(btVector3(half_x, half_y, half_z))), mass, material, pose);
}

int CBulletEngine::createActorCylinder(float radius, float half_height, float mass, int material,
                                       const trans_type& pose) {
  return Add_actor(Keep_shape(new btCylinderShape(btVector3(radius, half_height, 1))), mass, material, pose);
}

// Bullet takes the radius first and measures height between the centres of the end caps along
// local y: height 2 with radius 0.5 is 3 long overall.
int CBulletEngine::createActorCapsule(float height, float radius, float mass, int material, const trans_type& pose) {
  return Add_actor(Keep_shape(new btCapsuleShape(radius, height)), mass, material, pose);
}

int CBulletEngine::createActorConvexMesh(int count, const float* points, float mass, int material,
                                         const trans_type& pose) {
  if (count < 1) return -1;
  std::vector<btVector3> copy;
  for (int i = 0; i < count; i++) copy.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
  // The hull shape copies the points, so the local array may go when the method returns. The
  // stride is that of btVector3, four floats.
  auto* shape = new btConvexHullShape(copy.empty() ? nullptr : &copy[0][0], count, sizeof(btVector3));
  return Add_actor(Keep_shape(shape), mass, material, pose);
}

int CBulletEngine::createActorTriangulatedMesh(int vertex_count, const float* vertices, int triangle_count,
                                               std::vector<int> indices, float mass, int material,
                                               const trans_type& pose) {
  if (triangle_count > kMeshTriangles) return -1;
  // Bullet's mesh view stores pointers, not copies, so vertices and indices must live as long as
  // the shape. When the outer list grows, the inner vectors are moved and their buffers keep their
  // addresses.
  std::vector<btVector3>& copy = m_ListVertexArrays.emplace_back();
  for (int i = 0; i < vertex_count; i++) copy.emplace_back(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
  std::vector<int>& kept = m_indexArrays.emplace_back(std::move(indices));
  // Built after the copy is filled, since filling it can reallocate the buffer whose address is
  // passed here.
  auto* mesh = new btTriangleIndexVertexArray(triangle_count, kept.data(), 3 * sizeof(int), vertex_count,
                                              copy.empty() ? nullptr : &copy[0][0], sizeof(btVector3));
  m_meshes.emplace_back(mesh);
  return Add_actor(Keep_shape(new btBvhTriangleMeshShape(mesh, true, true)), mass, material, pose);
}

btRigidBody* CBulletEngine::getActor(int id, int resolve) const {
  if (id < 0 || size_t(id) >= m_ListActors.size()) return nullptr;
  // With resolve set, an actor whose shape sits in a group yields the group's body, because a
  // member's own body is out of the world. An ungrouped actor falls through to its own.
  if (resolve) {
    int group = getGroupId(id);
    if (group >= 0) return m_ListGroups[group];
  }
  return m_ListActors[id];
}

// A recorded mass of 0 (a static actor) stays static when un-fixed: its inverse mass would be 1/0.
void CBulletEngine::setActorBodyFlag(int id, bool weightless, bool fixed) {
  btRigidBody* body = getActor(id, 1);
  if (!body) return;
  body->activate(true);
  const float* mass = static_cast<const float*>(body->getUserPointer());
  if (fixed) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    // The inertia is handed back unchanged while the mass becomes 0, so that un-fixing can read it
    // from the body again.
    body->setMassProps(0, body->getLocalInertia());
  } else if (mass && *mass != 0) {
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    body->setMassProps(*mass, body->getLocalInertia());
  }
  // Must follow the mass change: Bullet turns the acceleration into a force with the body's mass
  // at the time of this call.
  body->setGravity(weightless ? btVector3(0, 0, 0) : Bt(m_Gravity));
  // Without linear damping a weightless body keeps its speed. Angular damping stays on in both
  // cases.
  body->setDamping(weightless ? 0 : m_linearDamping, m_angularDamping);
  body->activate(true);
}

// Bullet does not wake a sleeping body for an applied force, so it is activated first. Forces are
// cleared after a simulation step, so a lasting push needs a call every frame.
void CBulletEngine::addForce(int id, vector_type force) {
  if (btRigidBody* body = getActor(id, 1)) {
    body->activate(true);
    body->applyCentralForce(Bt(force));
  }
}

void CBulletEngine::addTorque(int id, vector_type torque) {
  if (btRigidBody* body = getActor(id, 1)) {
    body->activate(true);
    body->applyTorque(Bt(torque));
  }
}

void CBulletEngine::setLinearVelocity(int id, vector_type v) {
  if (btRigidBody* body = getActor(id, 1)) {
    body->activate(true);
    body->setLinearVelocity(Bt(v));
  }
}

void CBulletEngine::setAngularVelocity(int id, vector_type w) {
  if (btRigidBody* body = getActor(id, 1)) {
    body->activate(true);
    body->setAngularVelocity(Bt(w));
  }
}

void CBulletEngine::movePosition(int id, vector_type position) {
  btRigidBody* body = getActor(id, 0);
  // For a group member the helper places the whole group so that this member lands on the
  // position, and the actor's own body is left alone. That is why the body is fetched unresolved.
  if (!body || Moves_as_member(id, &position, nullptr)) return;
  body->getWorldTransform().setOrigin(Bt(position));
  body->activate(true);
}

void CBulletEngine::moveOrientation(int id, vector_type x_axis, vector_type y_axis, vector_type z_axis) {
  btRigidBody* body = getActor(id, 0);
  const vector_type axes[3] = {x_axis, y_axis, z_axis};
  if (!body || Moves_as_member(id, nullptr, axes)) return;
  // setValue takes rows while the axes are columns, so the first row collects the x components of
  // all three. An x_axis of (0, 1, 0) puts its 1 in the second row, first column.
  body->getWorldTransform().getBasis().setValue(x_axis.x, y_axis.x, z_axis.x, x_axis.y, y_axis.y, z_axis.y,
                                                x_axis.z, y_axis.z, z_axis.z);
  body->activate(true);
}

void CBulletEngine::setObjectEnabled(int id, int enabled) {
  btRigidBody* body = getActor(id, 1);
  if (!body) return;
  // A body has a broadphase handle just while it is in the world, so repeated enabling or
  // disabling does nothing. A disabled body gives up its place, hence the room test when it
  // returns.
  bool in_world = body->getBroadphaseHandle() != nullptr;
  if (enabled && !in_world && Room_for(1)) m_World->addRigidBody(body);
  if (!enabled && in_world) m_World->removeRigidBody(body);
}
