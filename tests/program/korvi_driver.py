"""Drives the real korvi binary as a person would: in an X server of its own
(Xvfb), in a folder of its own with grid files made for the test, with real
key presses and mouse motion from xdotool, reading real pixels from
screenshots.  Allegro shows its message boxes through the program xmessage;
a stub first on PATH records each message instead.

Keys are held down for a while, never tapped: korvi polls the keyboard once
per frame and would miss a press that is released at once.

Nothing here assumes how much korvi does in a given time: on a loaded
machine a hold of a few ticks may end before korvi has seen it, or last
many more ticks than it was meant to, and a frame may come a second late.
So every wait polls for what it needs: a picture that has settled after
frames drawn since the input (gl_probe counts the frames), a title, a file;
and an input whose effect the test needs is repeated, in small steps where
going too far would matter, until the effect shows, within a generous
deadline (tries).
"""
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from korvi_folder import (GRID_COLS, GRID_ROWS, GRID_TOOL, Folder, grid_bytes,  # noqa: F401
                          grid_from, small_disk)
from korvi_pictures import (Picture, in_full_view, is_grid, is_pointer,  # noqa: F401
                            lit_disc, lit_extent, pointer_tip, sample, shows_grid)
from korvi_waits import XServer, tries, wait_until, waiting_on_a_pipe  # noqa: F401

KORVI = os.environ.get("KORVI_BIN", "korvi")
IMPORT = "/usr/bin/import"  # ImageMagick's, whatever stands earlier on PATH
GL_PROBE = os.environ.get("KORVI_GL_PROBE")  # gl_probe.c, built beside the tests
FAIL_ALLOC = os.environ.get("KORVI_FAIL_ALLOC")  # fail_alloc.c, likewise
# A sanitizer build: its own malloc stands before any preloaded one.
SANITIZED = os.environ.get("KORVI_SANITIZED") == "1"

# A korvi that crashes leaves a core in its folder (where the system's
# pattern puts one), for Korvi.wait to show where it crashed.
_, CORE_LIMIT = resource.getrlimit(resource.RLIMIT_CORE)
resource.setrlimit(resource.RLIMIT_CORE, (CORE_LIMIT, CORE_LIMIT))

# Allegro 4's key codes, for Korvi.key_held.
ALLEGRO_KEYS = {"Escape": 59}

REPORT = re.compile(r"^Frames: (\d+), Seconds: (\d+), FPS: (\S+)$")

def water_level(title):
    """The water level that the window title names."""
    return int(re.search(r"\bwater (-?\d+) ", title).group(1))


class Korvi:
    """One run of the viewer in a folder on a display."""

    def __init__(self, xserver, folder):
        self.x = xserver
        self.folder = folder
        self.env = dict(os.environ, DISPLAY=xserver.display,
                        PATH=folder.bin + os.pathsep + os.environ["PATH"],
                        KORVI_MESSAGES=folder.messages_file)
        self.proc = None
        self.window = None
        self.cwd = folder.path  # where korvi runs: korvi.ini and the grids
        self.prefix = []  # run korvi through this command (another user)
        self.split_errors = False  # standard error apart, in self.errors
        self.errors = ""
        self.window_seen = None  # time.time() when the window was found
        self.frame_file = None
        if GL_PROBE:
            # gl_probe's frame count and key array address (see gl_probe.c);
            # writable by korvi run as another user.
            fd, self.frame_file = tempfile.mkstemp(prefix="frames.", dir=folder.path)
            os.write(fd, bytes(16))
            os.fchmod(fd, 0o666)
            os.close(fd)
            self.use_gl_probe({"KORVI_FRAME_FILE": self.frame_file})

    def use_preload(self, library, settings):
        """Preloads LIBRARY (gl_probe or fail_alloc) into korvi with SETTINGS
        (its KORVI_* names)."""
        if not os.path.exists(library or ""):
            raise AssertionError("no preload library at %r" % library)
        preloaded = self.env.get("LD_PRELOAD", "").split()
        if library not in preloaded:
            self.env["LD_PRELOAD"] = " ".join([library] + preloaded)
        # In a sanitizer build the library loads before the sanitizer's
        # runtime, which it does not disturb (it allocates nothing).
        self.env["ASAN_OPTIONS"] = ":".join(
            filter(None, [self.env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        self.env.update(settings)

    def use_gl_probe(self, settings):
        self.use_preload(GL_PROBE, settings)

    def start(self, first_frame=True):
        """Starts korvi.  Returns once its window is visible and, unless
        FIRST_FRAME is false, its first frame is shown (or once it has
        ended)."""
        self.proc = subprocess.Popen(self.prefix + [KORVI], cwd=self.cwd,
                                     env=self.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE if self.split_errors
                                     else subprocess.STDOUT)
        deadline = time.time() + 60
        while time.time() < deadline and self.proc.poll() is None:
            found = self.xdo("search", "--onlyvisible", "--class", "Allegro",
                             check=False).split()
            if found:
                self.window_seen = time.time()
                self.window = found[0]
                self.point_inside()
                if first_frame:
                    self.wait_for_first_frame(deadline)
                return self
            time.sleep(0.05)
        return self

    def wait_for_first_frame(self, deadline):
        """Waits until the first frame is shown: the window opens during
        start-up, before the grids are loaded and before the first frame
        starts reading the mouse and keys.  Without the probe, until
        something is drawn."""
        while time.time() < deadline and self.proc.poll() is None:
            if self.frame_file:
                if self.frames() > 0:
                    return
            else:
                try:
                    # import can hang on a window that closes under it.
                    if any(self.grab(timeout=3).data):
                        return
                except (subprocess.SubprocessError, AttributeError):
                    continue  # the window went away: korvi has ended, or is ending
            time.sleep(0.02)

    def frames(self):
        """The frames korvi has shown so far (gl_probe's count)."""
        with open(self.frame_file, "rb") as f:
            return struct.unpack("=q", f.read(8))[0]

    def wait_frames(self, count=2, timeout=30):
        """Waits until COUNT more frames have been shown (or korvi has
        ended): the last of them began after the call, so it has read the
        input given before.  Without the probe, a tenth of a second."""
        if not self.frame_file:
            time.sleep(0.1)
            return
        goal = self.frames() + count
        deadline = time.time() + timeout
        while self.frames() < goal and self.proc.poll() is None and time.time() < deadline:
            time.sleep(0.005)

    def key_held(self, name):
        """Whether korvi's keyboard (Allegro's key array, read through
        /proc) holds the key NAME down: before the first frame there is no
        other sign that korvi has seen a key."""
        with open(self.frame_file, "rb") as f:
            address = struct.unpack("=q", f.read(16)[8:])[0]
        if not address:
            raise AssertionError("gl_probe found no key array in korvi")
        with open("/proc/%d/mem" % self.proc.pid, "rb", buffering=0) as mem:
            mem.seek(address + ALLEGRO_KEYS[name])
            return mem.read(1) != b"\0"

    def xdo(self, *args, check=True):
        result = subprocess.run(("xdotool",) + args, env=self.env, check=False,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=30)
        if check and result.returncode != 0:
            # Say whether korvi was still there: a window gone because korvi
            # ended reads very differently from a failure of X or xdotool.
            ended = self.proc.poll() if self.proc else None
            state = ("korvi is still running" if ended is None
                     else "korvi had ended with status %d" % ended)
            raise AssertionError("xdotool %s failed (%d, %r); %s" % (
                " ".join(args), result.returncode, result.stderr.strip()[-300:], state))
        return result.stdout

    def point_inside(self, x=None, y=None):
        """Puts the X pointer in the window (focus follows it: no window
        manager); by default near its top-left corner."""
        self.xdo("mousemove", "--window", self.window,
                 str(8 if x is None else x), str(8 if y is None else y))

    def title(self):
        return self.xdo("getwindowname", self.window).strip()

    def wait_for_title(self, test, timeout=10, check=True):
        """Polls the window's title until test(title) holds; returns it, or
        fails with the last title seen (returns None, unless CHECK)."""
        deadline = time.time() + timeout
        while True:
            title = self.title()
            if test(title):
                return title
            if time.time() > deadline:
                if not check:
                    return None
                raise AssertionError("title never came: last %r" % title)
            time.sleep(0.05)

    def move_mouse(self, dx, dy, step=20):
        """Moves Allegro's mouse by (dx, dy) pixels in small relative steps
        (it follows the pointer's motion, clamped at the window's edges)."""
        while dx or dy:
            sx = max(-step, min(step, dx))
            sy = max(-step, min(step, dy))
            self.xdo("mousemove_relative", "--", str(sx), str(sy))
            dx, dy = dx - sx, dy - sy
            time.sleep(0.02)
        time.sleep(0.1)

    def park_mouse(self):
        """Brings Allegro's mouse position to the window's top-left corner,
        and waits until the pointer is drawn there.  Once korvi reads mouse
        motion, Allegro follows the pointer by its motion alone, clamped at
        the window's edges, wherever the X pointer is: so the pointer goes
        to the window's far corner and then moves the whole window's size
        up and left, staying inside the window (focus follows the
        pointer); a motion lost on the way is made up for by trying
        again."""
        width, height = self.window_size()
        steps = max(width, height) // 50 + 2
        for _ in tries():
            self.point_inside(width - 1, height - 1)
            time.sleep(0.05)
            for _ in range(steps):
                self.xdo("mousemove_relative", "--", "-50", "-50")
                time.sleep(0.02)
            if pointer_tip(self.screenshot(), 0, 0, 40, 40) == (0, 0):
                return
        raise AssertionError("the pointer never reached the window's corner")

    def move_pointer_to(self, x, y):
        """Moves Allegro's mouse until the pointer's tip is drawn at (x, y),
        by the distance still to go each time (a motion may be lost beside
        Allegro's warp); returns the screenshot without the grid that shows
        it there."""
        for _ in tries():
            picture = self.screenshot_without_grid()
            tip = pointer_tip(picture)
            if tip == (x, y):
                return picture
            if tip is None:
                raise AssertionError("the pointer is not shown")
            self.move_mouse(x - tip[0], y - tip[1])
        raise AssertionError("the pointer never reached %d, %d: at %r" % (x, y, tip))

    def window_size(self):
        geometry = self.xdo("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def face_globe(self):
        """With the pointer parked in the corner, moves the eye out of the
        globe (Page Down) until the globe, which faces it, is in full view:
        30 ticks (0.2 each) bring the eye to 6 from the centre, where the
        globe (radius 5) still overfills the window; then five at a time
        until its disc fits, from 8.4 on: at about 9 (45 ticks) its radius
        is some 210 pixels."""
        self.park_mouse()
        self.hold("Next", 0.6)
        for _ in tries():
            if in_full_view(self.screenshot_without_grid()):
                return
            self.hold("Next", 0.1)
        raise AssertionError("the globe never came into full view")

    def hold(self, keys, seconds=0.3):
        """Holds KEYS for SECONDS.  One xdotool process presses, waits and
        releases: on a loaded machine starting a process can take longer
        than a short hold, which would stretch it many ticks."""
        keys = [keys] if isinstance(keys, str) else list(keys)
        self.xdo(*(["keydown"] + keys + ["sleep", "%.3f" % seconds, "keyup"]
                   + list(reversed(keys))))
        time.sleep(0.1)

    def hold_until_picture(self, keys, seen, seconds=0.3, without_grid=False, timeout=60):
        """Holds KEYS for SECONDS, again and again until the settled
        screenshot after a hold (without the grid, if WITHOUT_GRID)
        satisfies SEEN; returns that screenshot, or the last one taken once
        TIMEOUT seconds have passed."""
        for _ in tries(timeout):
            self.hold(keys, seconds)
            picture = self.screenshot_without_grid() if without_grid else self.screenshot()
            if seen(picture):
                break
        return picture

    def hold_until_changed(self, keys, shown, seconds=0.3, without_grid=False, timeout=60):
        """Holds KEYS until the screen no longer shows the picture SHOWN
        (see hold_until_picture)."""
        return self.hold_until_picture(keys, lambda picture: picture.data != shown.data,
                                       seconds, without_grid, timeout)

    def hold_until_title(self, keys, seen, seconds=0.3, timeout=60, patience=3):
        """Holds KEYS for SECONDS, again and again until the window title
        satisfies SEEN within PATIENCE seconds of a hold; returns the title
        (None after TIMEOUT seconds).  A key that toggles wants a PATIENCE
        longer than a loaded machine may take to show its press."""
        for _ in tries(timeout):
            self.hold(keys, seconds)
            title = self.wait_for_title(seen, timeout=patience, check=False)
            if title is not None:
                return title
        return None

    def drag(self, button, dx, dy, steps=10, pause=0.03):
        """Holds a mouse button (1 left, 3 right) while moving the pointer
        by (dx, dy) in small relative steps."""
        self.xdo("mousedown", str(button))
        time.sleep(0.1)
        for _ in range(steps):
            self.xdo("mousemove_relative", "--", str(dx // steps), str(dy // steps))
            time.sleep(pause)
        time.sleep(0.1)
        self.xdo("mouseup", str(button))
        time.sleep(0.1)

    def grab(self, timeout=30):
        """The window's picture as it is now."""
        # -depth 8: ImageMagick's own default depth may be 16 bits a channel.
        ppm = subprocess.run([IMPORT, "-window", self.window, "-depth", "8", "ppm:-"],
                             env=self.env, check=True, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=timeout).stdout
        return Picture(ppm)

    def screenshot(self, timeout=60):
        """The window's picture once it has settled: taken after two frames
        begun since the call, and the same as the one taken two frames
        before it (or the last one taken after TIMEOUT seconds).  Whatever
        input was given before the call has then been drawn, unless korvi's
        keyboard has yet to see it: a test that needs an input's effect
        polls for it."""
        deadline = time.time() + timeout
        last = None
        while True:
            self.wait_frames(2)
            picture = self.grab()
            if last is not None and picture.data == last.data or time.time() > deadline:
                return picture
            last = picture

    def picture_when(self, seen, timeout=60, without_grid=False):
        """The first settled screenshot (without the grid, if WITHOUT_GRID)
        that satisfies SEEN, or the last one taken once TIMEOUT seconds have
        passed."""
        for _ in tries(timeout):
            picture = self.screenshot_without_grid() if without_grid else self.screenshot()
            if seen(picture):
                break
        return picture

    def screenshot_without_grid(self):
        """A settled screenshot with G held, which hides the globe's grid:
        the first that shows no grid (or the last one after a minute)."""
        self.xdo("keydown", "g")
        try:
            return self.picture_when(lambda picture: not shows_grid(picture))
        finally:
            self.xdo("keyup", "g")

    def wait(self, timeout=30):
        try:
            self.proc.wait(timeout=timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
        self.output = self.proc.stdout.read().decode(errors="replace")
        self.proc.stdout.close()
        if self.proc.stderr:
            self.errors = self.proc.stderr.read().decode(errors="replace")
            self.proc.stderr.close()
        if self.proc.returncode < 0:
            # Ended by a signal: a crash, or a sanitizer's report (which
            # aborts).  What korvi printed says which.
            sys.stderr.write(self.output + self.errors)
            self.show_backtrace()
        return self.proc.returncode

    def show_backtrace(self):
        """Writes every thread's stack from the core a crash left in korvi's
        folder, when gdb is at hand (a crash that comes once in hundreds of
        runs is then found from the test's output alone)."""
        cores = [name for name in os.listdir(self.cwd) if re.match(r"core(\.\d+)?$", name)]
        gdb = shutil.which("gdb")
        if not cores or not gdb:
            return
        try:
            trace = subprocess.run([gdb, "-batch", "-nx", "-ex", "thread apply all bt 30",
                                    shutil.which(KORVI) or KORVI, os.path.join(self.cwd, cores[0])],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   timeout=300).stdout
        except subprocess.TimeoutExpired:
            trace = "gdb took too long\n"
        sys.stderr.write("korvi's stacks at the crash:\n" + trace)

    def quit(self, timeout=30):
        """Holds Escape until korvi has ended; returns its exit status."""
        self.xdo("keydown", "Escape")
        try:
            return self.wait(timeout)
        finally:
            self.xdo("keyup", "Escape")

    def report(self):
        """(frames, seconds, fps) of the one exit report shown."""
        messages = self.folder.messages()
        reports = [m for m in messages if REPORT.match(m)]
        if len(messages) != 1 or len(reports) != 1:
            raise AssertionError("expected one report, got %r" % messages)
        match = REPORT.match(reports[0])
        return int(match.group(1)), int(match.group(2)), float(match.group(3))


class KorviTestCase(unittest.TestCase):
    """One X server for the test class; a fresh folder for every test."""

    @classmethod
    def setUpClass(cls):
        cls.x = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def setUp(self):
        self.folder = Folder()
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            if run.proc and run.proc.poll() is None:
                run.proc.kill()
                run.proc.wait()
            elif run.proc and not run.proc.stdout.closed:
                run.wait()  # shows the output of a run that ended by a signal
        self.folder.remove()

    def korvi(self, probe=None, first_frame=True, preload=None):
        """Starts korvi in the test's folder; PROBE preloads gl_probe with
        those settings, PRELOAD (library, settings) another library."""
        run = Korvi(self.x, self.folder)
        if probe is not None:
            run.use_gl_probe(probe)
        if preload is not None:
            run.use_preload(*preload)
        self.runs.append(run)
        return run.start(first_frame)
