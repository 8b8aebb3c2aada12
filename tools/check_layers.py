#!/usr/bin/env python3
"""Checks that each engine library needs symbols only from the libraries below it.

Usage: check_layers.py BUILD_DIR LIBRARY...   (the libraries lowest first)

Reads the undefined symbols of each built archive build/src/NAME/libNAME.a and fails, naming the symbol and
both libraries, when one is defined by a library later in the order. Pairs still waiting to be untangled are
listed in PENDING; a pending pair that no longer occurs fails too, so the list only shrinks.
"""
import subprocess
import sys

# (lower, upper) pairs whose upward calls are still to be untangled.
PENDING = {
    ('render', 'raytrace'),
}


def symbols(archive, *options):
    out = subprocess.run(['nm', '--no-sort', *options, archive], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2:
            yield fields[-2], fields[-1]


def demangle(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def main():
    build, order = sys.argv[1], sys.argv[2:]
    rank = {library: i for i, library in enumerate(order)}
    owner = {}
    needs = {}
    for library in order:
        archive = f'{build}/src/{library}/lib{library}.a'
        # Strong definitions only: inline functions and templates are weak copies in every user.
        defined = {name for kind, name in symbols(archive, '--defined-only', '-g') if kind in 'TDBRi'}
        for name in defined:
            owner.setdefault(name, library)
        needs[library] = {name for kind, name in symbols(archive, '-u')} - defined
    upward = []
    seen_pairs = set()
    for library in order:
        for name in sorted(needs[library]):
            above = owner.get(name)
            if above and rank[above] > rank[library]:
                seen_pairs.add((library, above))
                if (library, above) not in PENDING:
                    upward.append((library, above, name))
    names = demangle([name for _, _, name in upward])
    for library, above, name in upward:
        print(f'{library} needs {names[name]} from {above}, which is above it')
    stale = sorted(PENDING - seen_pairs)
    for library, above in stale:
        print(f'{library} no longer needs {above}: remove the pair from PENDING')
    if upward or stale:
        return 1
    print(f'{len(order)} libraries, each needing only the ones below it'
          + (f' ({len(PENDING)} pairs pending)' if PENDING else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
