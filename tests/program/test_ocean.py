"""Ocean mode in the real program: C floods only what water reaches from a
source, the cell under the pointer or, off the globe and in the terrain
view, the grid's lowest cell; C again returns to the flood of every cell
below the level.  The title says which water it shows and how much, with
the figures korvi-grid's flood gives for the same ocean.

The globe's planet is a plain at 1000 with two closed basins in view at the
start, on the equator: a crater at the centre of the disc (longitude 90.5 W,
its floor at -1000 inside a rim of 2000) and, to its right, a basin whose
floor at -500 holds at its centre, at 68.5 W, the grid's lowest cell
(-2600); blues are shaded from that lowest height up to the level.  The header's
maximum is the rims' 2000, where P stops: at that level every cell of the
plain lies below the water, so the flood of every cell below it turns the
plain blue, but no ocean passes a rim.
"""
import math
import re
import subprocess
import unittest

from korvi_driver import GRID_TOOL, KorviTestCase, grid_bytes, grid_from, lit_disc, sample

PLAIN, RIM = 1000.0, 2000.0
CRATER = (89, 90)   # the cell at the disc's centre once the globe faces the eye
DEEP = (89, 68)     # 0.6 radii to the right of it
LOWEST = -2600.0

OCEAN_TITLE = re.compile(r"^korvi: (?:(\S+ \S+)  elevation \S+  inertia \S+  albedo \S+  "
                         r"joins at (\S+)  \|  )?ocean (-?\d+) from (\S+ \S+)  "
                         r"(\d+\.\d)% flooded  GEL (\d+) m$")
# The ocean from several sources counts them.
OCEANS_TITLE = re.compile(r"^korvi: (?:(\S+ \S+)  elevation \S+  inertia \S+  albedo \S+  "
                          r"joins at (\S+)  \|  )?ocean (-?\d+) from (\d+) places  "
                          r"(\d+\.\d)% flooded  GEL (\d+) m$")
# The bathtub's title, with its figures or, while the globe is grey, without.
WATER_TITLE = re.compile(r"^korvi: (?:.*  \|  )?water (-?\d+)"
                         r"(?:  (\d+\.\d)% flooded  GEL (\d+) m| \(not shown: P or O\))$")


def basin(row, column, centre, floor, floor_radius, rim_radius):
    """FLOOR within FLOOR_RADIUS cells of CENTRE, its rim out to RIM_RADIUS
    (wide enough that no path along cell edges crosses it), else None."""
    d = math.hypot(row - centre[0], column - centre[1])
    if d < floor_radius:
        return floor
    if d < rim_radius:
        return RIM
    return None


def globe_planet(row, column):
    if (row, column) == DEEP:
        return LOWEST
    for height in (basin(row, column, CRATER, -1000.0, 6.0, 8.5),
                   basin(row, column, DEEP, -500.0, 4.0, 6.5)):
        if height is not None:
            return height
    return PLAIN


def is_blue(c):
    return c[2] > 50 and c[0] < 15 and c[1] < 15


def is_grey(c):
    return abs(c[0] - c[1]) < 12 and abs(c[1] - c[2]) < 12 and c[0] > 40


def blue_pixels(picture, disc):
    """(distance from the disc's centre in radii) of each blue pixel, every
    other pixel in both directions."""
    cx, cy, radius = disc
    return [math.hypot(x - cx, y - cy) / radius
            for y in range(0, picture.height, 2) for x in range(0, picture.width, 2)
            if is_blue(picture.pixel(x, y))]


def cell_name(row, column):
    lat = 89.5 - row
    west = column + 0.5
    lon = "%.1fW" % west if west < 180 else "%.1fE" % (360 - west)
    return "%.1f%s %s" % (abs(lat), "S" if lat < 0 else "N", lon)


def grid_tool_flood(topo, place, level):
    """(share in %, GEL) that korvi-grid flood prints for the ocean from
    PLACE (as the title names it; or a list of them) at LEVEL."""
    places = [place] if isinstance(place, str) else place
    oceans = [arg for p in places for arg in ("--ocean", p.replace(" ", ","))]
    out = subprocess.run([GRID_TOOL, "flood"] + oceans + [topo, str(level)],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    share = float(re.search(r"surface: (\S+) %", out).group(1))
    gel = float(re.search(r"global equivalent layer: (\S+) ", out).group(1))
    return share, gel


def press_c(run, test):
    """Holds C (one press, however many ticks it lasts) until the title that
    TEST accepts shows: pressed again only when none has come for long, as a
    second press turns the mode back."""
    title = run.hold_until_title("c", test, seconds=0.5, timeout=90, patience=20)
    if title is None:
        raise AssertionError("C never changed the title: %r" % run.title())
    return title


class Ocean(KorviTestCase):
    def start_facing_globe(self):
        self.folder.write_grids(grid_bytes(grid_from(globe_planet)))
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        run.face_globe()
        return run

    def press_c(self, run, test):
        return press_c(run, test)

    def raise_to_the_top(self, run, word):
        """Holds P until the title says the water (WORD: ocean or water)
        stands at the rims' height, where it stops."""
        run.xdo("keydown", "p")
        try:
            run.wait_for_title(lambda t: (" %s %d " % (word, RIM)) in t, timeout=60)
        finally:
            run.xdo("keyup", "p")

    def check_title_against_grid_tool(self, title):
        match = OCEAN_TITLE.match(title)
        share, gel = grid_tool_flood(self.folder.path + "/topo.dat", match.group(4),
                                     int(match.group(3)))
        self.assertEqual("%.1f" % share, match.group(5), title)
        self.assertEqual("%.0f" % gel, match.group(6), title)

    def test_an_ocean_from_the_crater_stays_inside_its_rim(self):
        run = self.start_facing_globe()
        before = run.screenshot_without_grid()
        disc = lit_disc(before)
        cx, cy, radius = disc
        run.move_pointer_to(round(cx), round(cy))
        pointed = run.wait_for_title(lambda t: t.startswith("korvi: ") and "elevation" in t)
        floor = [cell_name(r, c) for r in range(80, 100) for c in range(80, 100)
                 if math.hypot(r - CRATER[0], c - CRATER[1]) < 6.0]
        under = pointed.split("  ")[0][len("korvi: "):]
        self.assertIn(under, floor, "the pointer over the crater's floor")

        title = self.press_c(run, OCEAN_TITLE.match)
        match = OCEAN_TITLE.match(title)
        self.assertEqual(match.group(4), under, "the source: the cell under the pointer")
        self.assertEqual(match.group(2), "-1000", "the source joins at its own height")
        self.raise_to_the_top(run, "ocean")
        title = run.wait_for_title(lambda t: OCEAN_TITLE.match(t) and " ocean 2000 " in t)
        picture = run.screenshot_without_grid()
        self.check_title_against_grid_tool(title)
        # Up and left of the pointer's tip, still on the crater's floor.
        self.assertTrue(is_blue(sample(picture, disc, -0.08, 0.08)),
                        "the crater's floor is under water")
        self.assertTrue(is_grey(sample(picture, disc, -0.45, 0)),
                        "the plain stays dry, though below the level")
        blue = blue_pixels(picture, disc)
        self.assertGreater(len(blue), 50)
        self.assertLess(max(blue), 0.35, "blue only inside the crater's rim, none in the other basin")

        # The pointer over the plain: it joins the crater's ocean over the rim.
        run.move_pointer_to(round(cx), round(cy - 0.45 * radius))
        title = run.wait_for_title(lambda t: OCEAN_TITLE.match(t) and "joins at" in t
                                   and OCEAN_TITLE.match(t).group(1) not in floor)
        self.assertEqual(OCEAN_TITLE.match(title).group(2), "2000")

        # C again: every cell below the level, the plain and the other basin too.
        self.press_c(run, WATER_TITLE.match)
        # Left of the crater, away from the pointer: the plain.
        flooded = run.picture_when(lambda p: is_blue(sample(p, disc, -0.45, 0)), without_grid=True)
        self.assertTrue(is_blue(sample(flooded, disc, -0.45, 0)), "the plain under water")
        self.assertGreater(len(blue_pixels(flooded, disc)), 10 * len(blue))
        self.assertEqual(0, run.quit())
        run.report()

    def add_source(self, run, test):
        """Shift+C once, held until the title TEST accepts shows."""
        title = run.hold_until_title(["Shift_L", "c"], test, seconds=0.5, timeout=90,
                                     patience=20)
        if title is None:
            raise AssertionError("Shift+C never changed the title: %r" % run.title())
        return title

    def test_shift_c_adds_the_basin_to_the_craters_ocean(self):
        run = self.start_facing_globe()
        disc = lit_disc(run.screenshot_without_grid())
        cx, cy, radius = disc
        run.move_pointer_to(round(cx), round(cy))
        crater = run.wait_for_title(lambda t: "elevation -1000" in t).split("  ")[0][7:]
        self.press_c(run, OCEAN_TITLE.match)

        # The pointer over the middle of the other basin's floor (its rim
        # begins 0.7 radii out): it joins the crater's ocean over the rims.
        run.move_pointer_to(round(cx + 0.6 * radius), round(cy))
        joins = run.wait_for_title(lambda t: OCEAN_TITLE.match(t) and "joins at 2000" in t and
                                   ("elevation -500 " in t or "elevation -2600 " in t))
        basin_cell = OCEAN_TITLE.match(joins).group(1)
        title = self.add_source(run, OCEANS_TITLE.match)
        match = OCEANS_TITLE.match(title)
        self.assertEqual(match.group(4), "2", "two places")
        self.assertIn("elevation %s " % match.group(2), title, "the source joins at its own height")
        share, gel = grid_tool_flood(self.folder.path + "/topo.dat", [crater, basin_cell], 0)
        self.assertEqual("%.1f" % share, match.group(5), title)
        self.assertEqual("%.0f" % gel, match.group(6), title)
        picture = run.picture_when(lambda p: sum(d > 0.35 for d in blue_pixels(p, disc)) > 20,
                                   without_grid=True)
        blue = blue_pixels(picture, disc)
        self.assertGreater(sum(d > 0.35 for d in blue), 20, "the basin under water")
        self.assertGreater(sum(d < 0.35 for d in blue), 50, "the crater still is")
        self.assertTrue(is_grey(sample(picture, disc, -0.45, 0)), "the plain stays dry")

        # The same cell again, then one under the ocean: nothing changes, and
        # the title says why before it reads out again.
        said = self.add_source(run, lambda t: "already" in t)
        self.assertEqual(said, "korvi: %s is a source of the ocean already" % basin_cell)
        run.move_pointer_to(round(cx - 0.05 * radius), round(cy))
        inside = run.wait_for_title(lambda t: OCEANS_TITLE.match(t)
                                    and OCEANS_TITLE.match(t).group(1) != basin_cell)
        inside_cell = OCEANS_TITLE.match(inside).group(1)
        said = self.add_source(run, lambda t: "already" in t)
        self.assertEqual(said, "korvi: %s is in the ocean already" % inside_cell)
        again = run.wait_for_title(OCEANS_TITLE.match)
        self.assertEqual(OCEANS_TITLE.match(again).group(4), "2")
        self.assertEqual(OCEANS_TITLE.match(again).group(5), match.group(5))

        # C alone: the bathtub, every source dropped; C again: one source.
        self.press_c(run, WATER_TITLE.match)
        title = self.press_c(run, OCEAN_TITLE.match)
        self.assertEqual(OCEAN_TITLE.match(title).group(4), inside_cell)
        self.assertEqual(0, run.quit())
        run.report()

    def test_off_the_globe_the_ocean_rises_from_the_lowest_cell(self):
        run = self.start_facing_globe()
        disc = lit_disc(run.screenshot_without_grid())
        run.park_mouse()  # the window's corner: off the globe
        title = self.press_c(run, OCEAN_TITLE.match)
        match = OCEAN_TITLE.match(title)
        self.assertIsNone(match.group(1), "no cell under the pointer")
        self.assertEqual(match.group(4), cell_name(*DEEP), "the grid's lowest cell")
        self.assertEqual(match.group(3), "0")
        self.check_title_against_grid_tool(title)
        picture = run.picture_when(lambda p: len(blue_pixels(p, disc)) > 20, without_grid=True)
        blue = blue_pixels(picture, disc)
        self.assertGreater(len(blue), 20, "the lowest cell's basin under water")
        self.assertGreater(min(blue), 0.35, "none in the crater")
        self.assertTrue(is_grey(sample(picture, disc, 0, 0)), "the crater's floor stays dry")
        self.assertEqual(0, run.quit())
        run.report()


# The terrain's planet: the camera starts at x = 0, z = 0 looking along -z
# (north, east on the right), so it sees grid rows 179 - 30 ... 179 - 16
# (mesh z -30 ... -16) between columns 4 ... 12 (west longitudes 4 ... 13,
# left of the middle) and 346 ... 354 (east longitudes 5 ... 14, right of
# it).  A basin fills each, with a rim of 2000 on the plain of 1000: the
# right one holds the lowest cell, the left one is dry in ocean mode at
# level 0 though its floor lies below it.
TERRAIN_ROWS = range(149, 164)
TERRAIN_LOWEST = (156, 350)
LEFT_COLUMNS, RIGHT_COLUMNS = range(4, 13), range(346, 355)
HALF_GROUND_LEFT = (60, 330, 300, 470)
HALF_GROUND_RIGHT = (340, 330, 580, 470)


def terrain_planet(row, column):
    for columns, floor in ((LEFT_COLUMNS, -2000.0), (RIGHT_COLUMNS, -2500.0)):
        inside = row in TERRAIN_ROWS and column in columns
        near = (TERRAIN_ROWS[0] - 2 <= row <= TERRAIN_ROWS[-1] + 2
                and columns[0] - 2 <= column <= columns[-1] + 2)
        if inside:
            return LOWEST if (row, column) == TERRAIN_LOWEST else floor
        if near:
            return RIM
    return PLAIN


def is_blue_tinted(p):
    r, g, b = p
    return b > r + 20 and not (g > 120 and b > 120 and r < 90)


def blue_share(picture, region):
    x0, y0, x1, y1 = region
    return picture.count(is_blue_tinted, *region) / ((x1 - x0) * (y1 - y0))


class OceanTerrain(KorviTestCase):
    def test_water_over_the_ocean_only(self):
        self.folder.write_grids(grid_bytes(grid_from(terrain_planet)))
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        run.hold_until_changed("Home", run.screenshot())
        run.wait_for_title(WATER_TITLE.match)
        both = run.screenshot()
        self.assertGreater(blue_share(both, HALF_GROUND_LEFT), 0.02, "the left basin floods")
        self.assertGreater(blue_share(both, HALF_GROUND_RIGHT), 0.02, "the right basin floods")

        title = press_c(run, OCEAN_TITLE.match)
        self.assertEqual(OCEAN_TITLE.match(title).group(4), cell_name(*TERRAIN_LOWEST))
        ocean = run.picture_when(lambda p: blue_share(p, HALF_GROUND_LEFT) < 0.002)
        self.assertLess(blue_share(ocean, HALF_GROUND_LEFT), 0.002,
                        "the dry basin shows no water, though below the level")
        self.assertGreater(blue_share(ocean, HALF_GROUND_RIGHT),
                           0.8 * blue_share(both, HALF_GROUND_RIGHT), "the ocean's basin does")

        press_c(run, WATER_TITLE.match)
        again = run.picture_when(lambda p: blue_share(p, HALF_GROUND_LEFT) > 0.02)
        self.assertGreater(blue_share(again, HALF_GROUND_LEFT), 0.02, "both again")
        self.assertEqual(0, run.quit())
        run.report()


if __name__ == "__main__":
    unittest.main()
