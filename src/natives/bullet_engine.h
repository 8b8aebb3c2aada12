// The rigid-body world of a run, over the Bullet library: actors, materials, groups and compound actors,
// hinge and six-degree-of-freedom constraints, and watched contact pairs, stepped once per picture frame.
//
// Ids are indices into the world's own lists (actors and groups from 0, materials and constraints from 1),
// checked on every use: a missing id gets a harmless answer, never a pointer. The world is built by the first
// Instance call of a run and released, with everything it made, when the run ends (Release), so every run
// starts as the first. Engine thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include <LinearMath/btScalar.h>
#include <LinearMath/btTransform.h>

#include "foundation/transform.h"
#include "foundation/vector.h"

// The vertex copies are arrays of 4-float vectors with a 16-byte stride.
static_assert(sizeof(btScalar) == 4, "single-precision Bullet");

class btAxisSweep3;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btMotionState;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btStridingMeshInterface;
class btTypedConstraint;
class btTriangleIndexVertexArray;
struct btBroadphasePair;
struct btDispatcherInfo;
struct trans_stack_type;

// Friction and restitution of a material.
struct MaterialObject {
  float friction;     // library friction
  float restitution;  // library restitution
};

// A watched pair of actors.
struct CollisionPair {
  int actorA;     // first actor id
  int actorB;     // second actor id
  bool touching;  // in contact during a sub-step of the last frame
  float depth;    // the last measured distance (negative when interpenetrating), -999 before any
};

class CBulletEngine {
 public:
  // The world, built when the run has none.
  static CBulletEngine* Instance();
  // Whether the run has a world (nothing builds one but Instance).
  static bool Exists();
  // Releases the world and everything it made: the end of a run.
  static void Release();

  // Steps the world by the time since the last step (nothing before the world or while paused).
  static void run();
  // Seconds since the previous call, at millisecond resolution; 0 on the first call of a run.
  static float updateTime();
  // The debug view, drawn through OpenGL under the current window (nothing without a world or debug mode).
  static void render(trans_stack_type* stack);

  // Reads microseconds of a monotonic clock.
  using clock_function = uint64_t (*)();
  // Replaces the clock updateTime reads (null: the platform's); returns the previous one.
  static clock_function Set_clock(clock_function clock);

  ~CBulletEngine();

  // Releases everything the world made.
  void Destroy();
  void pause();
  void resume();
  void setDebugMode(bool on);
  void setDefaultSettings(vector_type gravity, float restitution, float friction);
  int addMaterial(float restitution, float friction);

  // Actor creators; each returns the new actor id, or -1 when the world holds kWorldBodies bodies already
  // (and a convex mesh without points).
  int createActorPlane(vector_type normal, float constant, int material);
  int createActorSphere(float radius, float mass, int material, const trans_type& pose);
  int createActorBox(float half_x, float half_y, float half_z, float mass, int material, const trans_type& pose);
  int createActorCylinder(float radius, float half_height, float mass, int material, const trans_type& pose);
  int createActorCapsule(float height, float radius, float mass, int material, const trans_type& pose);
  int createActorConvexMesh(int count, const float* points, float mass, int material, const trans_type& pose);
  // Indices are 3 per triangle, 0-based and checked by the caller; the world keeps them. More than
  // kMeshTriangles triangles give -1.
  int createActorTriangulatedMesh(int vertex_count, const float* vertices, int triangle_count,
                                  std::vector<int> indices, float mass, int material, const trans_type& pose);

  // The actor's body (resolve: the group's body for a member); null for a missing id.
  btRigidBody* getActor(int id, int resolve) const;
  void setActorBodyFlag(int id, bool weightless, bool fixed);
  void addForce(int id, vector_type force);
  void addTorque(int id, vector_type torque);
  void setLinearVelocity(int id, vector_type v);
  void setAngularVelocity(int id, vector_type w);
  void movePosition(int id, vector_type position);
  void moveOrientation(int id, vector_type x_axis, vector_type y_axis, vector_type z_axis);
  // Enabling a body the world has no room for leaves it out.
  void setObjectEnabled(int id, int enabled);

  // Compound actors: parts, then the actor (-1 without parts).
  void addCompoundBox(float half_x, float half_y, float half_z, const trans_type& pose);
  void addCompoundSphere(float radius, const trans_type& pose);
  void addCompoundCylinder(float half_height, float radius, const trans_type& pose);
  void addCompoundCapsule(float height, float radius, const trans_type& pose);
  int createActorCompound(float mass, int material, const trans_type& pose);

  // Groups: join (group -1 for a new one), leave, and the queries. A join that would make a group's compound
  // part of itself or a second compound's part, or nest groups deeper than kGroupNesting levels, and a join or
  // leave that the world has no room for, change nothing (a join gives -1). An actor already among a group's
  // parts joins it no second time.
  int addShapeToGroup(int actor, int group, btTransform& group_pose);
  int removeShapeFromGroup(int actor, int group);
  int getGroupId(int actor) const;
  btRigidBody* getGroup(int group) const;
  btTransform getGroupChildTrans(int actor, int group) const;
  static bool isShapeInGroup(const btCollisionShape* shape, const btCompoundShape* compound, int& index);

  // Constraints (ids from 1; 0 when actor a is missing) and their removal.
  int addHingeConstraint(int a, int b, const trans_type& frame_a, const trans_type& frame_b, bool no_collision);
  int addGeneric6DofConstraint(int a, int b, const trans_type& frame_a, const trans_type& frame_b,
                               vector_type linear_lower, vector_type linear_upper, vector_type angular_lower,
                               vector_type angular_upper, bool no_collision);
  void removeHingeConstraint(int id);
  void removeGeneric6DofConstraint(int id);
  // The constraint of an id, or null.
  btTypedConstraint* getConstraint(int id) const;

  // Watched pairs.
  void addCollisionPair(int a, int b);
  void removeCollisionPair(int a, int b);
  bool isPairTouching(int a, int b, float& depth) const;
  static void resetCollisionPair();
  static void customNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info);

  // The watched pairs, for tests.
  static const std::vector<CollisionPair>& Collision_pairs() { return m_CollisionPair; }
  // The world, for tests and the debug view.
  static btDiscreteDynamicsWorld* World() { return m_World.get(); }
  // The bodies the broadphase has handles for.
  static constexpr int kWorldBodies = 32766;
  // The levels of groups within groups a group may reach (a group of actors is one level).
  static constexpr int kGroupNesting = 64;
  // The triangles a mesh's tree can number: the library keeps the part number in the index's upper bits.
  static constexpr int kMeshTriangles = 1 << 21;

 private:
  CBulletEngine() = default;
  bool Room_for(int bodies) const;
  void Build();
  btRigidBody* Make_body(btCollisionShape* shape, float mass, int material, const btTransform& pose);
  void Set_material(btRigidBody* body, int material) const;
  int Add_actor(btCollisionShape* shape, float mass, int material, const trans_type& pose);
  btCollisionShape* Keep_shape(btCollisionShape* shape);
  btMotionState* Keep_motion_state(const btTransform& pose);
  void Add_compound_part(btCollisionShape* part, const trans_type& pose);
  bool Moves_as_member(int id, vector_type* position, const vector_type* axes);
  int New_group(btRigidBody* body, const btTransform& actor_pose, btTransform& group_pose);
  void Join_group(btRigidBody* body, int group, const btTransform& actor_pose);
  void Dissolve_group(int group);
  void Enter_world(btRigidBody* body);
  const btCompoundShape* Holder_of(const btCollisionShape* shape) const;
  bool Held_compound(const btCollisionShape* shape) const;
  bool Nests_within_limit(const btCollisionShape* shape, int levels_above) const;
  int Levels_above(const btCompoundShape* compound) const;
  int Add_constraint(btTypedConstraint* constraint, bool no_collision);
  btRigidBody* Anchor_for(btRigidBody* body_a);
  static void Enable_constraints();
  static void Prepare_watch(btDynamicsWorld* world, btScalar step);
  static void Watch_contacts(btCollisionDispatcher& dispatcher, const btCollisionObject* object0,
                             const btCollisionObject* object1);
  static void Measure_depth(CollisionPair& pair, btCollisionObject* body0, btCollisionObject* body1);

  float m_defaultRestitution = 0.5f;  // restitution for a material id out of range
  float m_defaultFriction = 0.5f;     // friction for a material id out of range
  float m_linearDamping = 0.25f;      // linear damping of movable bodies
  float m_angularDamping = 1.0f;      // angular damping of movable bodies: a spin stops within a step
  std::unique_ptr<btDefaultCollisionConfiguration> m_collisionConfiguration;  // collision configuration
  std::unique_ptr<btCollisionDispatcher> m_dispatcher;                        // narrow phase
  std::unique_ptr<btAxisSweep3> m_broadphase;                                 // broadphase
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;              // constraint solver
  btCompoundShape* m_compoundShape = nullptr;  // compound actor under construction, or null
  bool m_newCompound = true;                   // the next part starts a new compound
  std::vector<MaterialObject> m_ListMaterials;                       // materials by id; 0 is the default
  std::vector<std::unique_ptr<btCollisionShape>> m_ListShapes;       // every shape the world made
  std::vector<btTypedConstraint*> m_ListConstraints;                 // constraints by id - 1
  std::vector<std::unique_ptr<btTypedConstraint>> m_constraints;     // owns the constraints
  std::vector<std::vector<btVector3>> m_ListVertexArrays;            // triangle-mesh vertex copies
  std::vector<std::vector<int>> m_indexArrays;                       // triangle-mesh indices
  std::vector<std::unique_ptr<btStridingMeshInterface>> m_meshes;    // triangle-mesh views of the two
  std::vector<std::unique_ptr<btRigidBody>> m_bodies;                // every body, anchors included
  std::vector<std::unique_ptr<btMotionState>> m_motionStates;        // every motion state, replaced ones too
  std::deque<float> m_masses;                                        // mass records, body user pointers

  static std::unique_ptr<btDiscreteDynamicsWorld> m_World;  // the world; null before Build and after Destroy
  static vector_type m_Gravity;                  // current gravity, (0, 0, -9.8) at the start of a run
  static bool m_isPaused;                        // stepping off; true without a world
  static bool m_debugMode;                       // the debug view is drawn
  static std::vector<btRigidBody*> m_ListActors;    // actor bodies by id (group bodies too)
  static std::vector<btRigidBody*> m_ListGroups;    // group bodies by group id
  static std::vector<CollisionPair> m_CollisionPair;  // watched pairs in the order added
  static std::unordered_set<uint64_t> m_watchedKeys;  // one per watched pair: lower actor id << 32, higher
  static bool m_firstTime;                       // updateTime not called yet in this run
  static uint64_t m_previousTime;                // microseconds of the previous updateTime
  static float m_fixedStep;                      // seconds of every step from ORV_PHYSICS_STEP, or 0
  static clock_function m_clock;                 // the clock updateTime reads
};

// Pose conversions: the applet's trans (axes as basis columns, origin as translation) and back.
btTransform convertTransToBtTansform(const trans_type& t);
trans_type Trans_of(const btTransform& t);
