"""A run's folder for the tests of the real korvi: grid files made for the
test, korvi.ini, the stub that records Allegro's message boxes, and a
small disk to fill.  korvi_driver takes these in, so tests import them
from there."""
import contextlib
import errno
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time

GRID_TOOL = os.environ.get("KORVI_GRID_BIN", "korvi-grid")
GRID_COLS = 360
GRID_ROWS = 180

STUB_XMESSAGE = """#!/bin/sh
for last in "$@"; do :; done
printf '%s\\0' "$last" >> "$KORVI_MESSAGES"
exit 101
"""


def grid_bytes(values, lo=None, hi=None):
    """A grid file's bytes from 64,800 values in elevation units (row-major,
    row 0 first); the header holds the given bounds or the true ones."""
    stored = [int(round(v * 1000)) for v in values]
    lo_s = int(round(lo * 1000)) if lo is not None else min(stored)
    hi_s = int(round(hi * 1000)) if hi is not None else max(stored)
    return struct.pack("<%di" % (len(stored) + 2), lo_s, hi_s, *stored)


def grid_from(function):
    """64,800 values, function(row, column) for each cell."""
    return [function(r, c) for r in range(GRID_ROWS) for c in range(GRID_COLS)]


class Folder:
    """A working folder for one run: grid files, korvi.ini, the stub."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="korvi-run-")
        self.bin = os.path.join(self.path, "bin")
        os.mkdir(self.bin)
        stub = os.path.join(self.bin, "xmessage")
        with open(stub, "w") as f:
            f.write(STUB_XMESSAGE)
        os.chmod(stub, 0o755)
        self.messages_file = os.path.join(self.path, "messages")

    def write(self, name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(self.path, name), mode) as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.path, name)) as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.path, name))

    def write_grids(self, topo, inertia=None, albedo=None):
        """Grid files from value lists or ready bytes; missing layers copy
        the elevation."""
        for name, grid in (("topo.dat", topo), ("inertia.dat", inertia or topo),
                           ("albedo.dat", albedo or topo)):
            self.write(name, grid if isinstance(grid, bytes) else grid_bytes(grid))

    def gate(self, name):
        """Turns the grid file NAME into a named pipe that korvi's loader
        blocks on until open_gate() writes the file's bytes into it: the
        window is then open and the keyboard installed, but no frame has
        run."""
        path = os.path.join(self.path, name)
        with open(path, "rb") as f:
            self.gated = (path, f.read())
        os.unlink(path)
        os.mkfifo(path)

    def open_gate(self, timeout=30):
        """Writes the gated file's bytes into its pipe; fails if no reader
        opens the pipe within TIMEOUT seconds (korvi has ended before its
        loader reached the file)."""
        path, data = self.gated
        deadline = time.time() + timeout
        while True:
            try:
                fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as error:  # ENXIO: no reader yet
                if error.errno != errno.ENXIO or time.time() > deadline:
                    raise
                time.sleep(0.05)
        os.set_blocking(fd, True)
        with os.fdopen(fd, "wb") as pipe:
            pipe.write(data)

    def write_default_planet(self):
        subprocess.run([GRID_TOOL, "synth", self.path], check=True,
                       stdout=subprocess.DEVNULL)

    def messages(self):
        if not os.path.exists(self.messages_file):
            return []
        with open(self.messages_file) as f:
            return [m for m in f.read().split("\0") if m]

    def settings(self):
        """korvi.ini's keys before the first section, as integers."""
        values = {}
        for line in self.read("korvi.ini").splitlines():
            if line.startswith("["):
                break
            match = re.match(r"\s*(\w+)\s*=\s*(\S+)", line)
            if match:
                values[match.group(1)] = int(match.group(2))
        return values

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


@contextlib.contextmanager
def small_disk(test, folder, size):
    """A tmpfs of SIZE (e.g. "64k") mounted at FOLDER/disk for the block, with
    links to the folder's grid files in it; skips TEST where mounting is not
    allowed.  Yields the disk's path."""
    disk = os.path.join(folder.path, "disk")
    os.mkdir(disk)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", disk],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if mounted.returncode != 0:
        test.skipTest("mounting a tmpfs is not allowed here: " + mounted.stdout.strip())
    try:
        for name in ("albedo.dat", "inertia.dat", "topo.dat"):
            os.symlink(os.path.join(folder.path, name), os.path.join(disk, name))
        yield disk
    finally:
        subprocess.run(["umount", "-l", disk])
