#!/usr/bin/env python3
"""Reads an applet file or a bare compressed stream without the project's code, and prints its text.

Usage: read_applet.py FILE.ovvm   prints the program text of an applet file (header type 2)
       read_applet.py --stream FILE  prints the contents of a bare compressed stream

Written from the file format alone: the second-line masks and the marker table are the format's, the
marker words are stripped here and the payload is inflated by Python's zlib module. A type-2 signature
record is checked against the SHA-1 digest of block 2.
"""
import hashlib
import sys
import zlib

# The marker table: (code word, action); actions 0 escape, 1 drop, 2 skip, 3 set entry 10, 4 set entry 9.
MARKERS = [
    (0x41613CC0, 0), (0x709CA5A3, 1), (0x6DDF928A, 2), (0x0BFBF66B, 3), (0x634434CC, 4), (0x5FDCDE2B, 1),
    (0x4A97BD71, 2), (0x99B3115C, 1), (0x22B81159, 3), (0xC3B679FC, 0), (0x8FFC395F, 1),
]

# Per number of the second line: (mask of the block-2 offset, mask of the total length).
MASKS = [(0x14C0, 0x4317), (0x226C, 0x9581), (0x0666, 0x2899), (0x529C, 0x8461), (0x2410, 0x42C1), (0x225A, 0x0481)]
LOW_NUMBERS = [0, 2, 5]
HIGH_NUMBERS = [1, 3, 4]


def strip_markers(stored):
    table = [list(entry) for entry in MARKERS]
    payload = bytearray()
    state, opener = "normal", None
    whole = len(stored) // 4 * 4
    for at in range(0, whole, 4):
        chunk = stored[at:at + 4]
        word = int.from_bytes(chunk, "little")
        if state == "normal":
            entry = next((e for e in table if e[0] == word), None)
            if entry is None:
                payload += chunk
            else:
                state = ["literal", "drop", "skip", "entry10", "entry9"][entry[1]]
                opener = word
        elif state == "literal":
            payload += chunk
            state = "normal"
        elif state == "drop":
            state = "normal"
        elif state == "skip":
            if word == opener:
                state = "normal"
        else:
            table[10 if state == "entry10" else 9][0] = word
            state = "normal"
    return bytes(payload + stored[whole:])


def inflate(stored):
    return zlib.decompressobj().decompress(strip_markers(stored))


def gather(numbers, which, field):
    value, bit = 0, 0
    for n in which:
        for b in range(16):
            if MASKS[n][field] >> b & 1:
                value |= (numbers[n] >> b & 1) << bit
                bit += 1
    return value


def read_applet(data):
    header_end = data.index(b"\n") + 1
    assert data.startswith(b"Orvantium3D: 2 "), "not a header-type-2 applet file"
    second_end = data.index(b"\n", header_end) + 1
    numbers = [int(n) for n in data[header_end:second_end].split()]
    offset = gather(numbers, LOW_NUMBERS, 0) | gather(numbers, HIGH_NUMBERS, 0) << 16
    total = gather(numbers, LOW_NUMBERS, 1) | gather(numbers, HIGH_NUMBERS, 1) << 16
    assert total == len(data), "the declared length is not the file's"
    record = inflate(data[second_end:offset])[:516]
    block = data[offset:]
    if int.from_bytes(record[:4], "little") == 2:
        assert record[4:] == hashlib.sha1(block).digest() + bytes(492), "the digest does not match"
    content = inflate(block)
    at = 0
    while True:
        tag = content[at:at + 4].split(b"\0")[0]
        length = int.from_bytes(content[at + 4:at + 8], "little")
        at += 8 + length
        if tag == b"endt":
            return content[at:]


def main():
    if sys.argv[1] == "--stream":
        sys.stdout.buffer.write(inflate(open(sys.argv[2], "rb").read()))
    else:
        sys.stdout.buffer.write(read_applet(open(sys.argv[1], "rb").read()))


main()
