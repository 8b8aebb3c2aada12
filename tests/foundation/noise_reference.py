#!/usr/bin/env python3
"""Reference values of the value-noise functions, computed from the formulas alone.

Prints the expected constants that noise_test.cpp checks. Single-precision steps are emulated by
rounding each result to float32 (struct), 32-bit lattice arithmetic by wrapping Python integers.
Run: python3 tests/foundation/noise_reference.py
"""
import math
import struct

PRIMES = [
    93199, 212441, 138403, 96289, 120677, 139921, 163853, 55117, 261439, 15823, 97151, 203207, 192233, 178877,
    142537, 204521, 212411, 200201, 187987, 176089, 163853, 151729, 139921, 139921, 128203, 116471, 104759, 93199,
    81839, 70667, 59377, 48623, 54601, 66923, 79379, 92033, 104743, 117779, 130687, 143879, 157133, 170689,
    184043, 197507, 210961, 224743, 238657, 143879, 43913, 55949, 68219, 80657, 106243, 132257, 145459, 172169,
    198839, 226267, 240139, 253823, 274583, 198437, 96857, 171233,
]
INT_MIN = -2**31


def f32(v):
    """v rounded to the nearest float32."""
    return struct.unpack('f', struct.pack('f', v))[0]


def w32(v):
    """v wrapped to a signed 32-bit integer."""
    return (v + 2**31) % 2**32 - 2**31


def tmod(a, d):
    """Remainder of truncating division: takes the dividend's sign."""
    r = abs(a) % abs(d)
    return r if a >= 0 else -r


def P(i):
    return PRIMES[tmod(i, 64)]


def coord(n):
    """A negative lattice coordinate n becomes P[(-n) mod 64], -n wrapping at 32 bits."""
    return n if n >= 0 else PRIMES[tmod(w32(-n), 64)]


def frac(f, d):
    return f32(abs(f / d))


def lattice1(n):
    n = coord(n)
    b = P(n)
    c = P(b)
    d = P(c)
    f1 = tmod(w32(n * b + c), d)
    f2 = tmod(w32(b * f1 + c), d)
    f3 = tmod(w32(b * f2 + c), d)
    return frac(f1, d), (frac(f1, d), frac(f2, d), frac(f3, d))


def lattice2(i, j):
    i, j = coord(i), coord(j)
    b = P(i)
    r = P(b)
    t = P(j)
    scalar = frac(tmod(w32(i * b + P(b)), t), t)
    u1 = tmod(w32(i * b + r), t)
    u2 = tmod(w32(r + b * u1), t)
    u3 = tmod(w32(r + b * u2), t)
    return scalar, (frac(u1, t), frac(u2, t), frac(u3, t))


def lattice3(i, j, k):
    i, j, k = coord(i), coord(j), coord(k)
    d = P(k)
    scalar = frac(tmod(w32(i * P(i) + P(j)), d), d)
    b, c = P(i), P(j)
    e1 = tmod(w32(c + b * i), d)
    e2 = tmod(w32(c + b * e1), d)
    e3 = tmod(w32(c + b * e2), d)
    return scalar, (frac(e1, d), frac(e2, d), frac(e3, d))


def trunc32(x):
    """float to int32 toward zero; NaN and out-of-range values give INT_MIN."""
    if x != x or not (-2.0**31 <= x < 2.0**31):
        return INT_MIN
    return int(x)


def cell(x):
    """The lattice cell [low, high] of x and the weights (high - x, x - low) in float32.

    high is low + 1 counted in integers (x < 0: low is high - 1). The weights come from the fraction of
    x, which float32 holds exactly, so that they add up to 1 even where x is beyond 2**24 and the ends of
    the cell are not all floats."""
    t = float(math.trunc(x)) if math.isfinite(x) else x
    if x >= 0:
        low = trunc32(x)
        high = low if low == INT_MIN else low + 1
        w_high = f32(x - t)
        w_low = f32(1 - w_high)
    else:
        high = trunc32(x)
        low = high if high == INT_MIN else high - 1
        w_low = f32(t - x)
        w_high = f32(1 - w_low)
    return low, high, w_low, w_high


def literal_cell(x):
    """The cell as int(x) and int(x + 1) in float32, for showing where that goes wrong."""
    if x >= 0:
        low, high = trunc32(x), trunc32(f32(x + 1))
    else:
        low, high = trunc32(f32(x - 1)), trunc32(x)
    return low, high, f32(f32(high) - x), f32(x - f32(low))


def lerp(c, a, b):
    return f32(f32(c[2] * a) + f32(c[3] * b))


def lerp_v(c, a, b):
    return tuple(lerp(c, p, q) for p, q in zip(a, b))


def noise(point, lattice, pick, mix, cell_of=cell):
    """Interpolates lattice values over the cell of each coordinate: along x first, then y, then z."""
    cells = [cell_of(f32(v)) for v in point]

    def value(dim, fixed):
        if dim < 0:
            args = [fixed[k] for k in range(len(cells))]
            return pick(lattice(*args))
        c = cells[dim]
        lo = value(dim - 1, {**fixed, dim: c[0]})
        hi = value(dim - 1, {**fixed, dim: c[1]})
        return mix(c, lo, hi)

    return value(len(cells) - 1, {})


def scalar(l):
    return l[0]


def vector(l):
    return l[1]


def fmt(v):
    text = '%.9g' % v
    if '.' not in text and 'e' not in text:
        text += '.0'
    return text + 'f'


def fmt_v(v):
    return '{%s}' % ', '.join(fmt(c) for c in v)


def main():
    print('// Integer_to_random1 and Integer_to_random_vector1')
    for n in [0, 1, 2, 63, 64, 1000, 46341, 2147483647, -1, -64, -65, -2147483648]:
        s, v = lattice1(n)
        print('{%d, %s, %s},' % (n, fmt(s), fmt_v(v)))
    print('// Noise1 and Noise_vector1')
    for x in [0.5, -0.5, 1.25, -3.75, 7.0, -7.0, 0.99999994, -0.99999994, 31.999998, -31.999998, 12345.678,
              16777218.0, -16777218.0, 33554436.0, 1e9]:
        x = f32(x)
        print('{%s, %s, %s},' % (fmt(x), fmt(noise([x], lattice1, scalar, lerp)),
                                 fmt_v(noise([x], lattice1, vector, lerp_v))))
    print('// Noise2 and Noise_vector2')
    for x, y in [(0.5, 0.5), (1.25, -2.5), (-3.75, 4.125), (100.3, -0.01), (16777218.0, -30000002.0)]:
        x, y = f32(x), f32(y)
        print('{%s, %s, %s, %s},' % (fmt(x), fmt(y), fmt(noise([x, y], lattice2, scalar, lerp)),
                                     fmt_v(noise([x, y], lattice2, vector, lerp_v))))
    print('// Noise3 and Noise_vector3')
    for p in [(0.5, 0.5, 0.5), (1.25, -2.5, 3.75), (-0.3, 0.7, -5.2), (10.0, 20.0, 30.0),
              (16777218.0, 1e9, -33554436.0)]:
        p = tuple(f32(c) for c in p)
        print('{%s, %s, %s},' % (fmt_v(p), fmt(noise(list(p), lattice3, scalar, lerp)),
                                 fmt_v(noise(list(p), lattice3, vector, lerp_v))))
    print('// where int(x + 1) in float32 makes a cell two wide, Noise1 leaves [0, 1):')
    for x in [0.99999994, 31.999998, -31.999998, 16777218.0, -16777218.0]:
        x = f32(x)
        print('//   x = %s: cell %s, literal cell %s, noise %s, with the literal cell %s' % (
            fmt(x), cell(x)[:2], literal_cell(x)[:2], fmt(noise([x], lattice1, scalar, lerp)),
            fmt(noise([x], lattice1, scalar, lerp, literal_cell))))


if __name__ == '__main__':
    main()
