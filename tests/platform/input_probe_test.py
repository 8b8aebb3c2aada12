#!/usr/bin/env python3
"""Drives input_probe's SDL window with xdotool on a virtual display and checks what the engine reads.

Usage: input_probe_test.py PATH_TO_INPUT_PROBE
"""
import queue
import subprocess
import sys
import threading

WINDOW_NAME = "Orvantium 3D Player"
WAIT_SECONDS = 10


class Probe:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def next_line(self, prefix):
        """The next printed line that starts with prefix; other lines are passed over."""
        while True:
            line = self.lines.get(timeout=WAIT_SECONDS)
            if line is None:
                raise AssertionError(f"input_probe ended while '{prefix}' was awaited")
            if line.startswith(prefix):
                return line

    def command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def close(self):
        self.command("quit")
        return self.process.wait(timeout=WAIT_SECONDS)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.split()


def expect(probe, prefix, wanted, what):
    line = probe.next_line(prefix)
    if line != wanted:
        raise AssertionError(f"{what}: got '{line}', want '{wanted}'")


def main():
    probe = Probe(sys.argv[1])
    try:
        probe.next_line("ready")
        window = xdotool("search", "--sync", "--name", WINDOW_NAME)[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, "20", "30")

        xdotool("key", "a")
        expect(probe, "key", "key 1 shift 0 option 0 control 0", "a")
        xdotool("key", "shift+a")
        expect(probe, "key", "key 1 shift 1 option 0 control 0", "shift+a")

        for button in ("1", "2", "3"):
            xdotool("click", button)
            expect(probe, "click", f"click action 1 button {button} x 20 y 30 shift 0", f"press {button}")
            expect(probe, "click", f"click action 3 button {button} x 20 y 30 shift 0", f"release {button}")

        for shift in ("shift", "Shift_R"):
            xdotool("keydown", shift)
            expect(probe, "shift-down", "shift-down 1", f"keydown {shift}")
            xdotool("keyup", shift)
            expect(probe, "shift-down", "shift-down 0", f"keyup {shift}")

        xdotool("keydown", "a")
        expect(probe, "key", "key 1 shift 0 option 0 control 0", "keydown a")
        probe.command("repeat A")
        expect(probe, "key", "key 1 shift 0 option 0 control 0", "repeat of a")
        xdotool("keyup", "a")
        xdotool("key", "b")
        expect(probe, "key", "key 2 shift 0 option 0 control 0", "key up of a, then b")
    except BaseException:
        probe.process.kill()
        raise
    status = probe.close()
    if status != 0:
        raise AssertionError(f"input_probe ended with {status}")
    print("input_probe: keys, clicks, shift state and key repeat as expected")


if __name__ == "__main__":
    main()
