#!/usr/bin/env python3
"""orvplay in a real window on a virtual display, driven with xdotool as a user would drive it.

Usage: player_window_test.py CASE BUILD_DIR
CASE is one of: picture, input, close-wm, close-key, quit, sigterm, open, open-missing, open-sigterm, window,
window-size, picking, scripts, display-lost.
Each case starts its own orvplay with HOME and TMPDIR in fresh folders, and checks how it ends.
"""
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

WINDOW_NAME = "Orvantium 3D Player"
DIALOG_NAME = "Choose a Orvantium applet"
WAIT_SECONDS = 30


class Player:
    """An orvplay child whose output lines are read as they come."""

    def __init__(self, build, arguments, folder, environment=None):
        env = dict(os.environ)
        env.update({"HOME": folder, "TMPDIR": os.path.join(folder, "tmp"), "GDK_BACKEND": "x11",
                    "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
        env.update(environment or {})
        os.makedirs(env["TMPDIR"], exist_ok=True)
        self.tmpdir = env["TMPDIR"]
        self.process = subprocess.Popen([os.path.join(build, "bin", "orvplay"), *arguments], env=env,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next_line(self, prefix, unfinished=""):
        """The next printed line that starts with prefix; other lines are kept in seen. The engine writes a line's
        text and its end separately, so a line the host writes meanwhile follows the unfinished text: the copies
        of unfinished (when given) at a line's start are not part of it."""
        deadline = time.time() + WAIT_SECONDS
        while True:
            left = deadline - time.time()
            if left <= 0:
                raise AssertionError(f"no line '{prefix}' within {WAIT_SECONDS} s")
            line = self.lines.get(timeout=left)
            if line is None:
                raise AssertionError(f"orvplay ended while '{prefix}' was awaited")
            self.seen.append(line)
            while unfinished and line.startswith(unfinished) and not line.startswith(prefix):
                line = line[len(unfinished):]
            if line.startswith(prefix):
                return line

    def lines_until_end(self):
        """Every line printed from now to the end of the output."""
        rest = []
        while (line := self.lines.get(timeout=WAIT_SECONDS)) is not None:
            rest.append(line)
        return rest

    def wait(self):
        return self.process.wait(timeout=WAIT_SECONDS)


def xdotool(*args, check=True):
    return subprocess.run(["xdotool", *args], check=check, capture_output=True, text=True,
                          timeout=WAIT_SECONDS).stdout.split()


def dialog_shown():
    """Whether the open-file chooser is on screen. A search fails with an X error on its stderr when a window
    goes away while xdotool reads it, which tells nothing: it is made again."""
    for _ in range(20):
        search = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", DIALOG_NAME], capture_output=True,
                                text=True, timeout=WAIT_SECONDS)
        if search.stdout.split():
            return True
        if not search.stderr.strip():
            return False
        time.sleep(0.05)
    return True


def dialog_window():
    """The id of the open-file chooser, once it is on screen. The search is repeated rather than synchronised: the
    chooser's completion popups come and go while a name is typed, and one that goes away while xdotool reads it
    fails the search."""
    deadline = time.time() + WAIT_SECONDS
    while not (found := xdotool("search", "--onlyvisible", "--name", DIALOG_NAME, check=False)):
        expect(time.time() < deadline, "the open dialog never showed")
        time.sleep(0.2)
    return found[-1]


def type_location(path, slow):
    """Types path into the shown open-file chooser's location entry and presses Return."""
    dialog = dialog_window()
    xdotool("windowfocus", "--sync", dialog)
    time.sleep(0.5 * slow)
    xdotool("key", "ctrl+l")
    time.sleep(0.3 * slow)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", str(int(30 * slow)), path)
    time.sleep(1.0 * slow)  # completions settle
    xdotool("key", "Return")


def choose_in_dialog(path):
    """Types path into the open-file chooser's location entry until the chooser takes it and closes. On a busy
    machine the chooser may drop keys it gets before it is ready: the typing is repeated, each time slower, until
    the deadline; a chooser that took the last typing late is not waited for again."""
    deadline = time.time() + 3 * WAIT_SECONDS
    slow = 1.0
    typed = False
    while time.time() < deadline:
        if typed and not dialog_shown():
            return
        type_location(path, slow)
        typed = True
        for _ in range(int(50 * slow)):
            if not dialog_shown():
                return
            time.sleep(0.1)
        slow = min(2 * slow, 4.0)
    raise AssertionError("the chooser never took the typed path")


def player_window():
    """The id of the player's window, once it is on screen, focused (there is no window manager). The search
    is repeated rather than synchronised: a window that goes away while xdotool reads it fails one search."""
    deadline = time.time() + WAIT_SECONDS
    while not (found := xdotool("search", "--onlyvisible", "--name", WINDOW_NAME, check=False)):
        expect(time.time() < deadline, "the player's window never showed")
        time.sleep(0.2)
    xdotool("windowfocus", "--sync", found[-1])
    return found[-1]


def geometry(window):
    values = dict(item.split("=") for item in xdotool("getwindowgeometry", "--shell", window))
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def pixels(image, crop=None):
    """Width, height and the rows of (r, g, b) of an image file, cropped to (x, y, w, h) when given."""
    command = ["convert", image]
    if crop:
        command += ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage"]
    size = subprocess.run(["identify", "-format", "%w %h", image], check=True, capture_output=True,
                          text=True).stdout.split()
    width, height = (crop[2], crop[3]) if crop else (int(size[0]), int(size[1]))
    raw = subprocess.run(command + ["-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    rows = [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


def coverage(rows):
    """Which pixels are not the background of the top-left corner."""
    corner = rows[0][0]
    return [[pixel != corner for pixel in row] for row in rows]


def outside_band(drawn, reference):
    """The pixels whose coverage differs from the reference's farther than one pixel from its outline."""
    height, width = len(reference), len(reference[0])
    count = 0
    for y in range(height):
        for x in range(width):
            if drawn[y][x] == reference[y][x]:
                continue
            around = {reference[min(max(y + dy, 0), height - 1)][min(max(x + dx, 0), width - 1)]
                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)}
            count += len(around) == 1
    return count


def covered_count(mask):
    return sum(sum(row) for row in mask)


def wait_for_file(path):
    end = time.time() + WAIT_SECONDS
    while not os.path.exists(path):
        if time.time() > end:
            raise AssertionError(f"{path} was not written")
        time.sleep(0.05)
    time.sleep(0.2)  # written whole, and shown


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def expect_status(player, wanted, what):
    status = player.wait()
    expect(status == wanted, f"{what}: orvplay ended with {status}, want {wanted}")


def expect_no_temporary_files(player):
    left = os.listdir(player.tmpdir)
    expect(not left, f"temporary files left: {left}")


def screen_of_window(window, folder):
    shot = os.path.join(folder, "screen.png")
    subprocess.run(["import", "-window", "root", shot], check=True)
    return pixels(shot, geometry(window))


def screen_once_covered(window, folder):
    """The window's pixels once a tenth of them are covered, or the last look after the wait."""
    end = time.time() + WAIT_SECONDS
    while True:
        _, _, screen = screen_of_window(window, folder)
        if covered_count(coverage(screen)) > len(screen) * len(screen[0]) // 10 or time.time() > end:
            return screen
        time.sleep(0.5)


def case_picture(build, folder):
    sphere = os.path.join(build, "tests", "applets", "pictures", "sphere.ovvm")
    frames = os.path.join(folder, "frames")
    os.makedirs(frames)
    player = Player(build, [sphere], folder, {"ORV_FRAME_DIR": frames})
    window = player_window()
    wait_for_file(os.path.join(frames, "frame-00001.png"))
    _, _, screen = screen_of_window(window, folder)
    _, _, frame = pixels(os.path.join(frames, "frame-00001.png"))
    expect(len(screen) == len(frame) and len(screen[0]) == len(frame[0]),
           f"window {len(screen[0])}x{len(screen)}, frame {len(frame[0])}x{len(frame)}")
    reference_frames = os.path.join(folder, "t3d")
    os.makedirs(reference_frames)
    env = dict(os.environ, HOME=folder, ORV_FRAME_DIR=reference_frames)
    env.pop("DISPLAY")
    subprocess.run([os.path.join(build, "bin", "orvplay"), sphere, "-renderer", "t3d", "-frames", "1"], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    _, _, t3d = pixels(os.path.join(reference_frames, "frame-00001.png"))
    shown = coverage(screen)
    expect(covered_count(shown) > len(screen) * len(screen[0]) // 10, "the window shows no sphere")
    for name, reference in (("frame", frame), ("t3d", t3d)):
        differ = outside_band(shown, coverage(reference))
        expect(differ == 0, f"the window's coverage differs from the {name}'s at {differ} pixels")
    xdotool("key", "ctrl+q")
    expect_status(player, 0, "Ctrl+Q")


def case_window_size(build, folder):
    """The window takes -width and -height when given, else the size the applet's bound width and height hold
    at its first picture (the sphere sets 160 x 120 in statements), else 640 x 480 (an applet that binds no
    size)."""
    pictures = os.path.join(build, "tests", "applets", "pictures")
    cases = (("sphere", [], (160, 120)), ("sphere", ["-width", "200", "-height", "100"], (200, 100)),
             ("sphere_unsized", [], (640, 480)))
    for number, (applet, options, size) in enumerate(cases):
        frames = os.path.join(folder, f"frames-{number}")
        os.makedirs(frames)
        player = Player(build, [os.path.join(pictures, applet + ".ovvm"), *options], folder,
                        {"ORV_FRAME_DIR": frames})
        window = player_window()
        wait_for_file(os.path.join(frames, "frame-00001.png"))
        shown = geometry(window)[2:]
        expect(shown == size, f"{applet} {options}: a window of {shown[0]}x{shown[1]}, want {size[0]}x{size[1]}")
        xdotool("key", "ctrl+q")
        expect_status(player, 0, "Ctrl+Q")


def case_close(build, folder, by_key):
    player = Player(build, [os.path.join(build, "tests", "applets", "pictures", "sphere.ovvm")], folder)
    window = player_window()
    if by_key:
        xdotool("key", "ctrl+w")
    else:
        subprocess.run([os.path.join(build, "tests", "wm_delete"), window], check=True)
    expect_status(player, 0, "close")
    expect_no_temporary_files(player)


def case_quit(build, folder):
    player = Player(build, [os.path.join(build, "tests", "player", "applets", "frames.ovvm")], folder)
    window = player_window()
    player.next_line("frame")
    xdotool("key", "ctrl+q")
    expect_status(player, 0, "Ctrl+Q while playing")
    expect_no_temporary_files(player)


def case_sigterm(build, folder):
    player = Player(build, [os.path.join(build, "tests", "player", "applets", "frames.ovvm")], folder)
    player_window()
    player.next_line("frame")
    player.process.send_signal(signal.SIGTERM)
    expect_status(player, 143, "SIGTERM")


def case_open(build, folder):
    sphere = os.path.join(folder, "second applet.ovvm")
    shutil.copy(os.path.join(build, "tests", "applets", "pictures", "sphere.ovvm"), sphere)
    player = Player(build, [os.path.join(build, "tests", "player", "applets", "frames.ovvm")], folder)
    window = player_window()
    player.next_line("frame")
    xdotool("key", "ctrl+o")
    choose_in_dialog(sphere)
    line = player.next_line("Orvantium3D ", unfinished="frame")  # the first applet may be inside its line
    expect(line == f'Orvantium3D "{sphere}"', f"the opened applet's line: '{line}'")
    player.next_line("#### mainWindow")
    player.next_line("#### windowRef")
    window = player_window()
    screen = screen_once_covered(window, folder)
    expect(covered_count(coverage(screen)) > len(screen) * len(screen[0]) // 10, "the second applet drew nothing")
    xdotool("key", "ctrl+q")
    expect_status(player, 0, "Ctrl+Q")
    last_main = max(i for i, line in enumerate(player.seen) if line.startswith("#### mainWindow"))
    late = [line for line in player.seen[last_main:] + player.lines_until_end() if line == "frame"]
    expect(not late, f"the first applet printed {len(late)} frames after the second started")


def case_open_missing(build, folder):
    """A typed name of a file that does not exist, in a folder that does, is no choice: the open dialog stays
    and the applet playing goes on; a file that exists is then opened from the same dialog."""
    sphere = os.path.join(folder, "second applet.ovvm")
    shutil.copy(os.path.join(build, "tests", "applets", "pictures", "sphere.ovvm"), sphere)
    missing = os.path.join(folder, "missing applet.ovvm")
    player = Player(build, [os.path.join(build, "tests", "player", "applets", "frames.ovvm")], folder)
    player_window()
    player.next_line("frame")
    xdotool("key", "ctrl+o")
    for slow in (1.0, 2.0, 4.0):  # a busy chooser may drop keys: the name is typed again, slower
        type_location(missing, slow)
        time.sleep(2.0 * slow)
        expect(player.process.poll() is None, f"the player ended with {player.process.poll()} on a missing file")
        expect(dialog_shown(), "the open dialog took a file that does not exist")
    choose_in_dialog(sphere)
    line = player.next_line("Orvantium3D ", unfinished="frame")
    expect(line == f'Orvantium3D "{sphere}"', f"the opened applet's line: '{line}'")
    player.next_line("#### windowRef")
    player_window()
    xdotool("key", "ctrl+q")
    expect_status(player, 0, "Ctrl+Q")


def case_open_sigterm(build, folder):
    """SIGTERM while the open dialog is shown closes it and stops the player as at any other time, also while
    the dialog shows its own message (a typed folder that does not exist) over it."""
    for missing_folder in (None, os.path.join(folder, "no such folder")):
        player = Player(build, [os.path.join(build, "tests", "player", "applets", "frames.ovvm")], folder)
        player_window()
        player.next_line("frame")
        xdotool("key", "ctrl+o")
        dialog = dialog_window()
        if missing_folder:
            xdotool("windowfocus", "--sync", dialog)
            time.sleep(0.5)
            xdotool("key", "ctrl+l")
            xdotool("type", "--delay", "30", os.path.join(missing_folder, "applet.ovvm"))
            time.sleep(1.0)  # completions settle
            xdotool("key", "Return")
            time.sleep(2.0)  # the message shows
        player.process.send_signal(signal.SIGTERM)
        shown = "the open dialog and its message are" if missing_folder else "the open dialog is"
        expect_status(player, 143, f"SIGTERM while {shown} shown")


def case_input(build, folder):
    player = Player(build, [os.path.join(build, "tests", "player", "applets", "input.ovvm")], folder)
    window = player_window()
    player.next_line("#### windowRef")
    time.sleep(1.0)  # the applet draws and reads
    xdotool("mousemove", "--window", window, "20", "30")
    for action, wanted in ((("key", "a"), "key 1 shift FALSE"), (("key", "shift+a"), "key 1 shift TRUE"),
                           (("click", "3"), "click 1 button 3"), (("click", "2"), "click 1 button 2")):
        xdotool(*action)
        line = player.next_line(wanted.split()[0])
        expect(line == wanted, f"{' '.join(action)}: got '{line}', want '{wanted}'")
        if action[0] == "click":
            player.next_line("click 3 button")  # the release
    xdotool("key", "ctrl+q")
    expect_status(player, 0, "Ctrl+Q")


def case_window(build, folder):
    player = Player(build, ["--window"], folder)
    window = player_window()
    xdotool("key", "ctrl+w")
    expect_status(player, 0, "Ctrl+W on the empty window")



def case_picking(build, folder):
    """The picking applet asks before its first picture whether the sphere is touched, then draws until it is
    (40 pictures at most). Its 160 x 120 window opens in the middle of the screen, under the pointer."""
    xdotool("mousemove", "512", "384")
    applet = os.path.join(build, "tests", "applets", "natives_picking.ovvm")
    player = Player(build, [applet, "-renderer", "ogl", "-width", "160", "-height", "120"], folder)
    expect(player.next_line("first: ") == "first: FALSE -1", "the first answer, before any picture")
    window = player_window()
    xdotool("mousemove", "--window", window, "81", "60")
    for wanted in ("touched: TRUE", "distance positive: TRUE", "centre: TRUE 9", "corner: FALSE -1"):
        line = player.next_line(wanted.split(" ")[0])
        expect(line == wanted, f"'{line}', want '{wanted}'")
    xdotool("key", "ctrl+q")
    expect_status(player, 0, "Ctrl+Q")


def case_scripts(build, folder):
    """The applet asks the page to run a script for ever; the player, which has no page, drops the requests
    on its own thread while the engine queues more."""
    player = Player(build, [os.path.join(build, "tests", "player", "applets", "script_loop.ovvm")], folder)
    player.next_line("looping")
    time.sleep(5)
    expect(player.process.poll() is None, f"orvplay ended with {player.process.returncode} while queuing scripts")
    player.process.send_signal(signal.SIGTERM)
    expect_status(player, 143, "SIGTERM")


def start_display():
    """An X server of the case's own, which the case may end: the process and its display name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                               "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as names:
        number = names.readline().strip()
    expect(number, "Xvfb gave no display")
    return server, ":" + number


def case_display_lost(build, folder):
    """The X server goes away under a picture, an animation and an empty window: the player ends as when its
    window is closed, and is not left waiting on a stop that never comes."""
    own = os.environ.get("DISPLAY")
    for arguments in ([os.path.join(build, "tests", "applets", "pictures", "sphere.ovvm")],
                      [os.path.join(build, "tests", "player", "applets", "frames.ovvm")], ["--window"]):
        server, display = start_display()
        os.environ["DISPLAY"] = display
        player = Player(build, arguments, folder)
        try:
            player_window()
            if arguments[0] != "--window":
                player.next_line("frame" if "frames.ovvm" in arguments[0] else "#### windowRef")
            time.sleep(1.0)  # drawing
            server.terminate()
            server.wait(timeout=WAIT_SECONDS)
            expect_status(player, 0, f"display lost under {os.path.basename(arguments[0])}")
        finally:
            if player.process.poll() is None:
                player.process.kill()
                player.process.wait()
            if server.poll() is None:
                server.kill()
                server.wait()
            if own is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = own


def main():
    case, build = sys.argv[1], sys.argv[2]
    cases = {
        "picture": case_picture,
        "close-wm": lambda b, f: case_close(b, f, by_key=False),
        "close-key": lambda b, f: case_close(b, f, by_key=True),
        "quit": case_quit,
        "sigterm": case_sigterm,
        "open": case_open,
        "open-missing": case_open_missing,
        "open-sigterm": case_open_sigterm,
        "window": case_window,
        "window-size": case_window_size,
        "input": case_input,
        "picking": case_picking,
        "scripts": case_scripts,
        "display-lost": case_display_lost,
    }
    with tempfile.TemporaryDirectory() as folder:
        cases[case](build, folder)
    print(f"orvplay window case '{case}' passed")


if __name__ == "__main__":
    main()
