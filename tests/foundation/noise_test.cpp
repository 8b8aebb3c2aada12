// Value noise: exact lattice values and interpolations, and the [0, 1) range.
//
// The expected constants come from noise_reference.py, which computes them from the formulas alone.
#include "foundation/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry_checks.h"

namespace {

// Every comparison here is exact: nine significant digits are enough to name one float, so a
// change in the last bit of the hash fails the test. In each row the scalar equals the vector's x,
// so the two functions have to stay in step. The negative rows also pin which inputs share a
// value: -1 and -65 agree, while 0 and 64 do not.
TEST(NoiseLattice, OneDimensionalValues) {
  struct Case {
    int32_t n;
    float scalar;
    vector_type vector;
  } cases[] = {
      {0, 0.198208436f, {0.198208436f, 0.504865587f, 0.294049412f}},
      {1, 0.910402f, {0.910402f, 0.446398586f, 0.228095651f}},
      {2, 0.736194968f, {0.736194968f, 0.908214509f, 0.702533901f}},
      {63, 0.958062232f, {0.958062232f, 0.981509507f, 0.712764621f}},
      {64, 0.143260553f, {0.143260553f, 0.593049347f, 0.345394254f}},
      {1000, 0.754763484f, {0.754763484f, 0.229710191f, 0.0164888613f}},
      {46341, 0.607027769f, {0.607027769f, 0.276496232f, 0.977817118f}},  // n·b wraps
      {2147483647, 0.421423048f, {0.421423048f, 0.17259641f, 0.641536772f}},
      {-1, 0.602414191f, {0.602414191f, 0.904190123f, 0.0445553958f}},  // replaced by primes[1]
      {-64, 0.360984921f, {0.360984921f, 0.0934282914f, 0.979603767f}},
      {-65, 0.602414191f, {0.602414191f, 0.904190123f, 0.0445553958f}},
      {-2147483647 - 1, 0.360984921f, {0.360984921f, 0.0934282914f, 0.979603767f}},  // -n wraps to itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Integer_to_random1(c.n), c.scalar) << c.n;
    EXPECT_EQ(Integer_to_random_vector1(c.n), c.vector) << c.n;
  }
}

// Between integers the value is a linear blend of the two lattice neighbours. For x = 1.25 that is
// 0.75 · 0.910402 + 0.25 · 0.736195 = 0.86685, using the values at 1 and 2 from the table above.
// Negative coordinates blend away from zero: -0.5 lies between the values at 0 and -1.
TEST(Noise, OneCoordinate) {
  struct Case {
    float x, scalar;
    vector_type vector;
  } cases[] = {
      {0.5f, 0.554305196f, {0.554305196f, 0.475632071f, 0.261072516f}},
      {-0.5f, 0.400311321f, {0.400311321f, 0.704527855f, 0.169302404f}},
      {1.25f, 0.866850257f, {0.866850257f, 0.561852574f, 0.346705198f}},
      {-3.75f, 0.362745166f, {0.362745166f, 0.428212434f, 0.877275527f}},
      {7.0f, 0.845719278f, {0.845719278f, 0.44345057f, 0.582068861f}},
      {-7.0f, 0.0457806587f, {0.0457806587f, 0.791405916f, 0.295290321f}},
      // just below an integer, where x + 1 (or x - 1) rounds to the next integer in float
      {0.99999994f, 0.91040194f, {0.91040194f, 0.446398586f, 0.228095651f}},
      {-0.99999994f, 0.602414131f, {0.602414131f, 0.904190123f, 0.0445554107f}},
      {31.9999981f, 0.620411277f, {0.620411277f, 0.139630005f, 0.788920164f}},
      {-31.9999981f, 0.75239706f, {0.75239706f, 0.385993838f, 0.787770748f}},
      {12345.6777f, 0.451046765f, {0.451046765f, 0.427592754f, 0.632087529f}},
      // beyond 2^24, where the floats are integers and not every integer is a float
      {16777218.0f, 0.802232146f, {0.802232146f, 0.782636106f, 0.633432329f}},
      {-16777218.0f, 0.512968898f, {0.512968898f, 0.390732467f, 0.395231426f}},
      {33554436.0f, 0.543066263f, {0.543066263f, 0.725871563f, 0.883899629f}},
      {1e9f, 0.604233444f, {0.604233444f, 0.690776765f, 0.0856294185f}},
  };
  // Equality without a tolerance also fixes the order of the float operations, since regrouping a
  // sum can change its last bit.
  for (const Case& c : cases) {
    EXPECT_EQ(Noise1(c.x), c.scalar) << c.x;
    EXPECT_EQ(Noise_vector1(c.x), c.vector) << c.x;
  }
}

// The rows mix signs, so that each axis has to pick its own neighbour, and the last one puts both
// coordinates beyond 2^24. The scalar again matches the vector's x.
TEST(Noise, TwoCoordinates) {
  struct Case {
    float x, y, scalar;
    vector_type vector;
  } cases[] = {
      {0.5f, 0.5f, 0.558640361f, {0.558640361f, 0.598828554f, 0.430300176f}},
      {1.25f, -2.5f, 0.623121142f, {0.623121142f, 0.667520761f, 0.278090566f}},
      {-3.75f, 4.125f, 0.556853592f, {0.556853592f, 0.265823722f, 0.772197247f}},
      {100.300003f, -0.00999999978f, 0.804173052f, {0.804173052f, 0.839887261f, 0.520630121f}},
      {16777218.0f, -30000002.0f, 0.488216192f, {0.488216192f, 0.896787047f, 0.0486890562f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Noise2(c.x, c.y), c.scalar) << c.x << ", " << c.y;
    EXPECT_EQ(Noise_vector2(c.x, c.y), c.vector) << c.x << ", " << c.y;
  }
}

// The last row has all three coordinates beyond 2^24, with mixed signs, where adding 1 to a float
// may leave it unchanged.
TEST(Noise, ThreeCoordinates) {
  struct Case {
    vector_type p;
    float scalar;
    vector_type vector;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, 0.249393493f, {0.249393493f, 0.400901139f, 0.41916883f}},
      {{1.25f, -2.5f, 3.75f}, 0.463966995f, {0.463966995f, 0.369158924f, 0.480702639f}},
      {{-0.300000012f, 0.699999988f, -5.19999981f}, 0.334601462f, {0.334601462f, 0.357089877f, 0.521596313f}},
      {{10.0f, 20.0f, 30.0f}, 0.121259071f, {0.121259071f, 0.199774325f, 0.0348283015f}},
      {{16777218.0f, 1e9f, -33554436.0f}, 0.390621424f, {0.390621424f, 0.0597899444f, 0.316533506f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Noise3(c.p), c.scalar) << c.p;
    EXPECT_EQ(Noise_vector3(c.p), c.vector) << c.p;
  }
}

// At an integer the fraction is 0, so the neighbour must not contribute at all, not even through
// rounding. The first loop crosses zero to cover both signs and the change of direction between
// them.
TEST(Noise, IntegersGiveTheLatticeValues) {
  for (int32_t n = -300; n <= 300; ++n) {
    EXPECT_EQ(Noise1(float(n)), Integer_to_random1(n)) << n;
    EXPECT_EQ(Noise_vector1(float(n)), Integer_to_random_vector1(n)) << n;
  }
  // Every float from 2^23 on is an integer; from 2^24 on the next integer may not be a float.
  for (int32_t n : {8388608, 16777216, 16777218, 16777220, 33554436, 1000000000, 2147483520}) {
    // Each of these integers is exactly a float, so the conversion loses nothing. The largest,
    // 2147483520, is 2^31 - 128, the last float below 2^31.
    for (int32_t signed_n : {n, -n}) {
      EXPECT_EQ(Noise1(float(signed_n)), Integer_to_random1(signed_n)) << signed_n;
      EXPECT_EQ(Noise_vector1(float(signed_n)), Integer_to_random_vector1(signed_n)) << signed_n;
    }
  }
}

// Halving these floats is exact and only the sum rounds, so the mean can be compared with
// EXPECT_EQ.
TEST(Noise, HalfwayIsTheMeanOfTheNeighbours) {
  EXPECT_EQ(Noise1(-0.5f), 0.5f * Integer_to_random1(-1) + 0.5f * Integer_to_random1(0));
  EXPECT_EQ(Noise1(2.5f), 0.5f * Integer_to_random1(2) + 0.5f * Integer_to_random1(3));
}

// Every noise value lies in [0, 1): at random coordinates, at the floats next to integers, and at
// coordinates so large that the floats there are integers spaced more than 1 apart.
TEST(Noise, StaysInTheUnitInterval) {
  // The fixed seed gives the same engine sequence on each run, so a failure can be repeated.
  std::mt19937 engine(31337);
  std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
  // Up to 2^26 = 67108864, where neighbouring floats are 4 apart and the conversion to float may
  // round the integer.
  std::uniform_int_distribution<int32_t> far_integer(-(1 << 26), 1 << 26);
  std::uniform_int_distribution<int> integer(-100000, 100000);
  // A NaN fails both comparisons, so it counts as out of range too.
  auto in_range = [](float v) { return v >= 0.0f && v < 1.0f; };
  auto vector_in_range = [&](vector_type v) { return in_range(v.x) && in_range(v.y) && in_range(v.z); };
  for (int i = 0; i < 20000; ++i) {
    float x = coordinate(engine), y = coordinate(engine), z = coordinate(engine);
    if (i % 2) {  // next to an integer
      float near = float(integer(engine));
      // The targets ±1e9 lie far outside the ±100000 drawn, so they only give the direction of the
      // single step. With near = 1, stepping down gives 0.99999994. Here x goes down when i % 4 is
      // 1 and up when it is 3, while y always goes down.
      x = std::nextafter(near, i % 4 == 1 ? -1e9f : 1e9f);
      y = std::nextafter(near, -1e9f);
    } else if (i % 3 == 0) {
      // Reached for multiples of 6 only; y keeps its ordinary coordinate, so large and small ones
      // meet in one call.
      x = float(far_integer(engine));
      z = float(far_integer(engine));
    }
    const vector_type p{x, y, z};
    // ASSERT ends the test at the first bad value, whose coordinates are printed, instead of
    // reporting up to 20000 of them.
    ASSERT_TRUE(in_range(Noise1(x))) << x;
    ASSERT_TRUE(in_range(Noise2(x, y))) << x << ", " << y;
    ASSERT_TRUE(in_range(Noise3(p))) << p;
    ASSERT_TRUE(vector_in_range(Noise_vector1(x))) << x;
    ASSERT_TRUE(vector_in_range(Noise_vector2(x, y))) << x << ", " << y;
    ASSERT_TRUE(vector_in_range(Noise_vector3(p))) << p;
  }
}

TEST(Noise, CoordinatesBeyondTheLatticeAreDefined) {
  // A plain cast of a float outside the int32_t range is undefined behaviour in C++. 2^31 is the
  // first value past the top; -2^31 still fits, but the integer below it does not. Only the range
  // of the result is required here, no particular value.
  for (float x : {3e9f, -3e9f, 1e30f, -1e30f, 2147483648.0f, -2147483648.0f}) {
    float value = Noise1(x);
    EXPECT_TRUE(value >= 0.0f && value < 1.0f) << x << " gives " << value;
    value = Noise3({x, x, x});
    EXPECT_TRUE(value >= 0.0f && value < 1.0f) << x << " gives " << value;
  }
  // NaN is the exception to the unit interval: it has to come through as NaN. isnan is needed
  // because NaN equals nothing, itself included.
  EXPECT_TRUE(std::isnan(Noise1(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
