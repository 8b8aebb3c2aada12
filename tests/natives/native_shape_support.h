// Helpers for the shape natives' tests: a scene with one open declaration, the parameters of a native call
// written in order into a frame of exactly their size, and the instance a native leaves.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "modeller/trimmed_nurbs_client.h"
#include "interpreter/arrays.h"
#include "interpreter/handles.h"

#include "interpreter/native_names.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/native_exec.h"
#include "interpreter/native_object.h"
#include "program/arrays.h"
#include "raytrace/unit_lists.h"
#include "render/kind_colors.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace nativetest {

// The parameters of one native call, in order; Call opens a frame of their slots, writes them and runs the row.
class Call_params {
 public:
  Call_params& V(vector_type v) { return Put(3, [=](long l) { Set_local_vector(l, v); }); }
  Call_params& C(color_type c) { return Put(3, [=](long l) { Set_local_color(l, c); }); }
  Call_params& S(float s) { return Put(1, [=](long l) { Set_local_scalar(l, s); }); }
  Call_params& I(int32_t i) { return Put(1, [=](long l) { Set_local_integer(l, i); }); }
  Call_params& B(bool b) { return Put(1, [=](long l) { Set_local_boolean(l, b); }); }
  Call_params& H(int32_t h) { return Put(1, [=](long l) { Set_local_handle(l, h); }); }
  Call_params& M(int32_t memref) { return Put(1, [=](long l) { Set_local_memref(l, memref); }); }

  void Call(int32_t row) const {
    Push_stack_frame(Get_static_link());
    Push_stack(slots_);
    for (const auto& write : writes_) write();
    Exec_native_method(row);
    Pop_stack_frame();
  }

 private:
  Call_params& Put(long width, std::function<void(long)> write) {
    long l = slots_ + 1;
    writes_.push_back([=] { write(l); });
    slots_ += width;
    return *this;
  }
  long slots_ = 0;
  std::vector<std::function<void()>> writes_;
};

// A new array with dimensions of the given element counts (each from 1), elements width entries wide and
// unset; nil when a count is 0. Returns the handle; the elements start at entry First_entry(dims).
inline int32_t New_test_array(std::initializer_list<int32_t> counts, int32_t width) {
  std::vector<int32_t> dims(counts);
  int64_t elements = 1;
  for (int32_t n : dims) elements *= n;
  if (elements == 0) return 0;
  int32_t n = int32_t(dims.size());
  int32_t h = New_handle(long(3 * n + elements * width));
  Set_handle_heap_index(h, 1, 3 * n + 1);
  int32_t step = 1;
  for (int32_t k = n - 1; k >= 0; k--) {
    Set_handle_heap_index(h, 3 * k + 2, 1);
    Set_handle_heap_index(h, 3 * k + 3, dims[size_t(k)]);
    if (k > 0) Set_handle_heap_index(h, 3 * k + 1, step *= dims[size_t(k)]);
  }
  return h;
}

// An array made as the interpreter makes one, with the bounds (min, max) of each dimension and elements
// width entries wide.
inline int32_t Runtime_array(std::vector<std::pair<int32_t, int32_t>> bounds, int32_t width) {
  std::vector<array_bounds_type> dims(bounds.size());
  for (size_t k = 0; k < bounds.size(); k++) {
    dims[k] = {};
    dims[k].min = bounds[k].first;
    dims[k].max = bounds[k].second;
    dims[k].next = k + 1 < bounds.size() ? &dims[k + 1] : nullptr;
  }
  array_bounds_list_type list{};
  list.count = int32_t(dims.size());
  list.head = &dims.front();
  list.tail = &dims.back();
  return New_array(&list, width);
}

// Arrays of vectors, scalars or integers in storage order, with the dimensions given (one: a row array).
inline int32_t Vector_array(std::vector<vector_type> values, std::initializer_list<int32_t> counts = {}) {
  int32_t h = New_test_array(counts.size() ? counts : std::initializer_list<int32_t>{int32_t(values.size())}, 3);
  if (h == 0) return 0;
  long first = Get_handle_heap_index(h, 1);
  for (size_t i = 0; i < values.size(); i++) Set_handle_vector(h, first + 3 * long(i), values[i]);
  return h;
}
inline int32_t Scalar_array(std::vector<float> values, std::initializer_list<int32_t> counts = {}) {
  int32_t h = New_test_array(counts.size() ? counts : std::initializer_list<int32_t>{int32_t(values.size())}, 1);
  if (h == 0) return 0;
  long first = Get_handle_heap_index(h, 1);
  for (size_t i = 0; i < values.size(); i++) Set_handle_scalar(h, first + long(i), values[i]);
  return h;
}
inline int32_t Integer_array(std::vector<int32_t> values, std::initializer_list<int32_t> counts = {}) {
  int32_t h = New_test_array(counts.size() ? counts : std::initializer_list<int32_t>{int32_t(values.size())}, 1);
  if (h == 0) return 0;
  long first = Get_handle_heap_index(h, 1);
  for (size_t i = 0; i < values.size(); i++) Set_handle_integer(h, first + long(i), values[i]);
  return h;
}

// A fresh scene with one declaration open, black kind colours and an unbound native table.
class ShapeTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_object_units();
    Init_kind_colors();
    native_object_inst_ptr = nullptr;
    decl_ = New_geom_object_decl();
  }
  void TearDown() override {
    Free_left();
    Init_object_units();
    NativeTest::TearDown();
  }

  // Frees what the last native left, if the test did not take it.
  static void Free_left() {
    if (native_object_inst_ptr) Free_geom_object_inst(&native_object_inst_ptr);
  }

  // Runs a call and takes what it left (the caller frees it, or adds it with Inst_geom_prim).
  static object_inst_type* Made(const Call_params& params, int32_t row) {
    Free_left();
    params.Call(row);
    object_inst_type* inst = native_object_inst_ptr;
    native_object_inst_ptr = nullptr;
    return inst;
  }

  // Runs a call and reports whether it made an instance.
  static bool Built(const Call_params& params, int32_t row) {
    object_inst_type* inst = Made(params, row);
    bool built = inst != nullptr;
    if (inst) Free_geom_object_inst(&inst);
    return built;
  }

  // Binds a model kind to a global.
  static void Bind_model(int32_t kind, long s) { Set_native_data_index(kind, s); }

  object_decl_type* decl_ = nullptr;  // the declaration open
};

// A shape test with the trimmed NURBS component loaded, as the NURBS natives need it.
class NurbsShapeTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    trimmed_nurbs_client_init(nurbs_component_load, nullptr, nullptr);
  }
  void TearDown() override {
    trimmed_nurbs_client_shutdown(nullptr);
    ShapeTest::TearDown();
  }
};

}  // namespace nativetest
