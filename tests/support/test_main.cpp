// The main of every test program: OVExit throws and alerts are captured, so error paths run in-process.
#include <gmock/gmock.h>

#include "ov_test.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  ovtest::Install_test_hooks();
  return RUN_ALL_TESTS();
}
