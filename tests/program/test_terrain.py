"""The terrain view of the real program, as a person uses it: Home shows the
lit terrain and the water level, holding P raises the water over the low
ground, End goes back to the globe, and the exit report counts the frames.

The planet is a field of round hills up to 30,000 elevation units standing
on flat ground at 1,000: at the starting water level 0 no ground is under
water, and a second of P (about 50 ticks of 100) floods the flat ground but
not the hill tops.  The
camera starts at height 10 looking along the rows, so the terrain fills the
lower part of the picture and the sky above it is black.
"""
import math
import os
import time
import unittest

from korvi_driver import GL_PROBE, KorviTestCase, grid_from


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


class TerrainView(KorviTestCase):
    def setUp(self):
        super().setUp()
        self.folder.write_grids(grid_from(hills))

    def test_home_water_and_end(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")

        run.hold("Home")
        dry = run.screenshot()
        self.assertGreater(share(dry, is_lit_ground, GROUND), 0.5,
                           "lit terrain fills the ground below the horizon")
        self.assertLess(share(dry, is_blue_tinted, GROUND), 0.01,
                        "at level 0 every hill stands above the water")
        self.assertGreater(dry.count(is_bright, *TEXT), 40, "the water level is printed")
        # Printed glyphs fill about a third of their box; solid blocks, a half.
        self.assertLess(glyph_fill(dry), 0.42, "the text shows glyphs, not solid blocks")
        self.assertLess(share(dry, is_bright, SKY), 0.01,
                        "the text is one line at the top; the sky stays black")

        run.hold("p", seconds=1.0)
        wet = run.screenshot()
        self.assertGreater(share(wet, is_blue_tinted, GROUND), 0.1,
                           "the raised water tints the valleys blue")
        self.assertGreater(share(wet, is_lit_ground, GROUND), 0.05,
                           "the hill tops stand above the water")
        text_changed = sum(1 for y in range(TEXT[1], TEXT[3]) for x in range(TEXT[0], TEXT[2])
                           if dry.pixel(x, y) != wet.pixel(x, y))
        self.assertGreater(text_changed, 10, "the printed level changed")

        run.hold("End")
        globe = run.screenshot()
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
        run.hold("Home")
        time.sleep(1.5)
        self.assertEqual(0, run.quit())
        frames, seconds, fps = run.report()
        with open(count_file) as f:
            flips = int(f.read())
        self.assertGreater(flips, 0)
        self.assertEqual(flips, frames)


if __name__ == "__main__":
    unittest.main()
