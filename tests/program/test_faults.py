"""The real program under faults: stop signals in every state it can be in,
its X display going away, a full disk, and a korvi.ini it may not write.
Whatever happens, korvi.ini is either left exactly as it was or holds all
five keys with every other byte kept."""
import errno
import os
import signal
import stat
import sys
import threading
import time
import unittest

from korvi_driver import (GL_PROBE, Folder, Korvi, KorviTestCase, XServer, grid_from, tries,
                          small_disk, wait_until, waiting_on_a_pipe)

# The settings file a user wrote by hand, in Latin-1, with keys missing.
LATIN1 = b"# R\xe9glages de l'\xe9cran \xa9 2003\n"
PARTIAL = LATIN1 + b"Color_depth = 16\nWidth = 640\n\n[korvi-test]\nnote = \xe9t\xe9\n"
# The same after a run that wrote it: the missing keys on top, in their order.
PARTIAL_SAVED = b"Fullscreen = 0\nHeight = 480\nUse_hardware = 1\n" + PARTIAL
COMPLETE = LATIN1 + (b"Color_depth = 16\nFullscreen = 0\nWidth = 640\nHeight = 480\n"
                     b"Use_hardware = 1\n\n[korvi-test]\nnote = \xe9t\xe9\n")
DISPLAY_LOST = "korvi: lost the connection to the X display\n"
NOT_REGULAR = "korvi: korvi.ini is not a regular file; using the default settings\n"
TOO_LARGE = "korvi: korvi.ini is larger than 1 MiB; using the default settings\n"
# How long a stop may take here before the test calls it a hang: the viewer
# itself takes well under 100 ms (bench/program/stop_latency.py), but the
# machine is shared, and the sanitizer build checks for leaks at exit (half
# a second to a second and a half under load).  A backlog worked off to its
# end would take 30 seconds.
STOP_LIMIT = 10.0
# Likewise for a lost display, which the viewer itself takes well under a
# second to notice and end on (without the leak check: it ends at once).
LOST_DISPLAY_LIMIT = 5.0


def said(run):
    """The lines korvi itself printed on standard error (a sanitizer build
    adds its own at exit)."""
    return [line for line in run.errors.splitlines(True) if line.startswith("korvi: ")]


def read_bytes(folder, name="korvi.ini"):
    with open(os.path.join(folder.path, name), "rb") as f:
        return f.read()


def temporaries(path):
    """Temporary files of the safe write left in the folder PATH."""
    return [n for n in os.listdir(path) if n.startswith(".korvi.ini.")]


def reading(pid, path):
    """Whether the process's main thread waits in read(2) on the file
    PATH."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
        return (fields[0] == "0" and
                os.readlink("/proc/%d/fd/%d" % (pid, int(fields[1], 16))) == path)
    except (OSError, IndexError, ValueError):
        return False


def ignoring(number):
    """A command prefix that runs its command with the signal NUMBER
    ignored, as nohup does with SIGHUP."""
    return [sys.executable, "-c",
            "import os, signal, sys\n"
            "signal.signal(int(sys.argv[1]), signal.SIG_IGN)\n"
            "os.execvp(sys.argv[2], sys.argv[2:])", str(number)]


def signal_masks(pid):
    """The process's ignored and caught signals, as sets of numbers."""
    masks = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in ("SigIgn", "SigCgt"):
                bits = int(value, 16)
                masks[name] = {n for n in range(1, 65) if bits >> (n - 1) & 1}
    return masks["SigIgn"], masks["SigCgt"]


class Trickle:
    """A writer of the named pipe PATH that sends the first COUNT bytes of
    DATA as soon as a reader opens it, then pauses until closed."""

    def __init__(self, path, data, count=100):
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.write, args=(path, data[:count]))
        self.thread.start()

    def write(self, path, data):
        fd = None
        while fd is None and not self.done.is_set():
            try:
                fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            except OSError as error:  # ENXIO: no reader yet
                if error.errno != errno.ENXIO:
                    raise
                self.done.wait(0.02)
        if fd is not None:
            os.write(fd, data)
            self.done.wait()
            os.close(fd)

    def close(self):
        self.done.set()
        self.thread.join()


class StopSignals(KorviTestCase):
    """SIGTERM, SIGINT and SIGHUP end the run as Escape does, without the
    report: status 128 + n, korvi.ini saved, whatever the viewer was doing."""

    def setUp(self):
        super().setUp()
        self.folder.write_grids(grid_from(lambda r, c: (r - 90) * 100.0))
        self.folder.write("korvi.ini", PARTIAL)

    def stop(self, run, number):
        started = time.time()
        os.kill(run.proc.pid, number)
        status = run.wait(timeout=60)
        elapsed = time.time() - started
        self.assertEqual(128 + number, status, run.output + run.errors)
        self.assertLess(elapsed, STOP_LIMIT)
        self.assertEqual([], self.folder.messages(), "no report")
        self.assertEqual(PARTIAL_SAVED, read_bytes(self.folder))
        self.assertEqual([], temporaries(self.folder.path))
        self.folder.write("korvi.ini", PARTIAL)

    def test_idle(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name):
                run = self.korvi()  # once the first frame is shown
                self.assertIsNotNone(run.window)
                self.stop(run, number)

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_while_the_globe_works_off_a_backlog_of_repaints(self):
        """The globe's counter stands still in the terrain view; back in the
        globe with P held, every tick of the backlog repaints the map, here
        200 ms each: 150 ticks, 30 seconds of work, which the signal cuts
        short between two ticks (and in the middle of an upload).  Home and
        End are held until they have shown: the terrain, then the
        repaints."""
        log = os.path.join(self.folder.path, "uploads")
        under_way = lambda: os.path.getsize(log) >= 2 * len("upload\n")
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                run = self.korvi(probe={"KORVI_SLOW_UPLOAD_MS": "200",
                                        "KORVI_UPLOAD_LOG": log})
                self.assertIsNotNone(run.window)
                run.hold_until_changed("Home", run.screenshot())
                time.sleep(3.0)  # the backlog: 150 ticks
                run.xdo("keydown", "p")
                try:
                    with open(log, "w"):
                        pass
                    for _ in tries():
                        run.hold("End")
                        if wait_until(under_way, "", timeout=5, check=False):
                            break
                    wait_until(under_way, "the backlog's repaints are under way")
                    self.stop(run, number)
                finally:
                    run.xdo("keyup", "p")

    def test_while_the_loader_waits_for_a_grid_file(self):
        """A signal cuts the loader's wait short; it is no missing file, so
        the status is the signal's, not 9."""
        self.folder.gate("topo.dat")
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                run = self.korvi(first_frame=False)
                self.assertIsNotNone(run.window)
                wait_until(lambda: waiting_on_a_pipe(run.proc.pid),
                           "the loader waits on the pipe")
                self.stop(run, number)

    def test_while_the_loader_reads_a_grid_file_that_trickles(self):
        """The pipe's writer sends 100 bytes and then pauses: the signal cuts
        the loader's read short, and the loader gives up instead of taking
        the cut read for the end of the file and waiting on."""
        self.folder.gate("topo.dat")
        path, data = self.folder.gated
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                run = self.korvi(first_frame=False)
                writer = Trickle(path, data)
                try:
                    self.assertIsNotNone(run.window)
                    wait_until(lambda: reading(run.proc.pid, path),
                               "the loader waits in a read of the pipe")
                    self.stop(run, number)
                finally:
                    writer.close()

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_a_signal_it_was_started_with_ignored_stays_ignored(self):
        """Started with SIGHUP ignored (nohup) or SIGINT ignored (a shell's
        background job), korvi leaves that signal ignored and catches the
        other two: the signal sent, it goes on drawing (P held repaints the
        map) and ends on Escape with its report and status 0."""
        log = os.path.join(self.folder.path, "uploads")
        stops = {signal.SIGTERM, signal.SIGINT, signal.SIGHUP}
        for number in (signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                run = Korvi(self.x, self.folder)
                run.prefix = ignoring(number)
                run.use_gl_probe({"KORVI_UPLOAD_LOG": log})
                self.runs.append(run)
                run.start()
                self.assertIsNotNone(run.window)
                ignored, caught = signal_masks(run.proc.pid)
                self.assertIn(number, ignored)
                self.assertEqual(stops - {number}, stops & caught)
                os.kill(run.proc.pid, number)
                with open(log, "w"):
                    pass
                run.xdo("keydown", "p")
                try:
                    wait_until(lambda: os.path.getsize(log) > 0,
                               "a frame after the signal repaints the map")
                finally:
                    run.xdo("keyup", "p")
                self.assertEqual(0, run.quit(), run.output + run.errors)
                run.report()
                self.assertEqual(PARTIAL_SAVED, read_bytes(self.folder))
                self.folder.write("korvi.ini", PARTIAL)
                os.unlink(self.folder.messages_file)


class LostDisplay(unittest.TestCase):
    """The X server goes away under the viewer, in either view: it ends at
    once with status 1 and one line on standard error, and leaves korvi.ini
    as it was (there is nothing left to close and nobody to tell)."""

    def test_the_x_server_killed_in_each_view(self):
        for view in ("globe", "terrain"):
            with self.subTest(view):
                xserver = XServer()
                folder = Folder()
                run = None
                try:
                    folder.write_grids(grid_from(lambda r, c: float(c)))
                    folder.write("korvi.ini", PARTIAL)
                    run = Korvi(xserver, folder)
                    run.split_errors = True
                    run.start()
                    self.assertIsNotNone(run.window)
                    if view == "terrain":
                        run.hold_until_changed("Home", run.screenshot())
                    started = time.time()
                    xserver.proc.kill()
                    xserver.proc.wait()
                    status = run.wait(timeout=60)
                    elapsed = time.time() - started
                    self.assertEqual(1, status, run.output + run.errors)
                    self.assertLess(elapsed, LOST_DISPLAY_LIMIT)
                    self.assertEqual([DISPLAY_LOST], said(run))
                    self.assertEqual(PARTIAL, read_bytes(folder))
                    self.assertEqual([], temporaries(folder.path))
                finally:
                    if run and run.proc and run.proc.poll() is None:
                        run.proc.kill()
                        run.wait()
                    xserver.close()
                    folder.remove()


class SettingsFile(KorviTestCase):
    """korvi.ini is written only when a key is missing, never cut short,
    never mangled, and never against its owner's will."""

    def setUp(self):
        super().setUp()
        self.folder.write_grids(grid_from(lambda r, c: float(r)))

    def quit_after_a_frame(self, run):
        """Escape once the first frame is shown (run.start waits for it)."""
        self.assertIsNotNone(run.window, "no window")
        self.assertEqual(0, run.quit(), run.output + run.errors)
        run.report()

    def test_latin1_bytes_are_kept(self):
        for name, old, expected in (("complete: not written", COMPLETE, COMPLETE),
                                    ("keys missing: added", PARTIAL, PARTIAL_SAVED)):
            with self.subTest(name):
                self.folder.write("korvi.ini", old)
                inode = os.stat(os.path.join(self.folder.path, "korvi.ini")).st_ino
                self.quit_after_a_frame(self.korvi())
                self.assertEqual(expected, read_bytes(self.folder))
                replaced = os.stat(os.path.join(self.folder.path, "korvi.ini")).st_ino != inode
                self.assertEqual(old != expected, replaced)
                os.unlink(self.folder.messages_file)

    def test_a_full_disk_leaves_the_old_file_whole(self):
        """korvi runs in a small tmpfs that is full: the new korvi.ini cannot
        be written, and the old one stays whole, every key in it."""
        with small_disk(self, self.folder, "64k") as disk:
            # A 4 KB file whose last key matters, and one key missing.
            old = (b"# screen\n" * 450 + b"Fullscreen = 0\nWidth = 640\nHeight = 480\n"
                   b"Color_depth = 32\n")
            with open(os.path.join(disk, "korvi.ini"), "wb") as f:
                f.write(old)
            filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
            try:
                while os.write(filler, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass  # the disk is full
            finally:
                os.close(filler)
            run = Korvi(self.x, self.folder)
            run.split_errors = True
            run.cwd = disk
            self.runs.append(run)
            run.start()
            self.quit_after_a_frame(run)
            with open(os.path.join(disk, "korvi.ini"), "rb") as f:
                self.assertEqual(old, f.read())
            self.assertEqual([], temporaries(disk))
            self.assertEqual(["korvi: could not save the settings in korvi.ini: "
                              "No space left on device\n"], said(run))

    def test_a_file_it_may_not_write_stays_unchanged(self):
        """Run as an unprivileged user (when the tests run as root), and as
        root, who may write anything but is held to the file's mode."""
        privileged = os.geteuid() == 0
        nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        cases = [
            # name, file mode, folder writable by korvi, as root, message
            ("read-only file", 0o444, True, False, ""),
            ("unreadable file", 0o200, True, False, "Permission denied"),
            ("folder it cannot write", 0o666, False, False, "Permission denied"),
            ("read-only file, as root", 0o444, True, True, ""),
        ]
        for name, mode, folder_writable, as_root, message in cases:
            if as_root and not privileged:
                continue
            with self.subTest(name):
                path = os.path.join(self.folder.path, "korvi.ini")
                if os.path.exists(path):
                    os.chmod(path, 0o600)
                self.folder.write("korvi.ini", PARTIAL)
                os.chmod(path, mode)
                self.folder.write("messages", "")
                os.chmod(self.folder.messages_file, 0o666)
                os.chmod(self.folder.path, 0o777 if folder_writable else 0o755)
                if privileged and not as_root:
                    owner = 65534 if folder_writable else 0
                    os.chown(self.folder.path, owner, owner)
                    os.chown(path, 65534, 65534)
                run = Korvi(self.x, self.folder)
                run.split_errors = True
                if privileged and not as_root:
                    run.prefix = nobody
                self.runs.append(run)
                self.quit_after_a_frame(run.start())
                os.chmod(path, 0o600)
                self.assertEqual(PARTIAL, read_bytes(self.folder))
                self.assertEqual([], temporaries(self.folder.path))
                expected = ["korvi: could not save the settings in korvi.ini: %s\n"
                            % message] if message else []
                self.assertEqual(expected, said(run))
                if privileged:
                    os.chown(self.folder.path, 0, 0)
                os.unlink(self.folder.messages_file)

    def zero_device(self):
        """A device that reads as endless zeros and that korvi may not
        replace even if it tried: as root, a copy of /dev/zero made in the
        test's folder (a failed fix then replaces only the copy); otherwise
        /dev/zero itself, whose folder an unprivileged user cannot write.
        None when the copy cannot be made or read (no mknod, a nodev
        mount)."""
        if os.geteuid() != 0:
            return "/dev/zero"
        device = os.path.join(self.folder.path, "zero")
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.stat("/dev/zero").st_rdev)
            with open(device, "rb") as f:
                if f.read(16) == bytes(16):
                    return device
        except OSError:
            pass
        return None

    def test_what_is_no_regular_file_is_neither_read_nor_written(self):
        """A named pipe would hold start-up in its open, a link to a device
        of zeros would be read until memory runs out, a file over 1 MiB is
        no settings file: korvi says so in one line, runs on the defaults
        (a 640 x 480 window), ends on Escape with status 0, and leaves each
        as it was."""
        path = os.path.join(self.folder.path, "korvi.ini")
        large = b"Width = 800\n" + b"#" * (1 << 20) + b"\n"
        for name, message in (("named pipe", NOT_REGULAR),
                              ("link to a device of zeros", NOT_REGULAR),
                              ("over 1 MiB", TOO_LARGE)):
            with self.subTest(name):
                if os.path.lexists(path):
                    os.unlink(path)
                if name == "named pipe":
                    os.mkfifo(path)
                    kept = lambda: stat.S_ISFIFO(os.lstat(path).st_mode)
                elif name == "over 1 MiB":
                    self.folder.write("korvi.ini", large)
                    kept = lambda: read_bytes(self.folder) == large
                else:
                    device = self.zero_device()
                    if device is None:
                        self.skipTest("no device of zeros that is safe to offer")
                    os.symlink(device, path)
                    rdev = os.stat(device).st_rdev
                    kept = lambda: (os.path.islink(path) and
                                    stat.S_ISCHR(os.lstat(device).st_mode) and
                                    os.lstat(device).st_rdev == rdev)
                run = Korvi(self.x, self.folder)
                run.split_errors = True
                self.runs.append(run)
                run.start()
                self.assertIsNotNone(run.window, "no window")
                self.assertEqual((640, 480), run.window_size())
                self.quit_after_a_frame(run)
                self.assertEqual([message], said(run))
                self.assertTrue(kept(), "korvi.ini is as it was")
                self.assertEqual([], temporaries(self.folder.path))
                os.unlink(self.folder.messages_file)


if __name__ == "__main__":
    unittest.main()
