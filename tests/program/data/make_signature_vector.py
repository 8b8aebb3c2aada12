#!/usr/bin/env python3
"""Signs the SHA-1 digest of a message with the test private key, independently of the C++ code.

Usage: make_signature_vector.py PRIVATE.der MESSAGE K
Prints the digest, r and s in hexadecimal (r and s each as long as q). K is the per-signature secret.
"""
import hashlib
import sys


def der_integers(data):
    assert data[0] == 0x30, "not a SEQUENCE"
    at, length = read_length(data, 1)
    end = at + length
    values = []
    while at < end:
        assert data[at] == 0x02, "not an INTEGER"
        at, length = read_length(data, at + 1)
        values.append(int.from_bytes(data[at:at + length], "big"))
        at += length
    return values


def read_length(data, at):
    first = data[at]
    if first < 0x80:
        return at + 1, first
    count = first & 0x7F
    return at + 1 + count, int.from_bytes(data[at + 1:at + 1 + count], "big")


def main():
    p, q, g, y, x = der_integers(open(sys.argv[1], "rb").read())
    digest = hashlib.sha1(sys.argv[2].encode()).digest()
    m = int.from_bytes(digest, "big")
    k = int(sys.argv[3]) % q
    r = (pow(g, k, p) + m) % q
    s = (k - x * r) % q
    assert r != 0 and (pow(g, s, p) * pow(y, r, p) % p + m) % q == r
    q_length = (q.bit_length() + 7) // 8
    print(digest.hex())
    print(r.to_bytes(q_length, "big").hex())
    print(s.to_bytes(q_length, "big").hex())


main()
