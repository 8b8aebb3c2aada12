#!/usr/bin/env python3
"""Makes the image library's test fixtures in this folder, with tools other than the library itself.

PNG files are written here byte by byte (zlib for the data stream), each beside NAME.rgba, the pixels it
holds as 8-bit RGBA from the top row. JPEG files are made by ImageMagick from a generated picture, each beside
NAME.rgb, ImageMagick's own decode of the same bytes. GIF files are built here byte by byte (an LZW stream of
literal codes) and ImageMagick's coalesced frames of each (with an alpha channel set) are NAME.rgba, one frame after another.

usage: make_fixtures.py   (needs python3 and ImageMagick's convert)"""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


# ---- PNG --------------------------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Packs a row of samples of depth bits (big-endian within bytes for depths below 8)."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def scanlines(rows, depth, channels, interlace):
    """The filtered (filter 0) image data; rows hold per-pixel sample tuples."""
    height, width = len(rows), len(rows[0])
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = bytearray()
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            pixels = [rows[y][x] for x in range(x0, width, dx)]
            if not pixels:
                continue
            data += b"\0" + pack_row([s for p in pixels for s in p], depth)
    return bytes(data)


def png(rows, depth, color_type, interlace=False, palette=None, trns=None):
    height, width = len(rows), len(rows[0])
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0,
                                                              1 if interlace else 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns:
        out += chunk(b"tRNS", bytes(trns))
    out += chunk(b"IDAT", zlib.compress(scanlines(rows, depth, channels, interlace), 9))
    return out + chunk(b"IEND", b"")


def to8(value, depth):
    return value >> 8 if depth == 16 else value * 255 // ((1 << depth) - 1)


def make_pngs():
    w, h = 7, 5
    cases = {}
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        rows = [[((x * 3 + y * 5) * 0x9E37 % (top + 1),) for x in range(w)] for y in range(h)]
        cases["grey%d" % depth] = (png(rows, depth, 0), [[(to8(p[0], depth),) * 3 + (255,) for p in r] for r in rows])
    palette = [((i * 40) % 256, (i * 90 + 10) % 256, (255 - i * 30) % 256) for i in range(16)]
    for depth in (4, 8):
        rows = [[((x + y * 3) % 16,) for x in range(w)] for y in range(h)]
        cases["palette%d" % depth] = (png(rows, depth, 3, palette=palette),
                                      [[palette[p[0]] + (255,) for p in r] for r in rows])
    trns = [0, 128, 255, 7]
    rows = [[((x + y * 3) % 16,) for x in range(w)] for y in range(h)]
    cases["palette_trns"] = (png(rows, 8, 3, palette=palette, trns=trns),
                             [[palette[p[0]] + (trns[p[0]] if p[0] < len(trns) else 255,) for p in r] for r in rows])
    rows = [[(x * 30 + y, (x * y * 17) % 256) for x in range(w)] for y in range(h)]
    cases["grey_alpha"] = (png(rows, 8, 4), [[(p[0],) * 3 + (p[1],) for p in r] for r in rows])
    rows = [[(x * 9000 + y * 77, 65535 - x * 3001, y * 12000 + 255) for x in range(w)] for y in range(h)]
    cases["rgb16"] = (png(rows, 16, 2), [[tuple(s >> 8 for s in p) + (255,) for p in r] for r in rows])
    rows = [[(x * 36, y * 50, (x * y * 11) % 256, (x * 40 + y * 9) % 256) for x in range(w)] for y in range(h)]
    cases["rgba"] = (png(rows, 8, 6), [list(r) for r in rows])
    iw, ih = 11, 9
    rows = [[((x * 23) % 256, (y * 28) % 256, (x * y * 5) % 256) for x in range(iw)] for y in range(ih)]
    cases["interlaced"] = (png(rows, 8, 2, interlace=True), [[p + (255,) for p in r] for r in rows])
    for name, (data, pixels) in cases.items():
        write(name + ".png", data)
        write(name + ".rgba", bytes(s for r in pixels for p in r for s in p))


# ---- JPEG -------------------------------------------------------------------------------------------------

def make_jpegs():
    w, h = 37, 29
    pixels = bytes(v % 256 for y in range(h) for x in range(w)
                   for v in (x * 7 + y * 3, 200 - x * 3 + y * 2, (x * y) // 3 + 40))
    write("jpeg_source.ppm", b"P6\n%d %d\n255\n" % (w, h) + pixels)
    cases = {
        "baseline": ["-sampling-factor", "4:2:0"],
        "s422": ["-sampling-factor", "4:2:2"],
        "s444": ["-sampling-factor", "4:4:4"],
        "progressive": ["-sampling-factor", "4:2:0", "-interlace", "JPEG"],
        "grey": ["-colorspace", "Gray"],
    }
    for name, options in cases.items():
        subprocess.run(["convert", path("jpeg_source.ppm"), "-quality", "85"] + options + [path(name + ".jpg")],
                       check=True)
        subprocess.run(["convert", path(name + ".jpg"), "-depth", "8", "rgb:" + path(name + ".rgb")], check=True)
    os.remove(path("jpeg_source.ppm"))


# ---- GIF --------------------------------------------------------------------------------------------------

def lzw_literals(indices, min_code_size):
    """An LZW stream of literal codes only, with a clear code often enough that the code width never grows."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = [clear]
    run = 0
    for index in indices:
        if run == (1 << min_code_size) - 2:
            codes.append(clear)
            run = 0
        codes.append(index)
        run += 1
    codes.append(end)
    acc, bits, out = 0, 0, bytearray()
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\0")


def color_table(colors):
    size = 2
    while size < len(colors):
        size *= 2
    bits = size.bit_length() - 2
    return bits, b"".join(bytes(c) for c in colors) + b"\0\0\0" * (size - len(colors))


def interlaced_order(rows):
    order = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        order += rows[start::step]
    return order


def gif(width, height, frames, global_colors=None, background=0):
    """frames: dicts with left, top, rows (lists of indices), and optional delay, disposal, transparent,
    interlace, colors (a local map)."""
    flags, table = 0, b""
    if global_colors:
        bits, table = color_table(global_colors)
        flags = 0x80 | (bits << 4) | bits
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, flags, background, 0) + table
    for f in frames:
        transparent = f.get("transparent")
        packed = (f.get("disposal", 0) << 2) | (1 if transparent is not None else 0)
        out += b"\x21\xF9\x04" + struct.pack("<BHB", packed, f.get("delay", 0), transparent or 0) + b"\0"
        rows = f["rows"]
        local = b""
        flags = 0x40 if f.get("interlace") else 0
        if f.get("colors"):
            bits, local = color_table(f["colors"])
            flags |= 0x80 | bits
        out += b"\x2C" + struct.pack("<HHHHB", f["left"], f["top"], len(rows[0]), len(rows), flags) + local
        stored = interlaced_order(rows) if f.get("interlace") else rows
        code_size = f.get("code_size", 2 if len(local or table) <= 12 else 3)
        out += lzw_literals([i for r in stored for i in r], code_size)
    return out + b"\x3B"


def block(w, h, pattern):
    return [[pattern(x, y) for x in range(w)] for y in range(h)]


def make_gifs():
    colors = [(0, 0, 0), (255, 0, 0), (0, 200, 0), (0, 0, 255), (250, 250, 0), (0, 220, 220), (128, 64, 32),
              (255, 255, 255)]
    full = lambda index: block(8, 6, lambda x, y: index)
    cases = {
        # disposal 1 (keep), then a small transparent frame, then a frame partly outside the screen.
        "keep": gif(8, 6, [
            dict(left=0, top=0, rows=block(8, 6, lambda x, y: (x + y) % 4), disposal=1, delay=7),
            dict(left=2, top=1, rows=block(3, 2, lambda x, y: 5 if x != 1 else 0), transparent=0, disposal=1),
            dict(left=6, top=4, rows=block(4, 3, lambda x, y: 6), disposal=1),
        ], colors),
        # disposal 2 of a small frame on an empty screen, then another small frame elsewhere.
        "background": gif(8, 6, [
            dict(left=1, top=1, rows=block(3, 3, lambda x, y: 1), disposal=2, delay=10),
            dict(left=4, top=2, rows=block(3, 2, lambda x, y: 2), disposal=1, delay=20),
        ], colors, background=3),
        # disposal 3 with a saved copy: the screen goes back to the first frame.
        "previous": gif(8, 6, [
            dict(left=0, top=0, rows=full(4), disposal=1),
            dict(left=1, top=2, rows=block(2, 2, lambda x, y: 1), disposal=3),
            dict(left=5, top=1, rows=block(2, 3, lambda x, y: 3), disposal=1),
        ], colors),
        # disposal 3 on the first frame: nothing was saved, the screen clears.
        "previous_unsaved": gif(8, 6, [
            dict(left=2, top=2, rows=block(3, 2, lambda x, y: 2), disposal=3),
            dict(left=0, top=0, rows=block(2, 2, lambda x, y: 1), disposal=1),
        ], colors),
        # an interlaced frame with a local map over the whole screen, then a transparent one.
        "interlaced_local": gif(8, 11, [
            dict(left=0, top=0, rows=block(8, 11, lambda x, y: y % 4), interlace=True,
                 colors=[(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)], disposal=1),
            dict(left=1, top=3, rows=block(5, 7, lambda x, y: (x + y) % 3), transparent=2, disposal=1),
        ], colors),
        # an opaque frame smaller than the screen: alpha 0 outside it.
        "opaque_small": gif(8, 6, [dict(left=3, top=2, rows=block(4, 3, lambda x, y: 3))], colors),
    }
    for name, data in cases.items():
        write(name + ".gif", data)
        subprocess.run(["convert", path(name + ".gif"), "-alpha", "set", "-coalesce", "-depth", "8", "rgba:" + path(name + ".rgba")],
                       check=True)
    # Made for the library's own checks only: an index (5) beyond a 4-entry global map.
    write("beyond_map.gif", gif(4, 2, [dict(left=0, top=0, rows=[[0, 1, 5, 3], [5, 5, 2, 1]], code_size=3)],
                                [(9, 9, 9), (255, 0, 0), (0, 255, 0), (0, 0, 255)]))
    # No global map; frame 0 has a local map, frame 1 none.
    write("no_map.gif", gif(2, 2, [dict(left=0, top=0, rows=[[1, 1], [1, 1]], colors=[(0, 0, 0), (1, 2, 3)]),
                                   dict(left=0, top=0, rows=[[0, 0], [0, 0]])]))
    # Tiny files claiming a 16384 x 16384 frame and a 20000 x 1 frame on a 16 x 16 screen.
    for name, (w, h) in {"frame_bomb": (16384, 16384), "frame_wide": (20000, 1)}.items():
        write(name + ".gif", b"GIF89a" + struct.pack("<HHBBB", 16, 16, 0, 0, 0) +
              b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x02\x02\x04\x01\x00\x3B")


def make_oversized():
    """Headers of images above the size caps, with no usable pixel data."""
    def header_only(width, height):
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"\0")) + chunk(b"IEND", b""))
    write("png_wide.png", header_only(16385, 1))
    write("png_many.png", header_only(6000, 6000))
    with open(path("baseline.jpg"), "rb") as f:
        jpeg = bytearray(f.read())
    frame = jpeg.index(b"\xFF\xC0")  # the frame header: marker, length, precision, height, width
    jpeg[frame + 7:frame + 9] = struct.pack(">H", 16385)
    write("jpeg_wide.jpg", bytes(jpeg))


if __name__ == "__main__":
    make_pngs()
    make_jpegs()
    make_gifs()
    make_oversized()
