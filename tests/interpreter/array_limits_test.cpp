// The lower bound, upper bound and element count of an array's first dimension (min, max and num) as long
// values as well as integer ones, written and computed in a loop kernel, with the plain tree walk and with the
// direct evaluators alike.
#include <string>

#include "loaded_program_support.h"

namespace {

using ArrayLimits = runtimetest::LoadedProgramTest;
using runtimetest::Ending;
using runtimetest::Outcome;

TEST_F(ArrayLimits, MinMaxAndNumAreLongValuesAsWellAsIntegerOnes) {
  // a = new int[2..5], n the nil array; the longs max, min and num of a and of n are written, then the long
  // l := max a + num a computed in a for loop, then the integer max a + num a.
  const std::string body =
      "\nnil"
      "\nard 0 0 gid 1 idm abl 1 sab 2 5 nil nil ard 0 0 gid 2 nil nil lnd 0 0 gid 3 nil ind 0 0 gid 4 nil"
      "\nnil"
      "\nbis lnw max gid 1 bis chw cli 32 bis lnw min gid 1 bis chw cli 32 bis lnw num gid 1 bis chw cli 32"
      "\nbis lnw max gid 2 bis chw cli 32 bis lnw min gid 2 bis chw cli 32 bis lnw num gid 2 bis chw cli 32"
      "\nfor drf 4 ili 1 ili 1 nil lga gid 3 lad max gid 1 num gid 1 nil"
      "\nbis lnw gid 3 bis chw cli 32"
      "\nbis inw iad max gid 1 num gid 1"
      "\nbis nlw nil"
      "\nnil";
  Run_both_ways("4 0 0 18 16 38 1 1 0 0 0 4", body, [](const Outcome& outcome) {
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output;
    EXPECT_EQ(outcome.output, "5 2 4 0 1 0 9 9\n");
  });
}

}  // namespace
