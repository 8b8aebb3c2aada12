// The physx natives: each reads its parameters, calls one operation of the physics world and writes its
// out-parameters and result. A trans parameter takes 13 slots: a type slot, then the x, y and z axes and
// the origin.
#include "natives/exec_native_physics.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "natives/bullet_engine.h"
#include "natives/convex_polyhedron.h"

namespace {

// Each native below that works on the simulation reaches it through this accessor, so they all act
// on the one engine that Instance() hands out and keep no state of their own. A native reads its
// parameters from local slots through a counter that starts at 1, calls one engine operation, then
// pushes a result if it has one. Out-parameters are written straight to fixed slot numbers that
// follow from the parameters before them. Init_exec_native_physics is the exception and calls the
// class directly.
CBulletEngine* World() { return CBulletEngine::Instance(); }

// Writes a pose's four vectors at the slots after an out trans parameter's type slot.
void Set_trans_param(long type_slot, const btTransform& pose) {
  trans_type t = Trans_of(pose);
  // The type slot itself is left as it was. With type_slot 2, the x axis fills slots 3 to 5, y 6
  // to 8, z 9 to 11 and the origin 12 to 14.
  Set_local_vector(type_slot + 1, t.x_axis);
  Set_local_vector(type_slot + 4, t.y_axis);
  Set_local_vector(type_slot + 7, t.z_axis);
  Set_local_vector(type_slot + 10, t.origin);
}

// The running sums of an array's vectors, as 3 floats each.
std::vector<double> Running_sums(int32_t array) {
  std::vector<vector_type> elements;
  LoadMeshVertArray(array, &elements);
  std::vector<double> sums;
  double x = 0, y = 0, z = 0;
  // Each element is an offset from the one before it, with the first counted from zero. The
  // vectors (1, 2, 3) and (1, 0, -1) give 1, 2, 3, 2, 2, 2. The sums are kept in double so that
  // rounding errors do not build up over a long array.
  for (const vector_type& v : elements) {
    x += v.x;
    y += v.y;
    z += v.z;
    sums.insert(sums.end(), {x, y, z});
  }
  return sums;
}

// 0-based vertex indices from running sums of 1-based numbers; one outside the vertices, or no triangle
// (the library cannot build an empty mesh), stops the run.
std::vector<int> Triangle_indices(const std::vector<double>& sums, int vertex_count) {
  if (sums.empty()) Runtime_error("A physics mesh has no triangles.");
  std::vector<int> indices;
  for (double sum : sums) {
    // Truncation drops any fraction left in the sum: 4.0 becomes index 3, and 4.25 does too.
    double index = std::trunc(sum - 1);
    // The test is negated so that a NaN, which fails every comparison, is refused as well. It runs
    // on the double because converting an out-of-range double to int is undefined. With 4 vertices
    // the indices 0 to 3 pass.
    if (!(index >= 0 && index < vertex_count))
      Runtime_error("A triangle of a physics mesh names a vertex the mesh does not have.");
    indices.push_back(int(index));
  }
  return indices;
}

// The actor an out trans is asked for, and its world pose (identity when missing).
btTransform Actor_pose(int actor) {
  CBulletEngine* world = World();
  btRigidBody* body = world->getActor(actor, 0);
  // An unknown actor yields a valid pose rather than an error, so the out-parameter can be filled
  // in every case.
  if (!body) return btTransform::getIdentity();
  int group = world->getGroupId(actor);
  // A group number of 0 or more means the actor is part of a group, and its pose is then asked of
  // the group. A negative number means it stands alone and its own body holds the pose.
  return group >= 0 ? world->getGroupChildTrans(actor, group) : body->getWorldTransform();
}

// The velocity of an actor's own body; the zero vector for a missing actor.
vector_type Velocity_of(bool angular) {
  // The actor number is read here from slot 1, so the two natives that call this only choose the
  // kind of velocity and push the answer.
  long counter = 1;
  int actor = Get_integer_param(&counter);
  btRigidBody* body = World()->getActor(actor, 0);
  if (!body) return zero_vector;
  btVector3 v = angular ? body->getAngularVelocity() : body->getLinearVelocity();
  return {v.x(), v.y(), v.z()};
}

// The actor and vector parameters of the force, torque, velocity and position natives.
template <typename Operation>
void With_actor_vector(Operation operation) {
  // The operation is a pointer to an engine member function taking an actor and a vector. The
  // actor comes from slot 1 and the vector from slots 2 to 4, so a native that uses this must
  // declare its parameters in that order.
  long counter = 1;
  int actor = Get_integer_param(&counter);
  vector_type v = Get_vector_param(&counter);
  (World()->*operation)(actor, v);
}

// The two actor parameters of the watched-pair natives.
template <typename Operation>
void With_actor_pair(Operation operation) {
  long counter = 1;
  int a = Get_integer_param(&counter);
  int b = Get_integer_param(&counter);
  (World()->*operation)(a, b);
}

}  // namespace

// Parameters must be read in their declared order, since each read moves the counter on. That is
// why they go into locals first: declarators in one declaration are evaluated left to right, while
// the order of function arguments is unspecified.
void Exec_physx_add_box() {
  long counter = 1;
  float hx = Get_scalar_param(&counter), hy = Get_scalar_param(&counter), hz = Get_scalar_param(&counter);
  float mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  Push_integer_operand(World()->createActorBox(hx, hy, hz, mass, material, pose));
}

// Unlike the other shapes, a plane takes neither a mass nor a pose; its normal and constant place
// it.
void Exec_physx_add_plane() {
  long counter = 1;
  vector_type normal = Get_vector_param(&counter);
  float constant = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  Push_integer_operand(World()->createActorPlane(normal, constant, material));
}

// The radius comes before the half height here, while the compound cylinder takes them the other
// way round. Both are scalars, so a swap would compile unnoticed.
void Exec_physx_add_cylinder() {
  long counter = 1;
  float radius = Get_scalar_param(&counter), half_height = Get_scalar_param(&counter);
  float mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  Push_integer_operand(World()->createActorCylinder(radius, half_height, mass, material, pose));
}

void Exec_physx_add_sphere() {
  long counter = 1;
  float radius = Get_scalar_param(&counter), mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  Push_integer_operand(World()->createActorSphere(radius, mass, material, pose));
}

void Exec_physx_add_capsule() {
  long counter = 1;
  float height = Get_scalar_param(&counter), radius = Get_scalar_param(&counter);
  float mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  Push_integer_operand(World()->createActorCapsule(height, radius, mass, material, pose));
}

void Exec_physx_get_object_trans() {
  long counter = 1;
  int actor = Get_integer_param(&counter);
  // The out trans starts at slot 2, right after the actor number.
  Set_trans_param(2, Actor_pose(actor));
  // The actor number is handed back even when no such actor exists, so the result does not tell a
  // missing actor from one at the identity pose.
  Push_integer_operand(actor);
}

void Exec_physx_set_actor_body_flag() {
  long counter = 1;
  int actor = Get_integer_param(&counter);
  bool weightless = Get_boolean_param(&counter);
  bool fixed = Get_boolean_param(&counter);
  World()->setActorBodyFlag(actor, weightless, fixed);
}

void Exec_physx_actor_add_force() { With_actor_vector(&CBulletEngine::addForce); }
void Exec_physx_actor_add_torque() { With_actor_vector(&CBulletEngine::addTorque); }
void Exec_physx_actor_move_position() { With_actor_vector(&CBulletEngine::movePosition); }

void Exec_physx_actor_move_orientation() {
  long counter = 1;
  int actor = Get_integer_param(&counter);
  // The three axes come as plain vectors, not as a trans, so there is no type slot to skip and
  // they fill slots 2 to 10.
  vector_type x = Get_vector_param(&counter), y = Get_vector_param(&counter), z = Get_vector_param(&counter);
  World()->moveOrientation(actor, x, y, z);
}

void Exec_physx_add_material() {
  long counter = 1;
  float restitution = Get_scalar_param(&counter), friction = Get_scalar_param(&counter);
  Push_integer_operand(World()->addMaterial(restitution, friction));
}

void Exec_physx_actor_set_linear_velocity() { With_actor_vector(&CBulletEngine::setLinearVelocity); }
void Exec_physx_actor_set_angular_velocity() { With_actor_vector(&CBulletEngine::setAngularVelocity); }
void Exec_physx_actor_get_linear_velocity() { Push_vector_operand(Velocity_of(false)); }
void Exec_physx_actor_get_angular_velocity() { Push_vector_operand(Velocity_of(true)); }

void Exec_physx_add_convex_mesh() {
  long counter = 1;
  std::vector<vector_type> points;
  // The points are taken as absolute positions, not as the running offsets that the triangulated
  // mesh uses.
  LoadMeshVertArray(Get_handle_param(&counter), &points);
  float mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  std::vector<float> buffer;
  for (const vector_type& p : points) buffer.insert(buffer.end(), {p.x, p.y, p.z});
  // The count is in points, not floats: 4 points go with a buffer of 12 floats.
  Push_integer_operand(World()->createActorConvexMesh(int(points.size()), buffer.data(), mass, material, pose));
}

void Exec_physx_add_triangulated_mesh() {
  long counter = 1;
  // Both arrays hold offsets. Index vectors (1, 2, 3) and (1, 1, 1) sum to 1, 2, 3, 2, 3, 4 and so
  // give the triangles 0, 1, 2 and 1, 2, 3.
  std::vector<double> vertex_sums = Running_sums(Get_handle_param(&counter));
  std::vector<double> index_sums = Running_sums(Get_handle_param(&counter));
  float mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  // The vertex count is needed before the indices are converted, because they are checked against
  // it.
  int vertex_count = int(vertex_sums.size() / 3);
  std::vector<int> indices = Triangle_indices(index_sums, vertex_count);
  std::vector<float> vertices(vertex_sums.begin(), vertex_sums.end());
  // Taken before the call, because the indices are moved away in its argument list and the order
  // in which arguments are evaluated is not fixed. Each index vector is one triangle, so the
  // division leaves no remainder.
  int triangle_count = int(indices.size() / 3);
  Push_integer_operand(World()->createActorTriangulatedMesh(vertex_count, vertices.data(), triangle_count,
                                                            std::move(indices), mass, material, pose));
}

void Exec_physx_set_debug_mode() {
  long counter = 1;
  World()->setDebugMode(Get_boolean_param(&counter));
}

void Exec_physx_set_pause() {
  long counter = 1;
  if (Get_boolean_param(&counter))
    World()->pause();
  else
    World()->resume();
}

void Exec_physx_set_settings() {
  long counter = 1;
  vector_type gravity = Get_vector_param(&counter);
  float restitution = Get_scalar_param(&counter), friction = Get_scalar_param(&counter);
  World()->setDefaultSettings(gravity, restitution, friction);
}

// The part has no mass or material of its own and no result is pushed.
// Exec_physx_add_compound_shape supplies those two for the whole, and passes the engine no list of
// parts.
void Exec_physx_add_compound_box() {
  long counter = 1;
  float hx = Get_scalar_param(&counter), hy = Get_scalar_param(&counter), hz = Get_scalar_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  World()->addCompoundBox(hx, hy, hz, pose);
}

void Exec_physx_add_compound_sphere() {
  long counter = 1;
  float radius = Get_scalar_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  World()->addCompoundSphere(radius, pose);
}

void Exec_physx_add_compound_cylinder() {
  long counter = 1;
  // Half height first, then radius.
  float half_height = Get_scalar_param(&counter), radius = Get_scalar_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  World()->addCompoundCylinder(half_height, radius, pose);
}

void Exec_physx_add_compound_capsule() {
  long counter = 1;
  float height = Get_scalar_param(&counter), radius = Get_scalar_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  World()->addCompoundCapsule(height, radius, pose);
}

void Exec_physx_add_compound_shape() {
  long counter = 1;
  float mass = Get_scalar_param(&counter);
  int material = Get_integer_param(&counter);
  trans_type pose = Get_trans_param(&counter);
  Push_integer_operand(World()->createActorCompound(mass, material, pose));
}

void Exec_physx_add_collision_pair() { With_actor_pair(&CBulletEngine::addCollisionPair); }
void Exec_physx_remove_collision_pair() { With_actor_pair(&CBulletEngine::removeCollisionPair); }

void Exec_physx_is_collision_pair_touching() {
  long counter = 1;
  int a = Get_integer_param(&counter), b = Get_integer_param(&counter);
  // This value reaches the script whenever the engine leaves the depth untouched.
  float depth = -999;
  bool touching = World()->isPairTouching(a, b, depth);
  // Slot 3 follows the two actor numbers, and it is written whether or not the pair touches.
  Set_local_scalar(3, depth);
  Push_boolean_operand(touching);
}

// The slots run: actors 1 and 2, frame a 3 to 15, frame b 16 to 28, the four limit vectors 29 to
// 40 and the flag 41. A parameter added in the middle shifts all that follow it.
void Exec_physx_add_generic_6d_constraint() {
  long counter = 1;
  int a = Get_integer_param(&counter), b = Get_integer_param(&counter);
  trans_type frame_a = Get_trans_param(&counter), frame_b = Get_trans_param(&counter);
  vector_type linear_lower = Get_vector_param(&counter), linear_upper = Get_vector_param(&counter);
  vector_type angular_lower = Get_vector_param(&counter), angular_upper = Get_vector_param(&counter);
  bool no_collision = Get_boolean_param(&counter);
  Push_integer_operand(World()->addGeneric6DofConstraint(a, b, frame_a, frame_b, linear_lower, linear_upper,
                                                         angular_lower, angular_upper, no_collision));
}

void Exec_physx_remove_generic_6d_constraint() {
  long counter = 1;
  World()->removeGeneric6DofConstraint(Get_integer_param(&counter));
}

// The layout matches the 6d constraint up to the two frames, but no limits follow, so the flag
// sits in slot 29.
void Exec_physx_add_hinge_constraint() {
  long counter = 1;
  int a = Get_integer_param(&counter), b = Get_integer_param(&counter);
  trans_type frame_a = Get_trans_param(&counter), frame_b = Get_trans_param(&counter);
  bool no_collision = Get_boolean_param(&counter);
  Push_integer_operand(World()->addHingeConstraint(a, b, frame_a, frame_b, no_collision));
}

void Exec_physx_remove_hinge_constraint() {
  long counter = 1;
  World()->removeHingeConstraint(Get_integer_param(&counter));
}

void Exec_physx_add_shape_to_group() {
  long counter = 1;
  int actor = Get_integer_param(&counter), group = Get_integer_param(&counter);
  // Starting from the identity keeps the out trans well defined even if the engine does not set
  // the pose.
  btTransform pose = btTransform::getIdentity();
  int result = World()->addShapeToGroup(actor, group, pose);
  // The pose is written to the out trans at slot 3 only after the engine call, which may have
  // changed it.
  Set_trans_param(3, pose);
  Push_integer_operand(result);
}

void Exec_physx_remove_shape_from_group() {
  long counter = 1;
  int actor = Get_integer_param(&counter), group = Get_integer_param(&counter);
  Push_integer_operand(World()->removeShapeFromGroup(actor, group));
}

void Exec_physx_get_group_id() {
  long counter = 1;
  Push_integer_operand(World()->getGroupId(Get_integer_param(&counter)));
}

void Exec_physx_set_object_enabled() {
  long counter = 1;
  int actor = Get_integer_param(&counter);
  bool enabled = Get_boolean_param(&counter);
  World()->setObjectEnabled(actor, enabled);
}

void Exec_physx_get_group_trans() {
  long counter = 1;
  int group = Get_integer_param(&counter);
  btRigidBody* body = World()->getGroup(group);
  // This is the pose of the group's own body, not of a member, and an unknown group gives the
  // identity. As with the actor version, the number passed in is pushed back either way.
  Set_trans_param(2, body ? body->getWorldTransform() : btTransform::getIdentity());
  Push_integer_operand(group);
}

// Setting up builds no world; it only releases the engine. It does not go through World(), so
// Instance() is not called just to release what it returns.
void Init_exec_native_physics() { CBulletEngine::Release(); }
