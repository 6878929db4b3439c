"""How long the real viewer takes to end once told to: from a stop signal
(SIGTERM) to the end of the process, idle, while the globe works off a
backlog of slow repaints and while the loader waits on a pipe; and from the
X server's death to the end of the process.  The budget is 100 ms for a
signal and a second for a lost display; the tests only check for hangs.

Run by hand from tests/program (it uses the test driver), for example

    cd tests/program; b=$(pwd)/../../build
    KORVI_BIN=$b/src/app/korvi KORVI_GRID_BIN=$b/tools/gridtool/korvi-grid \\
    KORVI_GL_PROBE=$b/tests/program/libkorvi_gl_probe.so \\
    python3 ../../bench/program/stop_latency.py [TRIES]

Times are wall-clock and include the save of korvi.ini (a key is missing,
so every run writes it and flushes it to the disk) and Allegro's shutdown;
quote the load average that it prints with them.
"""
import os
import signal
import statistics
import sys
import time

sys.path.insert(0, os.getcwd())
from korvi_driver import Folder, Korvi, XServer, grid_from  # noqa: E402


def waiting_on_a_pipe(pid):
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return f.read().strip() == "wait_for_partner"
    except OSError:
        return False


def wait_until(condition, timeout=30):
    deadline = time.time() + timeout
    while not condition() and time.time() < deadline:
        time.sleep(0.01)


def new_folder():
    folder = Folder()
    folder.write_grids(grid_from(lambda r, c: (r - 90) * 100.0))
    folder.write("korvi.ini", "Width = 640\n")
    return folder


def time_to_end(run, kill):
    started = time.perf_counter()
    kill()
    run.proc.wait(timeout=60)
    elapsed = time.perf_counter() - started
    run.wait()
    return elapsed


def idle(xserver, folder):
    run = Korvi(xserver, folder).start()
    time.sleep(0.3)
    return time_to_end(run, lambda: os.kill(run.proc.pid, signal.SIGTERM))


def backlog(xserver, folder):
    log = os.path.join(folder.path, "uploads")
    run = Korvi(xserver, folder)
    run.use_gl_probe({"KORVI_SLOW_UPLOAD_MS": "200", "KORVI_UPLOAD_LOG": log})
    run.start()
    run.hold("Home")
    time.sleep(1.0)
    run.xdo("keydown", "p")
    try:
        open(log, "w").close()
        run.hold("End")
        wait_until(lambda: os.path.getsize(log) >= 14)
        return time_to_end(run, lambda: os.kill(run.proc.pid, signal.SIGTERM))
    finally:
        run.xdo("keyup", "p")


def loading(xserver, folder):
    folder.gate("topo.dat")
    run = Korvi(xserver, folder).start(first_frame=False)
    wait_until(lambda: waiting_on_a_pipe(run.proc.pid))
    return time_to_end(run, lambda: os.kill(run.proc.pid, signal.SIGTERM))


def display_lost(_, folder):
    own = XServer()
    try:
        run = Korvi(own, folder).start()
        time.sleep(0.3)
        return time_to_end(run, own.proc.kill)
    finally:
        own.close()


def main():
    tries = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    xserver = XServer()
    try:
        for name, case in (("SIGTERM, idle", idle), ("SIGTERM, backlog of repaints", backlog),
                           ("SIGTERM, loader waiting", loading),
                           ("X server killed", display_lost)):
            times = []
            for _ in range(tries):
                folder = new_folder()
                try:
                    times.append(case(xserver, folder) * 1000)
                finally:
                    folder.remove()
            print("%-30s median %6.1f ms  max %6.1f ms  (%d tries)"
                  % (name, statistics.median(times), max(times), tries))
    finally:
        xserver.close()
    print("load average: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
