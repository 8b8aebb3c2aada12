#!/usr/bin/env python3
"""Checks that each engine library needs only the libraries below it.

Usage: check_layers.py BUILD_DIR LIBRARY...   (the libraries lowest first)

Reads the undefined symbols of each built archive build/src/NAME/libNAME.a and fails, naming the symbol and
both libraries, when one is defined by a library later in the order. Then scans the files of each src/NAME/
beside this script's folder and fails on an #include "UPPER/..." of a library later in the order, which the
archives cannot show when only a record or a declaration comes from it.
"""
import pathlib
import re
import subprocess
import sys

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
    """Yields a message for each symbol a library needs from one above it."""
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
        yield f'{library} needs {names[name]} from {above}, which is above it'


def upward_includes(order):
    """Yields a message for each include of a header of a library above it."""
    rank = {library: i for i, library in enumerate(order)}
    for library in order:
        for path in sorted((SOURCE / library).iterdir()):
            for number, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
                match = INCLUDE.match(line)
                if match and rank.get(match.group(2), -1) > rank[library]:
                    where = f'{library}/{path.name}:{number}'
                    yield f'{where} includes {match.group(1)}, which is above it'


def main():
    build, order = sys.argv[1], sys.argv[2:]
    failures = list(upward_symbols(build, order)) + list(upward_includes(order))
    for message in failures:
        print(message)
    if failures:
        return 1
    print(f'{len(order)} libraries, each needing and including only the ones below it')
    return 0


if __name__ == '__main__':
    sys.exit(main())
