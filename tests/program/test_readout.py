"""The readout of the real program: the window title names the cell under
the pointer (globe) or the camera (terrain), its values, the water level and
the flooded share, and F12 saves the window as a PNG.

The planet encodes the cell in its values: the elevation of a cell is 100
times its column and its thermal inertia its row, so the grey the globe
shows under the pointer tells which column (layer 1) and which row (layer 2)
the screen shows there, to compare with the cell the title names.  The
headers' minima lie below the data, so no cell is painted black: black in
the disc is the open cap.
"""
import os
import re
import subprocess
import time
import unittest

from korvi_driver import (GRID_TOOL, KorviTestCase, Picture, grid_bytes, grid_from, lit_disc)

TITLE = re.compile(r"^korvi: (\d+\.5)([NS]) (\d+\.5)([EW])  elevation (\S+)  inertia (\S+)  "
                   r"albedo (\S+)  \|  water (-?\d+)  (\d+\.\d)% flooded$")
NO_CELL = re.compile(r"^korvi: water (-?\d+)  (\d+\.\d)% flooded$")


def albedo_of(row, column):
    return ((row * 7 + column) % 5) / 10


ELEVATION_LO, ELEVATION_HI = -1000, 35900
INERTIA_LO, INERTIA_HI = -20, 179


def write_planet(folder):
    folder.write_grids(
        grid_bytes(grid_from(lambda r, c: 100 * c), lo=ELEVATION_LO, hi=ELEVATION_HI),
        inertia=grid_bytes(grid_from(lambda r, c: r), lo=INERTIA_LO, hi=INERTIA_HI),
        albedo=grid_bytes(grid_from(albedo_of)))


def grey(value, lo, hi):
    return (value - lo) / (hi - lo) * 255


def cell_of(match):
    """(row, column) that the title's latitude and longitude name."""
    lat, ns, lon, ew = float(match.group(1)), match.group(2), float(match.group(3)), match.group(4)
    row = 89.5 - lat if ns == "N" else 89.5 + lat
    column = lon - 0.5 if ew == "W" else 359.5 - lon
    return int(row), int(column)


def is_pointer(p):
    """The pointer: cyan at half strength over whatever lies beneath."""
    return p[1] - p[0] > 90 and p[2] - p[0] > 90 and abs(p[1] - p[2]) < 20


def shown_grey(picture, near_x, near_y):
    """The grey just left of the pointer's tip (found near where it was
    sent), which its triangle leaves uncovered."""
    tip = [(x, y) for y in range(max(0, near_y - 40), min(picture.height, near_y + 40))
           for x in range(max(0, near_x - 40), min(picture.width, near_x + 40))
           if is_pointer(picture.pixel(x, y))]
    assert tip, "no pointer near %d, %d" % (near_x, near_y)
    x, y = min(x for x, _ in tip), min(y for _, y in tip)
    return sum(picture.pixel(x - 2, y)) / 3


def steady_title(run, seconds=0.3):
    """The title once it has stayed the same for SECONDS."""
    title, since = run.title(), time.time()
    deadline = since + 15
    while time.time() - since < seconds and time.time() < deadline:
        time.sleep(0.05)
        now = run.title()
        if now != title:
            title, since = now, time.time()
    return title


def look_under_pointer(run, layer, x, y):
    """The title and the grey left of the pointer's tip with LAYER shown,
    from a screenshot during which the title stayed as it was."""
    run.hold(layer)
    for _ in range(5):
        title = steady_title(run)
        picture = run.screenshot_without_grid()
        if run.title() == title:
            break
    return title, shown_grey(picture, x, y)


def open_cap(picture):
    """The black pixels inside the lit disc: where the open cap shows the
    sphere's inside, whose faces are culled."""
    cx, cy, radius = lit_disc(picture)
    return [(x, y) for y in range(int(cy - radius), int(cy + radius), 2)
            for x in range(int(cx - radius), int(cx + radius), 2)
            if (x - cx) ** 2 + (y - cy) ** 2 < (0.9 * radius) ** 2
            and sum(picture.pixel(x, y)) < 12]


class Readout(KorviTestCase):
    def setUp(self):
        super().setUp()
        write_planet(self.folder)

    def start(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        return run

    def cell_title(self, run, title=None):
        """TITLE, or else the next title with a cell: checks that its values
        are the named cell's own; returns (match, row, column)."""
        title = title if title is not None else run.wait_for_title(TITLE.match)
        match = TITLE.match(title)
        self.assertTrue(match, title)
        row, column = cell_of(match)
        self.assertEqual((float(match.group(5)), float(match.group(6)), float(match.group(7))),
                         (100 * column, row, albedo_of(row, column)), match.group(0))
        return match, row, column

    def test_the_title_names_the_cell_the_screen_shows(self):
        run = self.start()
        run.face_globe()
        cx, cy, radius = lit_disc(run.screenshot_without_grid())
        # Up and left of the middle, and far up on the right, where the
        # band's stretch over 80 N ... 80 S shows most.
        for fx, fy in ((-0.3, -0.35), (0.4, -0.6)):
            x, y = round(cx + fx * radius), round(cy + fy * radius)
            run.park_mouse()
            run.move_mouse(x, y)
            title, column_grey = look_under_pointer(run, "1", x, y)
            again, row_grey = look_under_pointer(run, "2", x, y)
            self.assertEqual(title, again)
            _, row, column = self.cell_title(run, title)
            # A grey level is 1.5 columns or 0.8 of a row.
            self.assertLess(abs(column_grey - grey(100 * column, ELEVATION_LO, ELEVATION_HI)), 4,
                            "column %d" % column)
            self.assertLess(abs(row_grey - grey(row, INERTIA_LO, INERTIA_HI)), 4, "row %d" % row)

        run.park_mouse()  # the window's corner, off the globe
        self.assertEqual(run.wait_for_title(NO_CELL.match), "korvi: water 0  0.0% flooded")

        run.hold("p", 0.3)
        match = NO_CELL.match(run.wait_for_title(lambda t: not t.startswith("korvi: water 0 ")))
        level = int(match.group(1))
        self.assertGreater(level, 0)
        tool = subprocess.run([GRID_TOOL, "flood", os.path.join(self.folder.path, "topo.dat"),
                               str(level)], check=True, stdout=subprocess.PIPE, text=True).stdout
        percent = float(re.search(r"flooded fraction of the surface: (\S+) %", tool).group(1))
        self.assertEqual(match.group(2), "%.1f" % percent)

        # Tilted, the open cap around the north pole shows as a hole in the
        # lit disc: there the title has no cell.
        run.hold("1")
        for _ in range(8):
            run.hold("Up", 0.08)  # a few ticks of 10 degrees, until the cap shows
            hole = open_cap(run.screenshot_without_grid())
            if len(hole) > 20:
                break
        self.assertGreater(len(hole), 20, "no open cap in view")
        cx, cy, radius = lit_disc(run.screenshot_without_grid())
        hx = round(sum(x for x, _ in hole) / len(hole))
        hy = round(sum(y for _, y in hole) / len(hole))
        run.park_mouse()
        run.move_mouse(hx, hy)
        self.assertRegex(steady_title(run), NO_CELL)
        run.move_mouse(0, round(radius * 0.9) if hy < cy else -round(radius * 0.9))
        self.cell_title(run)  # back on the band

        # The terrain view reads out the cell under the camera, which starts
        # at row 0, column 0; flying forward wraps it to the southern edge.
        run.hold("Home")
        self.cell_title(run, run.wait_for_title(lambda t: t.startswith("korvi: 89.5N 0.5W ")))
        run.xdo("mousedown", "3")
        run.hold("Up", 0.5)
        run.xdo("mouseup", "3")
        south = lambda t: TITLE.match(t) and cell_of(TITLE.match(t))[0] >= 170
        _, row, column = self.cell_title(run, run.wait_for_title(south))
        self.assertEqual(column, 0)

        run.hold("Down", 0.3)  # without the right button the camera stays
        self.assertEqual(cell_of(TITLE.match(steady_title(run))), (row, column))
        self.assertEqual(0, run.quit())

    def test_the_title_changes_only_when_its_text_does_at_most_ten_times_a_second(self):
        run = self.start()
        run.face_globe()
        run.park_mouse()
        run.move_mouse(200, 140)
        time.sleep(0.3)

        def changes(seconds, action):
            spy = subprocess.Popen(["xprop", "-spy", "-id", run.window, "WM_NAME"], env=run.env,
                                   stdout=subprocess.PIPE, text=True)
            time.sleep(0.3)  # xprop prints the title once as it starts
            end = time.time() + seconds
            while time.time() < end:
                action()
            time.sleep(0.3)
            spy.terminate()
            return len(spy.communicate()[0].splitlines()) - 1

        # Back and forth over 120 pixels: a new cell every few pixels, many
        # times a second.
        sweep = iter(([12] * 10 + [-12] * 10) * 100)
        moved = changes(2.0, lambda: run.xdo("mousemove_relative", "--", str(next(sweep)), "0"))
        self.assertGreater(moved, 2)
        self.assertLessEqual(moved, 2.6 * 10 + 1)
        self.assertEqual(changes(1.0, lambda: time.sleep(0.05)), 0)
        self.assertEqual(0, run.quit())

    def test_f12_saves_the_screen_never_over_a_file(self):
        self.folder.write("korvi-0001.png", "keep")
        run = self.start()
        run.face_globe()
        run.park_mouse()
        run.move_mouse(300, 200)
        run.hold("F12", 1.2)  # longer than X's key repeat delay: still one picture
        self.assertEqual(run.wait_for_title(lambda t: "saved" in t), "korvi: saved korvi-0002.png")
        screen = run.screenshot()
        saved = Picture(subprocess.run(["/usr/bin/convert", os.path.join(self.folder.path,
                                        "korvi-0002.png"), "-depth", "8", "ppm:-"],
                                       check=True, stdout=subprocess.PIPE).stdout)
        self.assertEqual((saved.width, saved.height), (screen.width, screen.height))
        differ = sum(1 for i in range(0, len(screen.data), 3)
                     if screen.data[i:i + 3] != saved.data[i:i + 3])
        self.assertLessEqual(differ, screen.width * screen.height // 1000)
        self.assertEqual(self.folder.read("korvi-0001.png"), "keep")
        self.assertFalse(self.folder.exists("korvi-0003.png"))

        # Back to the readout after two seconds; the next press takes the
        # next number.
        run.wait_for_title(TITLE.match, timeout=5)
        run.hold("F12")
        run.wait_for_title(lambda t: t == "korvi: saved korvi-0003.png")
        self.assertEqual(0, run.quit())
        run.report()

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run korvi as another user")
    def test_read_only_folder_as_another_user(self):
        # The folder and its files stay root's: readable, not writable.
        for name in os.listdir(self.folder.path):
            os.chmod(os.path.join(self.folder.path, name), 0o755)
        os.chmod(self.folder.path, 0o755)
        self.folder.write("messages", "")
        os.chmod(self.folder.messages_file, 0o666)
        run = self.korvi_as_nobody()
        run.park_mouse()
        run.move_mouse(300, 200)
        run.hold("F12")
        self.assertEqual(run.wait_for_title(lambda t: "could not" in t),
                         "korvi: could not save korvi-0001.png: Permission denied")
        run.wait_for_title(lambda t: "could not" not in t, timeout=5)  # it goes on
        self.assertFalse([n for n in os.listdir(self.folder.path) if "korvi-" in n])
        self.assertEqual(0, run.quit())
        run.report()

    def korvi_as_nobody(self):
        from korvi_driver import Korvi
        run = Korvi(self.x, self.folder)
        run.prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        self.runs.append(run)
        run.start()
        self.assertIsNotNone(run.window, "no window appeared")
        return run


if __name__ == "__main__":
    unittest.main()
