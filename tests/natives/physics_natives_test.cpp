// The physx natives through their table rows: parameter slots, out-parameters, the answers for missing
// ids, the triangle-mesh conversion and its index check, and a run after a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/exit.h"
#include "interpreter/arrays.h"
#include "interpreter/interpret.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include <btBulletDynamicsCommon.h>

#include "natives/bullet_engine.h"
#include "natives/exec_native_physics.h"

namespace {

using runtimetest::Ending;

// The names count up by one from 268, so their order is the mapping to table rows: a name put in
// or taken out in the middle shifts every row after it.
enum physx_row : int32_t {
  kAddBox = 268, kAddPlane, kAddCylinder, kAddSphere, kAddCapsule, kGetObjectTrans, kSetBodyFlag, kAddForce,
  kAddTorque, kMovePosition, kMoveOrientation, kAddMaterial, kSetLinearVelocity, kSetAngularVelocity,
  kGetLinearVelocity, kGetAngularVelocity, kAddConvexMesh, kAddTriangulatedMesh, kSetDebugMode, kSetPause,
  kSetSettings, kCompoundBox, kCompoundSphere, kCompoundCylinder, kCompoundCapsule, kCompoundShape,
  kAddPair, kRemovePair, kIsPairTouching, kAdd6d, kRemove6d, kAddHinge, kRemoveHinge, kAddToGroup,
  kRemoveFromGroup, kGetGroupId, kSetEnabled, kGetGroupTrans,
};
// Pins the last name, 38 rows starting at 268. It catches an added or dropped name, but not two
// names that changed places.
static_assert(kGetGroupTrans == 305);

// A case calls a native as the interpreter would: Open makes the frame, Put fills its slots from 1
// in parameter order, Run executes the row, Close pops the frame, and a result is then popped from
// the operand stack. Out-parameters live in the frame, so they must be read between Run and Close.
class PhysicsNatives : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    // Set before the init call and removed again in TearDown, so the fixed step does not reach
    // other tests of the process. The last argument overwrites a value inherited from the
    // environment.
    setenv("ORV_PHYSICS_STEP", "0.016666668", 1);
    Init_exec_native_physics();
  }
  void TearDown() override {
    Init_exec_native_physics();
    unsetenv("ORV_PHYSICS_STEP");
    NativeTest::TearDown();
  }
  // The count must cover the highest slot the case fills, with a vector counted as three slots and
  // a trans as thirteen.
  void Open(long locals) {
    Open_native_frame(locals);
    next_ = 1;
  }
  // The argument's type picks the slot's type: 0 writes an integer, 0.0f a scalar, false a
  // boolean. The literals in the cases must therefore match the native's parameter types exactly.
  void Put(float s) { Set_local_scalar(next_++, s); }
  void Put(int i) { Set_local_integer(next_++, i); }
  void Put(bool b) { Set_local_boolean(next_++, b); }
  void Put(vector_type v) {
    Set_local_vector(next_, v);
    next_ += 3;
  }
  // Takes thirteen slots: the type slot, nine for the axes, and the origin last. The struct itself
  // is initialized origin first, so the two orders must not be mixed up.
  void Put_trans(const trans_type& t) {
    Set_local_integer(next_++, 0);
    Put(t.x_axis);
    Put(t.y_axis);
    Put(t.z_axis);
    Put(t.origin);
  }
  void Put_trans(vector_type origin) { Put_trans(trans_type{origin, x_vector, y_vector, z_vector}); }
  // Builds a one-dimensional array with rows of three. Element data starts at offset 4, so the
  // second vector starts at 4 + 3 * 1 = 7. The handle is also noted in owned_, which leaves
  // freeing it to Run.
  void Put_array(const std::vector<vector_type>& values) {
    int32_t h = New_row_array(1, int32_t(values.size()), 3);
    for (size_t i = 0; i < values.size(); i++) Set_handle_vector(h, long(4 + 3 * i), values[i]);
    owned_.push_back(h);
    Set_local_handle(next_++, h);
  }
  // Arrays are freed only once the native has returned, since it reads them through the handles in
  // its frame. The frame stays open for the caller.
  void Run(int32_t row) {
    Exec_native_method(row);
    for (int32_t& h : owned_) Free_handle(&h);
    owned_.clear();
  }
  // Runs a row and closes its frame after the test read the out-parameters.
  void Close() { Pop_stack_frame(); }
  // Closes the frame before the result is popped, so it does not suit a row whose out-parameters
  // the case wants to read.
  int Integer_of(int32_t row) {
    Run(row);
    Close();
    return Pop_integer_operand();
  }
  int Box(vector_type origin) {
    // Four scalars, one integer and a trans of thirteen slots make 18.
    Open(18);
    Put(0.5f);
    Put(0.5f);
    Put(0.5f);
    Put(1.0f);
    Put(0);
    Put_trans(origin);
    return Integer_of(kAddBox);
  }
  // The pose written by a row whose out trans has its type slot at type_slot.
  trans_type Pose_of(int32_t row, int actor, int type_slot, int group = 0) {
    // The out trans is the last parameter and fills type_slot to type_slot + 12. With type_slot 2
    // the axes start at 3, 6 and 9 and the origin at 12, for 14 locals in all.
    Open(type_slot + 12);
    Put(actor);
    // A type slot of 3 means that a group id comes between the actor and the trans, as for
    // kAddToGroup.
    if (type_slot == 3) Put(group);
    Run(row);
    // Origin comes first in the struct but last in the frame, hence the offset of 10 before 1, 4
    // and 7.
    trans_type t = {Get_local_vector(type_slot + 10), Get_local_vector(type_slot + 1),
                    Get_local_vector(type_slot + 4), Get_local_vector(type_slot + 7)};
    Close();
    // Kept aside because the pose is the return value; the next call of Pose_of overwrites it.
    last_result_ = Pop_integer_operand();
    return t;
  }
  vector_type Velocity(int32_t row, int actor) {
    Open(1);
    Put(actor);
    Run(row);
    Close();
    return Pop_vector_operand();
  }

  long next_ = 1;
  int last_result_ = 0;
  std::vector<int32_t> owned_;
};

void Expect_identity(const trans_type& t, const char* what) {
  EXPECT_EQ(t.x_axis, x_vector) << what;
  EXPECT_EQ(t.y_axis, y_vector) << what;
  EXPECT_EQ(t.z_axis, z_vector) << what;
  EXPECT_EQ(t.origin, zero_vector) << what;
}

TEST_F(PhysicsNatives, TheFirstNativeBuildsTheWorldAndMaterialsCountFromOne) {
  EXPECT_FALSE(CBulletEngine::Exists());
  Open(1);
  Put(7);
  Run(kGetGroupId);
  Close();
  EXPECT_EQ(Pop_integer_operand(), -1);
  EXPECT_TRUE(CBulletEngine::Exists()) << "a query builds it too";
  for (int expected : {1, 2}) {
    Open(2);
    Put(0.5f);
    Put(0.5f);
    EXPECT_EQ(Integer_of(kAddMaterial), expected);
  }
}

TEST_F(PhysicsNatives, PosesComeBackThroughTheOutTrans) {
  int box = Box({1, 2, 3});
  trans_type t = Pose_of(kGetObjectTrans, box, 2);
  EXPECT_EQ(last_result_, box);
  EXPECT_EQ(t.origin, (vector_type{1, 2, 3}));
  EXPECT_EQ(t.x_axis, x_vector);
  // Group -1 asks for a new group, and the first one gets id 0.
  t = Pose_of(kAddToGroup, box, 3, -1);
  EXPECT_EQ(last_result_, 0) << "a new group";
  EXPECT_EQ(t.origin, (vector_type{1, 2, 3}));
  t = Pose_of(kGetGroupTrans, 0, 2);
  EXPECT_EQ(t.origin, (vector_type{1, 2, 3}));
  t = Pose_of(kGetObjectTrans, box, 2);
  EXPECT_EQ(t.origin, (vector_type{1, 2, 3})) << "a member's pose inside its group";
}

// The axes come in and go out in the order x, y, z, then the origin, and are the body's basis columns.
TEST_F(PhysicsNatives, ATurnedPoseComesBackAsItWasGiven) {
  // A quarter turn about z. The matrix differs from its transpose, so swapped rows and columns
  // would show: column 0 would then be (0, -1, 0). Entries of 0 and 1 allow exact comparison.
  const trans_type turned = {{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  Open(18);
  Put(2.0f);
  Put(0.5f);
  Put(0.25f);
  Put(0.0f);
  Put(0);
  Put_trans(turned);
  int box = Integer_of(kAddBox);
  const btMatrix3x3& basis = CBulletEngine::Instance()->getActor(box, 0)->getWorldTransform().getBasis();
  EXPECT_TRUE(basis.getColumn(0) == btVector3(0, 1, 0));
  EXPECT_TRUE(basis.getColumn(1) == btVector3(-1, 0, 0));
  trans_type t = Pose_of(kGetObjectTrans, box, 2);
  EXPECT_EQ(t.x_axis, turned.x_axis);
  EXPECT_EQ(t.y_axis, turned.y_axis);
  EXPECT_EQ(t.z_axis, turned.z_axis);
  EXPECT_EQ(t.origin, turned.origin);
}

TEST_F(PhysicsNatives, MissingIdsGetTheDocumentedAnswers) {
  int box = Box({0, 0, 0});
  // One id below the range, the first one past the end, and one far past it.
  for (int id : {-1, box + 1, 1'000'000}) {
    Expect_identity(Pose_of(kGetObjectTrans, id, 2), "object");
    EXPECT_EQ(last_result_, id);
    Expect_identity(Pose_of(kGetGroupTrans, id, 2), "group");
    // The two pose queries hand back the id they were given even when nothing has it, while
    // joining a group answers -1.
    EXPECT_EQ(last_result_, id);
    Expect_identity(Pose_of(kAddToGroup, id, 3, -1), "add to group");
    EXPECT_EQ(last_result_, -1);
    EXPECT_EQ(Velocity(kGetLinearVelocity, id), zero_vector);
    EXPECT_EQ(Velocity(kGetAngularVelocity, id), zero_vector);
    Open(1);
    Put(id);
    EXPECT_EQ(Integer_of(kGetGroupId), -1);
    Open(2);
    Put(id);
    Put(0);
    EXPECT_EQ(Integer_of(kRemoveFromGroup), -1);
    for (int32_t row : {kAddForce, kAddTorque, kMovePosition, kSetLinearVelocity, kSetAngularVelocity}) {
      Open(4);
      Put(id);
      Put(vector_type{1, 1, 1});
      Run(row);
      Close();
    }
    Open(10);
    Put(id);
    Put(x_vector);
    Put(y_vector);
    Put(z_vector);
    Run(kMoveOrientation);
    Close();
    Open(3);
    Put(id);
    Put(true);
    Put(true);
    Run(kSetBodyFlag);
    Close();
    Open(2);
    Put(id);
    Put(false);
    Run(kSetEnabled);
    Close();
    for (int32_t row : {kAddPair, kRemovePair}) {
      Open(2);
      Put(id);
      Put(box);
      Run(row);
      Close();
    }
    Open(3);
    Put(id);
    Put(box);
    // A value the answer cannot be confused with: reading -999 afterwards proves that the native
    // wrote the slot.
    Put(5.0f);
    Run(kIsPairTouching);
    EXPECT_EQ(Get_local_scalar(3), -999);
    Close();
    EXPECT_FALSE(Pop_boolean_operand());
    // Two ids, two trans of thirteen slots and a boolean make 29.
    Open(29);
    Put(id);
    Put(box);
    Put_trans(zero_vector);
    Put_trans(zero_vector);
    Put(false);
    EXPECT_EQ(Integer_of(kAddHinge), 0);
    for (int32_t row : {kRemoveHinge, kRemove6d}) {
      Open(1);
      Put(id);
      Run(row);
      Close();
    }
  }
  EXPECT_EQ(Pose_of(kGetObjectTrans, box, 2).origin, zero_vector) << "the box was not touched";
}

TEST_F(PhysicsNatives, ATriangleMeshTakesRunningSumsAndChecksItsIndices) {
  // Vertices (0,0,0), (1,0,0), (1,1,0) as running sums; one triangle 1, 2, 3 as numbers from 1.
  Open(17);
  Put_array({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Put_array({{1, 2, 3}});
  Put(0.0f);
  Put(0);
  Put_trans(zero_vector);
  EXPECT_EQ(Integer_of(kAddTriangulatedMesh), 0);
  const char* const kOutside = "A triangle of a physics mesh names a vertex the mesh does not have.";
  // With three vertices the valid numbers are 1 to 3, so 4 and 0 fall just outside on either side.
  // 3e9f is more than a 32-bit integer holds, which tests that the check copes with numbers no
  // index type can take.
  const struct {
    std::vector<vector_type> triangles;
    const char* message;
  } kBad[] = {
      {{{1, 2, 4}}, kOutside},
      {{{0, 1, 2}}, kOutside},
      {{{1, 2, 3e9f}}, kOutside},
      {{}, "A physics mesh has no triangles."},
  };
  for (const auto& bad : kBad) {
    // The run is expected to end inside Run, so the lambda neither closes the frame nor pops a
    // result.
    runtimetest::Outcome outcome = runtimetest::Outcome_of([&] {
      Open(17);
      Put_array({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
      Put_array(bad.triangles);
      Put(0.0f);
      Put(0);
      Put_trans(zero_vector);
      Run(kAddTriangulatedMesh);
    });
    EXPECT_EQ(outcome.ending, Ending::applet_error) << bad.message;
    EXPECT_EQ(outcome.message, bad.message);
  }
}

// Mesh arrays that are not arrays of vectors, or freed, stop the run; no array is a mesh without points.
TEST_F(PhysicsNatives, MeshArraysOfTheWrongKind) {
  struct array_case_type {
    const char* name;
    // Called anew for each native, so that one run's handle is not used by the next.
    int32_t (*make)();
    Ending convex, triangles;  // how each mesh native ends
  };
  const array_case_type arrays[] = {
      {"scalars", [] { return New_row_array(1, 3, 1); }, Ending::applet_error, Ending::applet_error},
      {"freed",
       [] {
         int32_t h = New_row_array(1, 3, 3);
         // The copy keeps the old handle number, whatever Free_handle leaves in h.
         int32_t copy = h;
         Free_handle(&h);
         return copy;
       },
       Ending::internal_error, Ending::internal_error},
      {"none", [] { return int32_t(0); }, Ending::returned, Ending::applet_error},
  };
  for (const array_case_type& a : arrays) {
    for (int32_t row : {kAddConvexMesh, kAddTriangulatedMesh}) {
      SCOPED_TRACE(std::string(a.name) + (row == kAddConvexMesh ? " convex" : " triangles"));
      int32_t bad = a.make();
      runtimetest::Outcome outcome = runtimetest::Outcome_of([&] {
        Open(row == kAddConvexMesh ? 16 : 17);
        // Set directly rather than through Put_array, which keeps the handle out of owned_;
        // otherwise Run would free a handle that is already freed or zero.
        Set_local_handle(next_++, bad);
        if (row == kAddTriangulatedMesh) Put_array({{1, 2, 3}});
        Put(1.0f);
        Put(0);
        Put_trans(zero_vector);
        Run(row);
        Close();
        // Reached only when the native returns, which the table expects just for a convex mesh
        // with no array.
        EXPECT_EQ(Pop_integer_operand(), -1);
      });
      EXPECT_EQ(outcome.ending, row == kAddConvexMesh ? a.convex : a.triangles) << outcome.output;
      // Of the three cases only this one still holds a live array. The std::string makes the
      // comparison one of text, not of pointers.
      if (std::string(a.name) == "scalars") Free_handle(&bad);
    }
  }
}

TEST_F(PhysicsNatives, CompoundsSettingsAndTheSecondRun) {
  Open(14);
  Put(1.0f);
  Put_trans(zero_vector);
  Run(kCompoundSphere);
  Close();
  Open(15);
  Put(1.0f);
  Put(0);
  Put_trans(vector_type{0, 0, 10});
  EXPECT_EQ(Integer_of(kCompoundShape), 0);
  // The first kCompoundShape used up the sphere part, so the same call with nothing added since
  // has no parts to build from.
  Open(15);
  Put(1.0f);
  Put(0);
  Put_trans(zero_vector);
  EXPECT_EQ(Integer_of(kCompoundShape), -1) << "no parts";
  Open(5);
  Put(vector_type{0, 0, -1});
  Put(0.25f);
  Put(0.75f);
  Run(kSetSettings);
  Close();
  EXPECT_FLOAT_EQ(CBulletEngine::World()->getGravity().z(), -1);
  // Drops the world, and with it the actors and the changed settings: the next box gets id 0 again
  // and gravity is back at -9.8.
  Init_exec_methods();  // as the next run starts
  EXPECT_FALSE(CBulletEngine::Exists());
  EXPECT_EQ(Box({0, 0, 0}), 0) << "actor ids start again";
  EXPECT_FLOAT_EQ(CBulletEngine::World()->getGravity().z(), -9.8f);
}

TEST_F(PhysicsNatives, PauseStopsSteppingAndVelocitiesReadTheOwnBody) {
  int box = Box({0, 0, 10});
  Open(1);
  Put(true);
  Run(kSetPause);
  Close();
  CBulletEngine::run();
  // Exact equality holds because no step may run during a pause; a single one would already move
  // the falling box.
  EXPECT_EQ(Pose_of(kGetObjectTrans, box, 2).origin.z, 10);
  Open(1);
  Put(false);
  Run(kSetPause);
  Close();
  CBulletEngine::run();
  EXPECT_LT(Velocity(kGetLinearVelocity, box).z, 0);
}

}  // namespace
