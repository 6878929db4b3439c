"""The readout of the real program: the window title names the cell under
the pointer (globe) or the camera (terrain), its values, the water level and
the flooded share, and F12 saves the window as a PNG; bare and under a
window manager, in any locale.

The planet names its cells in its greys: the elevation of a cell climbs by
20 grey levels a column through each run of ten columns (40, 60, ... 220,
then 40 again), and its thermal inertia likewise by rows, with headers of 0
and 255, so that a value is its own grey.  The grey under the pointer's tip
with layer 1 shown tells the column the screen shows there, with layer 2
the row: a neighbouring column or row differs by 20 levels, and the map's
filtering (180 rows stretched into 256 texels by area, then the texture's
linear filter) mixes in at most 0.57 of a neighbour, so the grey lies
within 11.25 levels of the shown cell's own (within a run of ten; where a
run ends and the next begins, the mix cannot tell).  The headers' minima lie below
the data, so no cell is painted black: black in the disc is the open cap.
"""
import os
import re
import subprocess
import time
import unittest

from korvi_driver import (GRID_TOOL, Korvi, KorviTestCase, Picture, grid_bytes, grid_from,
                          lit_disc, small_disk, tries, water_level)

# The water's part: its figures once the globe shows the water, else a note.
WATER = r"water (-?\d+)(?:  (\d+\.\d)% flooded  GEL (\d+) m| \(not shown: P or O\))$"
TITLE = re.compile(r"^korvi: (\d+\.5)([NS]) (\d+\.5)([EW])  elevation (\S+)  inertia (\S+)  "
                   r"albedo (\S+)  \|  " + WATER)
NO_CELL = re.compile(r"^korvi: " + WATER)
# A locale whose numbers have a decimal comma and whose messages are not
# English (from the package locales-all).
COMMA_LOCALE = "de_DE.UTF-8"


def albedo_of(row, column):
    return ((row * 7 + column) % 5) / 10


def run_grey(index):
    """The grey of column or row INDEX: 40 ... 220 through each run of ten."""
    return 40 + 20 * (index % 10)


def write_planet(folder):
    folder.write_grids(
        grid_bytes(grid_from(lambda r, c: run_grey(c)), lo=0, hi=255),
        inertia=grid_bytes(grid_from(lambda r, c: run_grey(r)), lo=0, hi=255),
        albedo=grid_bytes(grid_from(albedo_of)))


def png_text(path):
    """The tEXt chunks of the PNG at PATH, keyword to text."""
    with open(path, "rb") as f:
        data = f.read()
    text, at = {}, 8
    while at + 8 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            text[key.decode("latin-1")] = value.decode("latin-1")
        at += 12 + length
    return text


def cell_of(match):
    """(row, column) that the title's latitude and longitude name."""
    lat, ns, lon, ew = float(match.group(1)), match.group(2), float(match.group(3)), match.group(4)
    row = 89.5 - lat if ns == "N" else 89.5 + lat
    column = lon - 0.5 if ew == "W" else 359.5 - lon
    return int(row), int(column)


def is_pointer(p):
    """The pointer: cyan at half strength over whatever lies beneath."""
    return p[1] - p[0] > 90 and p[2] - p[0] > 90 and abs(p[1] - p[2]) < 20


def tip_grey(picture, near_x=None, near_y=None):
    """The grey of the map at the pointer's tip (found near where it was
    sent, or anywhere): the pixel the tip lies in, which the title's cell is
    picked at, shows the map at half strength under the pointer's cyan, so
    its red is half the map's grey."""
    if near_x is None:
        coarse = [(x, y) for y in range(0, picture.height, 3) for x in range(0, picture.width, 3)
                  if is_pointer(picture.pixel(x, y))]
        if not coarse:
            return None  # at the window's edge, where little of it shows
        near_x, near_y = coarse[0]
    tip = [(x, y) for y in range(max(0, near_y - 40), min(picture.height, near_y + 40))
           for x in range(max(0, near_x - 40), min(picture.width, near_x + 40))
           if is_pointer(picture.pixel(x, y))]
    assert tip, "no pointer near %d, %d" % (near_x, near_y)
    top = min(y for _, y in tip)
    left = min(x for x, y in tip if y == top)
    return 2 * picture.pixel(left, top)[0]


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


def show_layer(run, layer, shown=None):
    """Holds the number key of LAYER until the screen no longer shows the
    picture SHOWN (the other layer's) and returns the new screenshot, taken
    without the grid while the title stayed as it was, and the title."""
    run.hold(layer)
    deadline = time.time() + 30
    while True:
        title = steady_title(run)
        picture = run.screenshot_without_grid()
        changed = shown is None or picture.data != shown.data
        if (changed and run.title() == title) or time.time() > deadline:
            return picture, title
        if not changed:
            run.hold(layer)


def look_under_pointer(run, layer, x=None, y=None, shown=None):
    """The title, the grey at the pointer's tip (near X, Y, or anywhere)
    and the screenshot, with LAYER shown instead of the picture SHOWN."""
    picture, title = show_layer(run, layer, shown)
    return title, tip_grey(picture, x, y), picture


def has_comma_locale():
    listed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, text=True).stdout.split()
    return COMMA_LOCALE.replace("UTF-8", "utf8") in listed


def open_cap(picture):
    """The black pixels inside the lit disc: where the open cap shows the
    sphere's inside, whose faces are culled."""
    cx, cy, radius = lit_disc(picture)
    return [(x, y) for y in range(int(cy - radius), int(cy + radius), 2)
            for x in range(int(cx - radius), int(cx + radius), 2)
            if (x - cx) ** 2 + (y - cy) ** 2 < (0.9 * radius) ** 2
            and sum(picture.pixel(x, y)) < 12]


class ReadoutChecks:
    """What the readout's tests check, bare or under a window manager."""

    def setUp(self):
        super().setUp()
        write_planet(self.folder)

    def start(self, locale=None):
        run = Korvi(self.x, self.folder)
        if locale:
            run.env["LC_ALL"] = locale
        self.runs.append(run)
        run.start()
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
                         (run_grey(column), run_grey(row), albedo_of(row, column)), match.group(0))
        return match, row, column

    def check_cells_under_pointer(self, run, points, anywhere=False):
        """For each point (fx, fy) of the globe's disc (in radii from its
        centre, fy downward), the title names the very cell the screen shows
        at the pointer's tip: its column's and its row's grey within 11.25
        levels (and a level or two for rounding) of the named cell's own.
        The pointer is moved by its motion until its tip is drawn at the
        point; or (ANYWHERE: under a window manager, where Allegro's pointer
        does not follow the X pointer's position faithfully) the X pointer
        is put at the point and the drawn tip is looked for anywhere."""
        before = run.screenshot_without_grid()
        cx, cy, radius = lit_disc(before)
        # Each layer is looked at once the screen has left the other.
        rows_shown = show_layer(run, "2", before)[0]
        judged = 0
        for fx, fy in points:
            x, y = round(cx + fx * radius), round(cy + fy * radius)
            if anywhere:
                run.point_inside(x, y)
                x = y = None
                rows_shown = run.screenshot_without_grid()
            else:
                rows_shown = run.move_pointer_to(x, y)
            title, column_grey, columns_shown = look_under_pointer(run, "1", x, y, rows_shown)
            again, row_grey, rows_shown = look_under_pointer(run, "2", x, y, columns_shown)
            self.assertEqual(title, again)
            if anywhere and (column_grey is None or row_grey is None or not TITLE.match(title)):
                continue  # the tip off the globe, or at the window's edge
            _, row, column = self.cell_title(run, title)
            for what, index, shown in (("column", column, column_grey), ("row", row, row_grey)):
                if index % 10 in (0, 9):
                    continue  # beside the end of a run, where the mix cannot tell
                judged += 1
                self.assertLessEqual(abs(shown - run_grey(index)), 13,
                                     "%s %d at %s, %s: grey %d, its own %d" %
                                     (what, index, x, y, shown, run_grey(index)))
        self.assertGreaterEqual(judged, 3 if anywhere else len(points))


class Readout(ReadoutChecks, KorviTestCase):
    def test_the_title_names_the_cell_the_screen_shows(self):
        run = self.start()
        run.face_globe()
        # Over the disc, where the band's stretch over 80 N ... 80 S and
        # the facets' tilt show most.
        self.check_cells_under_pointer(run, ((-0.3, -0.35), (0.1, -0.4), (0.45, -0.1),
                                             (0.3, 0.3), (-0.2, 0.45), (-0.5, 0.05)))

        run.park_mouse()  # the window's corner, off the globe
        # The grey globe shows no water: the title gives no figures for it.
        self.assertEqual(run.wait_for_title(NO_CELL.match), "korvi: water 0 (not shown: P or O)")

        match = NO_CELL.match(run.hold_until_title("p", lambda t: not t.startswith("korvi: water 0 "))
                              or "")
        self.assertTrue(match, "P raises the water")
        level = int(match.group(1))
        self.assertGreater(level, 0)
        tool = subprocess.run([GRID_TOOL, "flood", os.path.join(self.folder.path, "topo.dat"),
                               str(level)], check=True, stdout=subprocess.PIPE, text=True).stdout
        percent = float(re.search(r"flooded fraction of the surface: (\S+) %", tool).group(1))
        gel = float(re.search(r"global equivalent layer: (\S+) ", tool).group(1))
        self.assertEqual((match.group(2), match.group(3)), ("%.1f" % percent, "%.0f" % gel))
        # A grey layer hides the water again, and the title says so.
        self.assertIsNotNone(run.hold_until_title("1", lambda t: t.endswith(
            "korvi: water %d (not shown: P or O)" % level)), "1 shows no water")

        # Tilted, the open cap around the north pole shows as a hole in the
        # lit disc: there the title has no cell.
        run.hold("1")
        for _ in tries():
            run.hold("Up", 0.03)  # a tick or two of 10 degrees, until the cap shows
            tilted = run.screenshot_without_grid()
            hole = open_cap(tilted)
            if len(hole) > 20:
                break
        self.assertGreater(len(hole), 20, "no open cap in view")
        cx, cy, radius = lit_disc(tilted)
        hx = round(sum(x for x, _ in hole) / len(hole))
        hy = round(sum(y for _, y in hole) / len(hole))
        run.move_pointer_to(hx, hy)
        self.assertRegex(steady_title(run), NO_CELL)
        run.move_pointer_to(hx, hy + (round(radius * 0.9) if hy < cy else -round(radius * 0.9)))
        self.cell_title(run)  # back on the band

        # The terrain view reads out the cell under the camera, which starts
        # at row 0, column 0; flying forward wraps it to the southern edge.
        title = run.hold_until_title("Home", lambda t: t.startswith("korvi: 89.5N 0.5W "))
        self.assertIsNotNone(title, "Home shows the terrain")
        self.cell_title(run, title)
        south = lambda t: TITLE.match(t) and cell_of(TITLE.match(t))[0] >= 170
        for _ in tries():
            run.xdo("mousedown", "3")
            run.hold("Up", 0.3)  # a tick crosses the edge; 90 more, ten rows
            run.xdo("mouseup", "3")
            title = run.wait_for_title(south, timeout=3, check=False)
            if title:
                break
        self.assertIsNotNone(title, "Up flies across the northern edge")
        _, row, column = self.cell_title(run, title)
        self.assertEqual(column, 0)

        # Without the right button the camera stays: Down held with O, whose
        # falling water (raised above 0 before) shows that ticks ran with
        # Down held.
        level = water_level(title)
        title = run.hold_until_title(["Down", "o"], lambda t: water_level(t) < level)
        self.assertIsNotNone(title, "O lowers the water")
        self.assertEqual(cell_of(TITLE.match(steady_title(run))), (row, column))
        self.assertEqual(0, run.quit())

    def test_from_inside_the_globe_no_cell(self):
        """At the start the eye is at the globe's centre: every face it
        could see is a back face, culled, and the title names no cell."""
        run = self.start()
        run.move_pointer_to(320, 240)
        self.assertRegex(steady_title(run), NO_CELL)
        self.assertEqual(0, run.quit())

    def test_numbers_and_words_are_the_same_in_every_locale(self):
        if not has_comma_locale():
            self.skipTest(COMMA_LOCALE + " is not installed (locales-all)")
        run = self.start(locale=COMMA_LOCALE)
        run.face_globe()
        cx, cy, _ = lit_disc(run.screenshot_without_grid())
        # A cell whose albedo has decimals.
        run.move_pointer_to(round(cx), round(cy))
        title = run.wait_for_title(lambda t: TITLE.match(t) and "albedo 0 " not in t)
        self.assertNotIn(",", title)
        self.cell_title(run, title)
        title = run.hold_until_title("p", lambda t: "water 0 " not in t)
        self.assertIsNotNone(title, "P raises the water")
        self.assertNotIn(",", title)
        self.assertEqual(0, run.quit())
        frames, seconds, fps = run.report()
        self.assertRegex(self.folder.messages()[0], r"FPS: \d+\.\d{6}$")

    def test_the_title_changes_only_when_its_text_does_at_most_ten_times_a_second(self):
        run = self.start()
        run.face_globe()
        run.move_pointer_to(200, 140)
        steady_title(run)

        def changes(seconds, action):
            """How many times the title changes while ACTION is repeated for
            SECONDS and a little after, and for how long it was watched."""
            spy = subprocess.Popen(["xprop", "-spy", "-id", run.window, "WM_NAME"], env=run.env,
                                   stdout=subprocess.PIPE, text=True)
            spy.stdout.readline()  # xprop prints the title once as it starts
            started = time.time()
            end = started + seconds
            while time.time() < end:
                action()
            time.sleep(0.3)
            watched = time.time() - started
            spy.terminate()
            return len(spy.communicate()[0].splitlines()), watched

        # Back and forth over 120 pixels: a new cell every few pixels, many
        # times a second.
        sweep = iter(([12] * 10 + [-12] * 10) * 100)
        moved, watched = changes(2.0, lambda: run.xdo("mousemove_relative", "--",
                                                      str(next(sweep)), "0"))
        self.assertGreater(moved, 2)
        # At most ten a second: one at once, then one a tenth of a second.
        self.assertLessEqual(moved, watched * 10 + 1)
        self.assertEqual(changes(1.0, lambda: time.sleep(0.05))[0], 0)
        self.assertEqual(0, run.quit())

    def test_f12_saves_the_screen_never_over_a_file(self):
        self.folder.write("korvi-0001.png", "keep")
        run = self.start()
        run.face_globe()
        run.move_pointer_to(300, 200)
        # Longer than X's key repeat delay: still one picture.
        self.assertEqual(self.press_f12(run, "korvi-0002.png", 1.2, "saved"),
                         "korvi: saved korvi-0002.png")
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
        # The picture says what it shows.
        text = png_text(os.path.join(self.folder.path, "korvi-0002.png"))
        self.assertEqual(text.get("View"), "globe")
        self.assertEqual(text.get("Layer"), "elevation")
        self.assertEqual(text.get("Colour table"), "grey")
        self.assertEqual(text.get("Water level"), "0, not shown")
        self.assertRegex(text.get("Cell", ""), r"^\d+\.5[NS] \d+\.5[EW]$")
        self.assertTrue(TITLE.match(text.get("Title", "")), text)

        # Back to the readout after two seconds; the next press takes the
        # next number.
        run.wait_for_title(TITLE.match, timeout=5)
        self.assertEqual(self.press_f12(run, "korvi-0003.png"), "korvi: saved korvi-0003.png")
        self.assertEqual(0, run.quit())
        run.report()

    def press_f12(self, run, name, seconds=0.3, said="save"):
        """Holds F12 until the title has something to say about saving
        (SAID in it) or the picture NAME is in the folder korvi runs in,
        pressing it again only when neither shows after a while: a second
        picture would take the next number.  Returns the title."""
        for _ in tries():
            run.hold("F12", seconds)
            title = run.wait_for_title(lambda t: said in t, timeout=15, check=False)
            if title or os.path.exists(os.path.join(run.cwd, name)):
                break
        return title or run.wait_for_title(lambda t: said in t)

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run korvi as another user")
    def test_read_only_folder_as_another_user(self):
        # The folder and its files stay root's: readable, not writable.
        for name in os.listdir(self.folder.path):
            os.chmod(os.path.join(self.folder.path, name), 0o755)
        os.chmod(self.folder.path, 0o755)
        self.folder.write("messages", "")
        os.chmod(self.folder.messages_file, 0o666)
        run = self.korvi_as_nobody()
        self.assertEqual(self.press_f12(run, "korvi-0001.png", said="could not"),
                         "korvi: could not save korvi-0001.png: Permission denied")
        run.wait_for_title(lambda t: "could not" not in t, timeout=5)  # it goes on
        self.assertFalse([n for n in os.listdir(self.folder.path) if "korvi-" in n])
        self.assertEqual(0, run.quit())
        run.report()

    def test_f12_on_a_full_disk_keeps_no_picture(self):
        """korvi runs in a small tmpfs with less room left than a picture
        takes: F12 says why it could not save, and leaves nothing."""
        with small_disk(self, self.folder, "256k") as disk:
            with open(os.path.join(disk, "korvi.ini"), "w") as f:
                f.write("Color_depth = 16\nFullscreen = 0\nWidth = 640\nHeight = 480\n"
                        "Use_hardware = 1\n")
            # 16 KB left: the globe's picture takes far more.
            filler = os.path.join(disk, "filler")
            with open(filler, "wb") as f:
                f.write(b"\0" * (256 - 16) * 1024)
            run = Korvi(self.x, self.folder)
            run.cwd = disk
            self.runs.append(run)
            run.start()
            run.face_globe()
            self.assertEqual(self.press_f12(run, "korvi-0001.png"),
                             "korvi: could not save korvi-0001.png: No space left on device")
            self.assertEqual(sorted(os.listdir(disk)),
                             ["albedo.dat", "filler", "inertia.dat", "korvi.ini", "topo.dat"])
            # Room again: the same number is saved whole.
            os.unlink(filler)
            run.wait_for_title(lambda t: "save" not in t, timeout=5)
            self.assertEqual(self.press_f12(run, "korvi-0001.png"), "korvi: saved korvi-0001.png")
            self.assertEqual(0, run.quit())
            subprocess.run(["/usr/bin/convert", os.path.join(disk, "korvi-0001.png"),
                            "info:"], check=True, stdout=subprocess.DEVNULL)

    def korvi_as_nobody(self):
        run = Korvi(self.x, self.folder)
        run.prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        if has_comma_locale():
            run.env["LC_ALL"] = COMMA_LOCALE  # the reason stays English
        self.runs.append(run)
        run.start()
        self.assertIsNotNone(run.window, "no window appeared")
        return run


class UnderAWindowManager(ReadoutChecks, KorviTestCase):
    """The same title on a desktop: openbox frames korvi's window in a
    window of its own, as every reparenting window manager does."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        env = dict(os.environ, DISPLAY=cls.x.display)
        cls.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while "window id" not in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout:
            if time.time() > deadline or cls.wm.poll() is not None:
                raise AssertionError("openbox did not start")
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.wm.terminate()
        cls.wm.wait(timeout=10)
        super().tearDownClass()

    def parent_of(self, run, window):
        tree = subprocess.run(["xwininfo", "-tree", "-id", window], env=run.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout
        return int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)

    def test_the_title_names_the_cell_under_a_window_manager(self):
        run = self.start()
        root = int(re.search(r"Window id: (0x[0-9a-f]+)", subprocess.run(
            ["xwininfo", "-root"], env=run.env, check=True, stdout=subprocess.PIPE,
            text=True).stdout).group(1), 16)
        self.assertNotEqual(self.parent_of(run, run.window), root, "openbox left it unframed")
        # Focus no longer follows the pointer: the window is given it, and
        # the keys held until the eye is out of the globe.
        deadline = time.time() + 30
        while run.xdo("getwindowfocus").strip() != str(int(run.window)):
            self.assertLess(time.time(), deadline, "korvi's window never got the focus")
            run.xdo("windowactivate", "--sync", run.window, check=False)
            time.sleep(0.1)
        while lit_disc(run.screenshot_without_grid()) is None:
            self.assertLess(time.time(), deadline, "the globe never came into view")
            run.hold("Next", 0.3)
        self.check_cells_under_pointer(run, ((-0.3, -0.3), (0.35, 0.2), (0.0, 0.45), (-0.1, 0.1),
                                             (0.2, -0.2), (-0.4, 0.3), (0.1, 0.3), (-0.2, -0.1),
                                             (0.4, -0.3), (0.0, 0.0)), anywhere=True)
        self.assertEqual(0, run.quit())


if __name__ == "__main__":
    unittest.main()
