// The engine's geometric value types (vectors, rays, binormals, colours, pixels) and the vector functions.
//
// Everything is single-precision float; only the snapping and clamping functions compute in double. A
// vector_type is a point or a direction: parameters are named for the role they play. The records are
// plain data that may live in zero-filled blocks from OVMalloc.
#pragma once

#include <cmath>
#include <cstdint>

// A 3-D point or direction.
struct vector_type {
  float x;  // first component
  float y;  // second component
  float z;  // third component

  friend bool operator==(const vector_type&, const vector_type&) = default;
};

// A 2-D point or direction.
struct vector2_type {
  float x;  // first component
  float y;  // second component

  friend bool operator==(const vector2_type&, const vector2_type&) = default;
};

// A colour; each component is normally between 0 and 1.
struct color_type {
  float red;    // red intensity
  float green;  // green intensity
  float blue;   // blue intensity

  friend bool operator==(const color_type&, const color_type&) = default;
};

// Component-by-component colour arithmetic.
inline color_type operator+(color_type a, color_type b) {
  return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}
inline color_type operator*(color_type a, color_type b) {
  return {a.red * b.red, a.green * b.green, a.blue * b.blue};
}
inline color_type operator*(color_type c, float s) { return {c.red * s, c.green * s, c.blue * s}; }

// A pixel position: h across, v down.
struct pixel_type {
  int32_t h;  // column
  int32_t v;  // row

  friend bool operator==(const pixel_type&, const pixel_type&) = default;
};

// A ray; its direction need not be unit length.
struct ray_type {
  vector_type origin;     // the point the ray leaves from
  vector_type direction;  // the direction it travels in
};

// The two tangents of a surface normal; they carry a normal through a transformation that is not
// orthogonal (both are mapped as directions and the normal is rebuilt from their cross product).
struct binormal_type {
  vector_type u;  // first tangent
  vector_type v;  // second tangent
};

static_assert(sizeof(vector_type) == 12 && sizeof(vector2_type) == 8 && sizeof(color_type) == 12);
static_assert(sizeof(pixel_type) == 8 && sizeof(ray_type) == 24 && sizeof(binormal_type) == 24);

// The shared constant vectors.
inline constexpr vector_type zero_vector{0.0f, 0.0f, 0.0f};
inline constexpr vector_type x_vector{1.0f, 0.0f, 0.0f};
inline constexpr vector_type y_vector{0.0f, 1.0f, 0.0f};
inline constexpr vector_type z_vector{0.0f, 0.0f, 1.0f};
inline constexpr vector_type neg_unit_vector{-1.0f, -1.0f, -1.0f};
inline constexpr vector_type neg_x_vector{-1.0f, 0.0f, 0.0f};
inline constexpr vector_type neg_y_vector{0.0f, -1.0f, 0.0f};
inline constexpr vector_type neg_z_vector{0.0f, 0.0f, -1.0f};

// Angle conversion factors, single precision.
inline constexpr float degrees_to_radians = 0.017453292f;
inline constexpr float radians_to_degrees = 57.29578f;

// The small vector operations, in single precision, component by component.
inline vector_type operator+(vector_type a, vector_type b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vector_type operator-(vector_type a, vector_type b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vector_type operator-(vector_type v) { return {-v.x, -v.y, -v.z}; }
inline vector_type operator*(vector_type v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline vector_type operator*(float s, vector_type v) { return v * s; }
inline vector_type& operator+=(vector_type& a, vector_type b) { return a = a + b; }
inline vector_type& operator-=(vector_type& a, vector_type b) { return a = a - b; }
inline vector_type& operator*=(vector_type& v, float s) { return v = v * s; }

// a·b.
inline float Dot_product(vector_type a, vector_type b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// a × b.
inline vector_type Cross_product(vector_type a, vector_type b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// √(v·v).
inline float Vector_length(vector_type v) { return std::sqrt(Dot_product(v, v)); }

// The constants above are compile-time values; kept as the first step of the start-up order.
void Init_vectors();

// Each component negated (0 becomes -0).
vector_type Reverse_vector(vector_type v);

// -v when v·w > 0, else v.
vector_type Vector_away(vector_type v, vector_type w);

// -v when v·w < 0, else v (also when v·w is not a number).
vector_type Vector_towards(vector_type v, vector_type w);

// step·floor(value/step + 0.5); a zero step leaves the value unchanged.
double Snap(double value, double step);

// Each component snapped to the matching component of step, in double.
vector_type Vector_snap(vector_type v, vector_type step);

// Per component min(high, max(low, v)), in double.
vector_type Vector_clamp(vector_type v, vector_type low, vector_type high);

// The projection of v on w; v itself when w·w is not above 1e-6.
vector_type Parallel(vector_type v, vector_type w);

// v minus its projection on w; the zero vector when w·w is not above 1e-6.
vector_type Perpendicular(vector_type v, vector_type w);

// The triple product a·(b × c).
float Determinant(vector_type a, vector_type b, vector_type c);

// Scales v to unit length; a zero (or not-a-number) length makes it z_vector. Inline, so that a vector just
// computed is scaled in registers: shading and every traced ray normalise several.
inline void NormalizeInPlace(vector_type* v) {
  float length_squared = Dot_product(*v, *v);
  if (length_squared > 0.0f)
    *v *= 1.0f / std::sqrt(length_squared);
  else
    *v = z_vector;
}

// 2-D operations.
vector2_type Difference2(vector2_type a, vector2_type b);  // a - b
vector2_type Scale2(vector2_type v, float s);              // v·s
float Dot_product2(vector2_type a, vector2_type b);        // a.x·b.x + a.y·b.y
float Cross_product2(vector2_type a, vector2_type b);      // a.x·b.y - a.y·b.x
float Vector_length2(vector2_type v);                      // √(x² + y²)
vector2_type Normalize2(vector2_type v);                   // v / |v|; the zero vector stays zero

// The vector made unit length, or (0, 0, 1) for the zero vector.
vector_type Normalize(vector_type v);

// The ray of an origin and a direction.
ray_type To_ray(const vector_type* origin, const vector_type* direction);

// Two tangents of n: u perpendicular to n, then u × n; neither is normalised.
binormal_type Normal_to_binormal(vector_type n);

// The unit normal u × v of a binormal; for a binormal made by Normal_to_binormal(n) that is -n/|n|.
vector_type Binormal_to_normal(binormal_type b);
