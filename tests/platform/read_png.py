#!/usr/bin/env python3
"""Reads an 8-bit RGB PNG file with zlib alone and prints its width and height, then the pixels given as
arguments "x,y" as RRGGBB hex on one line, or without such arguments one line per row of all pixels.
Independent of libpng, for checking the frames the player writes."""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(kind, row, prior, bpp):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - bpp] if i >= bpp else 0
        up = prior[i]
        corner = prior[i - bpp] if i >= bpp else 0
        if kind == 1:
            out[i] = (out[i] + left) & 255
        elif kind == 2:
            out[i] = (out[i] + up) & 255
        elif kind == 3:
            out[i] = (out[i] + (left + up) // 2) & 255
        elif kind == 4:
            out[i] = (out[i] + paeth(left, up, corner)) & 255
        elif kind != 0:
            raise ValueError("bad filter %d" % kind)
    return out


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, color = header[:4]
    if depth != 8 or color != 2:
        raise ValueError("not 8-bit RGB")
    raw, stride, rows, prior = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        start = y * (stride + 1)
        prior = unfilter(raw[start], raw[start + 1:start + 1 + stride], prior, 3)
        rows.append(prior)
    return width, height, rows


def hex_pixel(rows, x, y):
    return "%02x%02x%02x" % tuple(rows[y][3 * x:3 * x + 3])


def main():
    width, height, rows = read(sys.argv[1])
    print(width, height)
    if len(sys.argv) > 2:
        points = [tuple(int(v) for v in arg.split(",")) for arg in sys.argv[2:]]
        print(" ".join(hex_pixel(rows, x, y) for x, y in points))
        return
    for y in range(height):
        print(" ".join(hex_pixel(rows, x, y) for x in range(width)))


if __name__ == "__main__":
    main()
