#!/usr/bin/env python3
"""Runs a command on a virtual X server of its own, then ends the server and whatever the command left running.

Usage: with_display.py SCREEN COMMAND [ARGS...]      e.g. with_display.py 1024x768x24 python3 case.py

The server chooses a free display itself and names it only once it accepts connections, so a client never races
a server that is still starting or one that is going away; the server does not reset when its last client
leaves, which would refuse a client connecting at that moment. Clients are admitted by a cookie in a file of their
own. When the command ends, its process group is killed (a program a failing test left running cannot hold the
test open), and the server is waited for, so the next test finds its display gone.
"""
import os
import select
import signal
import subprocess
import sys
import tempfile

START_SECONDS = 30


def write_cookie(path):
    """An authority file whose one entry matches every local display."""
    def counted(data):
        return len(data).to_bytes(2, "big") + data

    entry = (0xFFFF).to_bytes(2, "big") + counted(b"") + counted(b"") + counted(b"MIT-MAGIC-COOKIE-1")
    with open(path, "wb") as out:
        out.write(entry + counted(os.urandom(16)))


def start_server(screen, authority):
    """The server and its display number, read from the descriptor the server writes it to when ready."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
                               "-noreset", "-auth", authority], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        if not select.select([read_end], [], [], START_SECONDS)[0]:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        sys.exit("Xvfb did not start")
    return server, int(number)


def end(process, group):
    """Ends a process (and its group when asked) and waits for it."""
    try:
        if group:
            os.killpg(process.pid, signal.SIGKILL)
        else:
            process.terminate()
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    screen, command = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        authority = os.path.join(folder, "Xauthority")
        write_cookie(authority)
        server, number = start_server(screen, authority)
        env = dict(os.environ, DISPLAY=f":{number}", XAUTHORITY=authority)
        child = subprocess.Popen(command, env=env, start_new_session=True)

        def stop(signal_number, _frame):
            end(child, group=True)
            end(server, group=False)
            sys.exit(128 + signal_number)

        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        status = child.wait()
        end(child, group=True)
        end(server, group=False)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
