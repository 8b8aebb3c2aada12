// The shared-library loader, over the math library that every system has.
#include "foundation/shared_lib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ov_test.h"

namespace {

using Unary = double (*)(double);

// Symbols come back as plain addresses, so the test casts cos to its real signature before calling
// it, while a name the library lacks must give null.
TEST(SharedLib, LoadsLooksUpAndUnloads) {
  __SHARED_LIB_STRUCT* lib = shared_lib_load(OVFile("libm.so.6"));
  ASSERT_NE(lib, nullptr);
  auto cosine = reinterpret_cast<Unary>(shared_lib_get_proc(lib, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(shared_lib_get_proc(lib, "no_such_symbol_here"), nullptr);

  // dladdr names the file that holds cos, and loading that name must reach the same mapped
  // library, so both handles give one address for cos.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(cosine), &info), 0);
  __SHARED_LIB_STRUCT* by_path = shared_lib_load(OVFile(info.dli_fname));
  ASSERT_NE(by_path, nullptr) << info.dli_fname;
  EXPECT_EQ(shared_lib_get_proc(by_path, "cos"), reinterpret_cast<void*>(cosine));
  shared_lib_unload(by_path);
  shared_lib_unload(lib);
  shared_lib_unload(nullptr);
}

TEST(SharedLib, MissingOrInvalidLibrariesGiveNull) {
  ovtest::TempDir dir;
  // This file exists but has no library header, so the load fails at a later point than for
  // missing.so.
  ovtest::Write_file(dir / "fake.so", "not a shared library");
  EXPECT_EQ(shared_lib_load(OVFile(dir / "missing.so")), nullptr);
  EXPECT_EQ(shared_lib_load(OVFile(dir / "fake.so")), nullptr);
  EXPECT_EQ(shared_lib_load(OVFile()), nullptr);
}

}  // namespace
