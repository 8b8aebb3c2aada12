// The registry of engine objects: ids instead of pointers, checked by class, never reused.
#include "interpreter/engine_objects.h"

#include "runtime_test_support.h"

namespace {

using runtimetest::Expect_applet_error;
using runtimetest::RuntimeTest;

// An engine object that counts its destruction.
struct Probe {
  // Points to a counter in the test fixture, which must outlive the probe.
  int* destroyed;  // incremented when the registry destroys it
};

// The registry knows its objects only as untyped pointers, so the class supplies the function that
// casts and deletes them. The count goes up first because the pointer to it lies inside the probe.
void Destroy_probe(void* object) {
  Probe* probe = static_cast<Probe*>(object);
  ++*probe->destroyed;
  delete probe;
}

// The two classes differ only in name. The name appears in the error messages, and both share one
// destroyer, so a single counter covers objects of either class.
const engine_object_class_type kSocketClass = {"socket", Destroy_probe};
const engine_object_class_type kSoundClass = {"sound", Destroy_probe};

class EngineObjectsTest : public RuntimeTest {
 protected:
  // The caller owns the probe until it is registered; from then on the registry destroys it unless
  // it is released.
  Probe* New_probe() { return new Probe{&destroyed_}; }
  int destroyed_ = 0;
};

TEST_F(EngineObjectsTest, RegisteredObjectsAreFoundByIdAndClass) {
  Probe* socket = New_probe();
  Probe* sound = New_probe();
  int32_t socket_id = Register_engine_object(socket, &kSocketClass);
  int32_t sound_id = Register_engine_object(sound, &kSoundClass);
  EXPECT_EQ(socket_id, 1);
  EXPECT_EQ(sound_id, 2);
  EXPECT_EQ(Get_engine_object(socket_id, &kSocketClass), socket);
  EXPECT_EQ(Get_engine_object(sound_id, &kSoundClass), sound);
  EXPECT_EQ(Engine_object_count(), 2);
  // Releasing takes the object out of the registry and hands it back without destroying it, so the
  // test deletes it itself.
  EXPECT_EQ(Release_engine_object(socket_id, &kSocketClass), socket);
  delete socket;
  EXPECT_EQ(Engine_object_count(), 1);
  EXPECT_EQ(Register_engine_object(New_probe(), &kSocketClass), 3);  // ids are not reused
}

// Id 0 is reported as the value none, an id without a live object as one that does not exist, and
// a live object of another class by both class names.
TEST_F(EngineObjectsTest, NilReleasedForgedAndWrongClassIdsStopTheRun) {
  int32_t sound_id = Register_engine_object(New_probe(), &kSoundClass);
  int32_t released = Register_engine_object(New_probe(), &kSoundClass);
  delete static_cast<Probe*>(Release_engine_object(released, &kSoundClass));
  Expect_applet_error([] { Get_engine_object(0, &kSocketClass); }, "Tried to use a socket with value \"none\".");
  Expect_applet_error([&] { Get_engine_object(released, &kSoundClass); },
                      "Tried to use a sound that does not exist.");
  Expect_applet_error([] { Get_engine_object(-77, &kSoundClass); }, "Tried to use a sound that does not exist.");
  Expect_applet_error([&] { Get_engine_object(sound_id, &kSocketClass); }, "Tried to use a sound as a socket.");
  // A release under the wrong class must leave the object registered, which is why the count is
  // still 1 at the end.
  Expect_applet_error([&] { Release_engine_object(sound_id, &kSocketClass); },
                      "Tried to use a sound as a socket.");
  EXPECT_EQ(Engine_object_count(), 1);
}

// Init_engine_objects runs each remaining object's own destroyer, hence two counts. Ids then start
// from 1 again, unlike after a single release.
TEST_F(EngineObjectsTest, EmptyingTheRegistryDestroysWhatIsLeftAndRestartsTheIds) {
  Register_engine_object(New_probe(), &kSocketClass);
  Register_engine_object(New_probe(), &kSoundClass);
  Init_engine_objects();
  EXPECT_EQ(destroyed_, 2);
  EXPECT_EQ(Engine_object_count(), 0);
  EXPECT_EQ(Register_engine_object(New_probe(), &kSoundClass), 1);
}

}  // namespace
