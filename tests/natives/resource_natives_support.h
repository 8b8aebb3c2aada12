// Helpers for the tests of the resource and network natives: a runtime with the host's window, the image
// library and a folder of resources on the search path, and native calls from a list of parameters.
#pragma once

#include <string>
#include <vector>

#include "foundation/file_mapper.h"
#include "host/host_window.h"
#include "host/imagelib_client.h"
#include "host/resource_finder.h"
#include "host/resource_loader.h"
#include "interpreter/arrays.h"
#include "interpreter/new_arrays.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"

namespace resourcetest {

// One parameter of a native call.
struct Arg {
  enum Kind { memref, handle, integer, scalar, boolean } kind;  // the local's kind
  double value;                                                 // its value
};
inline Arg Object(int32_t memref) { return {Arg::memref, double(memref)}; }
inline Arg Handle(int32_t handle) { return {Arg::handle, double(handle)}; }
inline Arg Integer(int32_t value) { return {Arg::integer, double(value)}; }
inline Arg Scalar(float value) { return {Arg::scalar, value}; }
inline Arg Boolean(bool value) { return {Arg::boolean, value ? 1.0 : 0.0}; }

inline void* No_load(const char*, int32_t, int32_t) { return nullptr; }

class ResourceNativesTest : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    mainWindow = &window_;  // waits check the host's stop
    imagelib_client_init(No_load, nullptr, nullptr);
    g_AppletInlineResources.Reset();
    CResourceFinder::Instance()->AddSearchPath(folder_.path());
  }
  void TearDown() override {
    Init_engine_objects();
    ResourceLoader::Destroyer(nullptr);
    g_AppletInlineResources.Reset();
    FileMapper::Destroy();  // the names found in this test's folder
    CResourceFinder::Destroy();
    imagelib_client_shutdown(nullptr);
    mainWindow = nullptr;
    NativeTest::TearDown();
  }

  // An applet object of a native class: its type field, the engine object's id and a status field.
  static int32_t New_object() {
    int32_t object = New_memref(3);
    Set_memref_integer(object, 2, 0);
    Set_memref_integer(object, 3, 0);
    return object;
  }

  // A char array of the text (nil for the empty text).
  static int32_t Text(const std::string& text) {
    if (text.empty()) return 0;
    Eval_new_char_row_array(1, int32_t(text.size()));
    int32_t array = Pop_handle_operand();
    Set_string(array, text.c_str());
    return array;
  }

  // An array of char arrays (nil when empty).
  static int32_t Text_list(const std::vector<std::string>& texts) {
    if (texts.empty()) return 0;
    int32_t list = New_row_array(1, int32_t(texts.size()), 1);
    for (size_t i = 0; i < texts.size(); i++) Set_handle_handle(list, long(4 + i), Text(texts[i]));
    return list;
  }

  // Calls a row with the parameters; extra locals follow them (out parameters), read by after.
  template <class After = void (*)()>
  static void Call(int32_t row, const std::vector<Arg>& args, long extra_locals = 0, After after = [] {}) {
    Open_native_frame(long(args.size()) + extra_locals);
    for (size_t i = 0; i < args.size(); i++) Set_local(long(i) + 1, args[i]);
    Exec_native_method(row);
    after();
    Pop_stack_frame();
  }
  static int32_t Integer_of(int32_t row, const std::vector<Arg>& args) {
    Call(row, args);
    return Pop_integer_operand();
  }

  static void Set_local(long local, const Arg& arg) {
    switch (arg.kind) {
      case Arg::memref: Set_local_memref(local, int32_t(arg.value)); return;
      case Arg::handle: Set_local_handle(local, int32_t(arg.value)); return;
      case Arg::integer: Set_local_integer(local, int32_t(arg.value)); return;
      case Arg::scalar: Set_local_scalar(local, float(arg.value)); return;
      case Arg::boolean: Set_local_boolean(local, arg.value != 0); return;
    }
  }

  static void Applet_version(unsigned version) { g_AppletTagData.SetMinAbsolutePlayerVersion(version); }

  ovtest::TempDir folder_;      // the resources on the search path
  OVHostWindow window_{true};   // the host's window while no stop has come
};

}  // namespace resourcetest
