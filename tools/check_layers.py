#!/usr/bin/env python3
"""Checks that each engine library needs only the libraries below it.

Usage: check_layers.py BUILD_DIR LIBRARY...   (the libraries lowest first)

Reads the undefined symbols of each built archive build/src/NAME/libNAME.a and fails, naming the symbol and
both libraries, when one is defined by a library later in the order. Then scans the files of each src/NAME/
beside this script's folder and fails on an #include "UPPER/..." of a library later in the order, which the
archives cannot show when only a record or a declaration comes from it. Pairs still waiting to be untangled
are listed in PENDING and PENDING_INCLUDES; a pending pair that no longer occurs fails too, so the lists only
shrink.
"""
import pathlib
import re
import subprocess
import sys

# (lower, upper) pairs whose upward calls are still to be untangled.
PENDING = {
    ('render', 'raytrace'),
}

# (lower, upper) pairs whose upward includes are still to be untangled.
PENDING_INCLUDES = {
    ('render', 'raytrace'),
}

SOURCE = pathlib.Path(__file__).resolve().parent.parent / 'src'
INCLUDE = re.compile(r'\s*#\s*include\s+"((\w+)/[^"]*)"')


def symbols(archive, *options):
    out = subprocess.run(['nm', '--no-sort', *options, archive], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2:
            yield fields[-2], fields[-1]


def demangle(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def upward_symbols(build, order):
    """Yields (library, above, message) for each symbol a library needs from one above it."""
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
    upward = [(library, owner[name], name) for library in order for name in sorted(needs[library])
              if name in owner and rank[owner[name]] > rank[library]]
    names = demangle([name for _, _, name in upward])
    for library, above, name in upward:
        yield library, above, f'{library} needs {names[name]} from {above}, which is above it'


def upward_includes(order):
    """Yields (library, above, message) for each include of a header of a library above it."""
    rank = {library: i for i, library in enumerate(order)}
    for library in order:
        for path in sorted((SOURCE / library).iterdir()):
            for number, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
                match = INCLUDE.match(line)
                if match and rank.get(match.group(2), -1) > rank[library]:
                    where = f'{library}/{path.name}:{number}'
                    yield library, match.group(2), f'{where} includes {match.group(1)}, which is above it'


def report(found, pending, pending_name, what):
    """Prints the upward pairs not pending and the pending pairs no longer found; how many it printed."""
    failures = [message for library, above, message in found if (library, above) not in pending]
    for message in failures:
        print(message)
    stale = sorted(pending - {(library, above) for library, above, _ in found})
    for library, above in stale:
        print(f'{library} no longer {what} {above}: remove the pair from {pending_name}')
    return len(failures) + len(stale)


def main():
    build, order = sys.argv[1], sys.argv[2:]
    failures = report(list(upward_symbols(build, order)), PENDING, 'PENDING', 'needs')
    failures += report(list(upward_includes(order)), PENDING_INCLUDES, 'PENDING_INCLUDES', 'includes')
    if failures:
        return 1
    pending = len(PENDING) + len(PENDING_INCLUDES)
    print(f'{len(order)} libraries, each needing and including only the ones below it'
          + (f' ({pending} pairs pending)' if pending else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
