"""The terrain view of the real program, as a person uses it: Home shows the
lit terrain and the water level, holding P raises the water over the low
ground, End goes back to the globe, and the exit report counts the frames.

The planet is a field of round hills up to 30,000 elevation units standing
on flat ground at 1,000: at the starting water level 0 no ground is under
water, and P held until the level is 5,000 (50 ticks of 100) floods the flat
ground but not the hill tops.  The camera starts at height 10 looking along the rows, so the terrain fills the
lower part of the picture and the sky above it is black.

Keys are held again and again until what they must change has changed: on
a loaded machine a short hold may end before korvi has seen it.
"""
import math
import os
import re
import time
import unittest

from korvi_driver import (FAIL_ALLOC, GL_PROBE, SANITIZED, KorviTestCase, grid_bytes,
                          grid_from, water_level)


# Regions of the 640 x 480 picture.
GROUND = (0, 330, 640, 480)   # well below the horizon of the farthest cells
SKY = (0, 70, 640, 250)       # above every hill top: black in the terrain view
TEXT = (0, 25, 260, 55)       # the line "Water level: N" at the top left


def hills(row, column):
    bump = math.sin(column * math.pi / 12) * math.sin(row * math.pi / 12)
    return 1000.0 + 29000.0 * max(0.0, bump)


def is_pointer(p):
    r, g, b = p
    return g > 120 and b > 120 and r < 90


def is_lit_ground(p):
    """Light 0 is reddish white (1, 0.8, 0.8): lit ground is a warm grey."""
    r, g, b = p
    return r > 40 and r > g + 6 and r > b + 6


def is_blue_tinted(p):
    r, g, b = p
    return b > r + 20 and not is_pointer(p)


def is_bright(p):
    return max(p) > 120 and not is_pointer(p)


def glyph_fill(picture):
    """The share of bright pixels within the bright pixels' bounding box in
    the text's region: printed glyphs leave most of it dark."""
    x0, y0, x1, y1 = TEXT
    lit = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if is_bright(picture.pixel(x, y))]
    xs, ys = [x for x, _ in lit], [y for _, y in lit]
    box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
    return len(lit) / area(box)


def area(region):
    x0, y0, x1, y1 = region
    return (x1 - x0) * (y1 - y0)


def share(picture, test, region):
    return picture.count(test, *region) / area(region)


def shows_terrain(picture):
    return share(picture, is_lit_ground, GROUND) > 0.5


class TerrainView(KorviTestCase):
    def setUp(self):
        super().setUp()
        self.folder.write_grids(grid_from(hills))

    def test_home_water_and_end(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")

        dry = run.hold_until_picture("Home", shows_terrain)
        self.assertGreater(share(dry, is_lit_ground, GROUND), 0.5,
                           "lit terrain fills the ground below the horizon")
        self.assertLess(share(dry, is_blue_tinted, GROUND), 0.01,
                        "at level 0 every hill stands above the water")
        self.assertGreater(dry.count(is_bright, *TEXT), 40, "the water level is printed")
        # Printed glyphs fill about a third of their box; solid blocks, a half.
        self.assertLess(glyph_fill(dry), 0.42, "the text shows glyphs, not solid blocks")
        self.assertLess(share(dry, is_bright, SKY), 0.01,
                        "the text is one line at the top; the sky stays black")

        # Up to 5,000 (50 ticks; the title says), a few ticks at a time: the
        # flat ground at 1,000 goes under, the hill tops (30,000) stay dry.
        self.assertIsNotNone(run.hold_until_title("p", lambda t: water_level(t) >= 5000, 0.2))
        wet = run.screenshot()
        self.assertGreater(share(wet, is_blue_tinted, GROUND), 0.1,
                           "the raised water tints the valleys blue")
        self.assertGreater(share(wet, is_lit_ground, GROUND), 0.05,
                           "the hill tops stand above the water")
        text_changed = sum(1 for y in range(TEXT[1], TEXT[3]) for x in range(TEXT[0], TEXT[2])
                           if dry.pixel(x, y) != wet.pixel(x, y))
        self.assertGreater(text_changed, 10, "the printed level changed")

        globe = run.hold_until_picture("End", lambda p: share(p, is_lit_ground, GROUND) < 0.05)
        self.assertLess(share(globe, is_lit_ground, GROUND), 0.05,
                        "no lit terrain after End: the globe view is unlit")
        self.assertEqual(0, run.quit())
        run.report()

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_report_counts_every_frame_flipped(self):
        """Every frame of either view flips the page once and counts once, so
        the report's frames equal the flips, most of them terrain frames."""
        count_file = os.path.join(self.folder.path, "flips")
        run = self.korvi(probe={"KORVI_FLIP_COUNT": count_file})
        self.assertIsNotNone(run.window, "no window appeared")
        run.hold_until_picture("Home", shows_terrain)
        run.wait_frames(50)
        self.assertEqual(0, run.quit())
        frames, seconds, fps = run.report()
        with open(count_file) as f:
            flips = int(f.read())
        self.assertGreater(flips, 0)
        self.assertEqual(flips, frames)

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_one_frames_gl_calls(self):
        """The GL calls of the last terrain frame, with the camera where it
        starts (0, 0: the window runs from -60 to 60 both ways, so it wraps
        across the seam and the top edge in every row) and the water held
        at the lowest level, -3000: each row's translations and their undo
        around its runs, then lighting off and blending on, and the water
        plane spanning the window at -3000 x 0.00025."""
        self.folder.write_grids(grid_bytes(grid_from(hills), lo=-3000.0, hi=30000.0))
        log = os.path.join(self.folder.path, "gl.log")
        run = self.korvi(probe={"KORVI_GL_LOG": log})
        self.assertIsNotNone(run.window, "no window appeared")
        run.hold_until_picture("Home", shows_terrain)
        # 30 ticks reach -3000, where the level stops (the title says).
        self.assertIsNotNone(run.hold_until_title("o", lambda t: water_level(t) == -3000, 0.6))
        self.assertEqual(0, run.quit())
        with open(log) as f:
            calls = [line.split() for line in f.read().splitlines()]
        self.assertNotIn(["overflow"], calls)
        # The terrain's state ends by turning lighting on; the rows follow.
        start = calls.index(["glEnable", str(GL_LIGHTING)]) + 1
        got = calls[start:start + len(expected_frame_calls())]
        base = first_draw_pointer(got)
        self.assertEqual(len(expected_frame_calls()), len(got))
        for i, (want, call) in enumerate(zip(expected_frame_calls(), got)):
            self.assertEqual(want[0], call[0], "call %d: %r" % (i, call))
            values = [float(v) for v in call[1:]]
            if call[0] == "glDrawElements":
                values[3] -= base  # the index pointer, from the first cell's
            self.assertEqual(len(want) - 1, len(values), "call %d: %r" % (i, call))
            for w, v in zip(want[1:], values):
                self.assertAlmostEqual(w, v, places=5, msg="call %d: %r" % (i, call))

    @unittest.skipIf(SANITIZED, "a sanitizer build never calls a preloaded malloc")
    @unittest.skipUnless(FAIL_ALLOC, "KORVI_FAIL_ALLOC names no library")
    def test_a_mesh_that_cannot_be_built(self):
        """The mesh's index array (128,522 triangles of three 4-byte indices)
        cannot be had: one message, then the terrain view shows the water
        plane and the text, P and O still move the level, and Escape
        reports."""
        self.folder.write_grids(grid_from(lambda r, c: 100.0 * c - 5000.0))
        index_bytes = 718 * 179 * 3 * 4
        run = self.korvi(preload=(FAIL_ALLOC, {"KORVI_FAIL_ALLOC_BYTES": str(index_bytes)}))
        self.assertIsNotNone(run.window, "no window appeared")
        # Allegro's message box ends its text with a newline of its own.
        self.assertEqual(["Failed to create terrain!\n"], self.folder.messages())
        start = run.hold_until_picture("Home", lambda p: share(p, is_blue_tinted, GROUND) > 0.9)
        self.assertGreater(share(start, is_blue_tinted, GROUND), 0.9, "the water plane")
        self.assertEqual(0, start.count(is_lit_ground, *GROUND), "no terrain")
        self.assertGreater(start.count(is_bright, *TEXT), 40, "the water level is printed")
        texts = [text_pixels(start)]
        for key in ("p", "o"):
            shown = run.hold_until_picture(key, lambda p: text_pixels(p) != texts[-1], 0.5)
            texts.append(text_pixels(shown))
            self.assertNotEqual(texts[-2], texts[-1], "%s changed the printed level" % key)
        self.assertEqual(0, run.quit())
        messages = self.folder.messages()
        self.assertEqual(2, len(messages), messages)
        self.assertRegex(messages[1], r"^Frames: \d+, Seconds: \d+, FPS: ")


def hemispheres(row, column):
    """The eastern hemisphere (west longitude 180 ... 360: columns 180 ...
    359) high and dry, the western under water at level 0."""
    return 8000.0 if column >= 180 else -8000.0


LOWER_LEFT = (0, 330, 300, 480)
LOWER_RIGHT = (340, 330, 640, 480)


def title_east(title):
    """The east longitude of the cell the title names (-180 ... 180)."""
    match = re.match(r"korvi: \S+ ([\d.]+)([EW]) ", title)
    if not match:
        raise AssertionError("no cell in the title %r" % title)
    value = float(match.group(1))
    return value if match.group(2) == "E" else -value


def east_of(a, b):
    """How far east longitude A lies east of B, across the seam too."""
    return (a - b + 180.0) % 360.0 - 180.0


class TerrainFacesTheRightWay(KorviTestCase):
    """Seen from above with north up, east lies to the right: the terrain is
    no mirror image of the planet, and its controls go where the picture
    shows.  The camera starts at column 0's west edge, on the line between
    the hemispheres, facing north."""

    def setUp(self):
        super().setUp()
        self.folder.write_grids(grid_from(hemispheres))

    def test_east_on_the_right_and_a_right_turn_faces_it(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        north = run.hold_until_picture(
            "Home", lambda p: share(p, is_lit_ground, LOWER_RIGHT) > 0.5)
        self.assertGreater(share(north, is_lit_ground, LOWER_RIGHT), 0.5,
                           "the high eastern hemisphere lies to the right")
        self.assertGreater(share(north, is_blue_tinted, LOWER_LEFT), 0.5,
                           "the flooded western hemisphere lies to the left")
        self.assertLess(share(north, is_blue_tinted, LOWER_RIGHT), 0.05)

        # A right drag of 90 mickeys turns the view right, to face east: the
        # high hemisphere fills the ground ahead.
        run.xdo("mousedown", "3")
        try:
            time.sleep(0.1)
            run.move_mouse(90, 0, step=10)
            east = run.picture_when(lambda p: share(p, is_lit_ground, GROUND) > 0.9)
            self.assertGreater(share(east, is_lit_ground, GROUND), 0.9,
                               "after a right turn the eastern hemisphere is ahead")
            start = title_east(run.title())
            # Up, the button held, flies ahead: the cell under the camera
            # moves east.
            moved = run.hold_until_title(
                "Up", lambda t: abs(east_of(title_east(t), start)) >= 2.0, 0.3)
        finally:
            run.xdo("mouseup", "3")
        self.assertIsNotNone(moved, "the flight never moved the camera two cells")
        self.assertGreater(east_of(title_east(moved), start), 0.0,
                           "flying ahead after a right turn goes east: %r" % moved)
        self.assertEqual(0, run.quit())


GL_LIGHTING, GL_BLEND, GL_FOG = 0x0B50, 0x0BE2, 0x0B60
GL_TRIANGLES, GL_QUADS, GL_UNSIGNED_INT = 4, 7, 0x1405


def expected_frame_calls():
    """The calls after lighting goes on, from the drawing rules: window rows
    -60 ... 58, those above row 0 taken from mesh row r + 179 under a
    translation by -179 in z; in each, cells 299 ... 357 under a
    translation by -358 in x, then cells 0 ... 58; a run of cells a ... b of
    mesh row R draws 6 (b - a + 1) indices from entry 6 (359 R + a), 4
    bytes each.  Then the water plane."""
    calls = []
    for r in range(-60, 59):
        mesh_row = r + 179 if r < 0 else r
        if r < 0:
            calls.append(("glTranslatef", 0, 0, -179))
        calls.append(("glTranslatef", -358, 0, 0))
        calls.append(("glDrawElements", GL_TRIANGLES, 6 * 59, GL_UNSIGNED_INT,
                      4 * 6 * (359 * mesh_row + 299)))
        calls.append(("glTranslatef", 358, 0, 0))
        calls.append(("glDrawElements", GL_TRIANGLES, 6 * 59, GL_UNSIGNED_INT,
                      4 * 6 * (359 * mesh_row)))
        if r < 0:
            calls.append(("glTranslatef", 0, 0, 179))
    h = -3000 * 0.00025
    calls += [("glDisable", GL_FOG), ("glDisable", GL_LIGHTING), ("glEnable", GL_BLEND),
              ("glColor4f", 0, 0, 1, 0.3), ("glBegin", GL_QUADS),
              ("glVertex3f", -60, h, -60), ("glVertex3f", -60, h, 60),
              ("glVertex3f", 60, h, 60), ("glVertex3f", 60, h, -60), ("glEnd",)]
    return calls


def first_draw_pointer(calls):
    """The address of the mesh's index entry 0, from the first draw: window
    row -60 comes from mesh row 119, its first run from cell 299."""
    first = next(c for c in calls if c[0] == "glDrawElements")
    return float(first[4]) - 4 * 6 * (359 * 119 + 299)


def text_pixels(picture):
    x0, y0, x1, y1 = TEXT
    return [picture.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]


if __name__ == "__main__":
    unittest.main()
