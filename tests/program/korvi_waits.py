"""The program tests' X server and their ways of waiting: an Xvfb of each
test's own that never resets, and polls that give a loaded machine the
time it needs (tries, wait_until) instead of a fixed sleep."""
import os
import subprocess
import time


class XServer:
    """An Xvfb display that lives as long as the object is open.  It never
    resets: by default an X server resets when its last client leaves and
    drops connections that arrive meanwhile, which would fail a start-up
    at random between two runs."""

    def __init__(self, width=1024, height=768, depth=24):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
             "-screen", "0", "%dx%dx%d" % (width, height, depth)],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def tries(timeout=60):
    """Counts the tries of something that may take a few on a loaded
    machine (0, 1, 2, ...) until TIMEOUT seconds have passed; at least
    one.  The caller breaks out once it has what it needs, and its
    assertion after the loop says what never came."""
    deadline = time.time() + timeout
    count = 0
    while count == 0 or time.time() < deadline:
        yield count
        count += 1


def wait_until(condition, what, timeout=30, check=True):
    """Polls CONDITION until it holds; fails saying WHAT never came after
    TIMEOUT seconds (returns False, unless CHECK)."""
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline:
            if not check:
                return False
            raise AssertionError("timed out waiting until " + what)
        time.sleep(0.02)
    return True


def waiting_on_a_pipe(pid):
    """Whether the process waits in the open of a named pipe that nobody
    writes."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return f.read().strip() == "wait_for_partner"
    except OSError:
        return False
