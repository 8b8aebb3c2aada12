#!/usr/bin/env python3
"""Times each algorithm as an applet under orvplay and as a Lua 5.4 script, in one run, best of several
runs each (the two taking turns), and prints a table: algorithm, our time, Lua's time and their ratio. The
times are the CPU time (user and system) of each run, which other work on a busy machine does not stretch as
it does wall time.

usage: compare.py BUILD_DIR [RUNS]"""
import os
import resource
import subprocess
import sys
import tempfile

ALGORITHMS = ["fib", "modsum", "sieve", "dispatch", "chars", "mandelbrot"]
HERE = os.path.dirname(os.path.abspath(__file__))


def children_cpu_time():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def best_times(commands, env):
    """The shortest CPU time of each command's runs. The commands take turns, so that a slow spell of the
    machine falls on both sides of the comparison; a run that fails stops it."""
    best = [float("inf")] * len(commands)
    for _ in range(RUNS):
        for i, command in enumerate(commands):
            start = children_cpu_time()
            subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
            best[i] = min(best[i], children_cpu_time() - start)
    return best


def main():
    build = sys.argv[1]
    player = os.path.join(build, "bin", "orvplay")
    applets = os.path.join(build, "bench", "compare")
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = home
        print(f"{'algorithm':<12}{'ours (s)':>10}{'Lua (s)':>10}{'ratio':>8}")
        for name in ALGORITHMS:
            ours, lua = best_times([[player, os.path.join(applets, name + ".ovvm")],
                                    ["lua5.4", os.path.join(HERE, name + ".lua")]], env)
            print(f"{name:<12}{ours:>10.3f}{lua:>10.3f}{ours / lua:>8.2f}", flush=True)


RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
if __name__ == "__main__":
    main()
