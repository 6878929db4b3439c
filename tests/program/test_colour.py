"""Colour in the real program: K cycles the painted layer's colour table
(the described grey first, then the folder's own tables, then GMT's), a
legend shows the table's colours in order, H shades the relief from the
north-west, and the terrain takes the elevation's colours.

The folder's own tables come first, in name order, so the tests know what
the first presses of K show whatever GMT's tables are installed."""
import math
import unittest

from korvi_driver import KorviTestCase, grid_bytes, grid_from, lit_disc as disc, sample

# Two slices of absolute heights: everything from 0 to 1000 in one colour.
TWO_SLICES = b"0 200/40/10 1000 200/40/10\n1000 0/0/255 2000 0/0/255\n"
# A master table from red to blue.
RAMP = b"# a ramp\n0 255/0/0 1 0/0/255\n"

# The legend's bar in a 640 x 480 window: left of the disc, inside the bar.
BAR_ROW = 433
BAR_COLUMNS = range(30, 230, 10)


def nearly_constant(row, column):
    """500 everywhere but a cell at 0 and one at 1000 near the south pole,
    so that the grey of 500 is mid-grey and the globe shows."""
    return {(179, 0): 0.0, (179, 1): 1000.0}.get((row, column), 500.0)


def close(c, want, slack=2):
    return all(abs(a - b) <= slack for a, b in zip(c, want))


def brightness(c):
    return sum(c)


class Colour(KorviTestCase):
    def start(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        run.face_globe()
        return run

    def press(self, run, key, shown):
        """Holds KEY until the picture is no longer SHOWN; returns the new
        one (without the grid)."""
        return run.hold_until_changed(key, shown, 0.1, without_grid=True)

    def test_a_folders_table_paints_exactly_its_colour_and_k_comes_back_to_grey(self):
        self.folder.write_grids(grid_bytes(grid_from(nearly_constant)))
        self.folder.write("a-two-slices.cpt", TWO_SLICES)
        run = self.start()
        grey = run.screenshot_without_grid()
        d = disc(grey)
        centre = sample(grey, d, 0, 0)
        self.assertLess(grey.count(lambda p: p[0] > 100 and p[2] < 60, 0, 400, 640, 480), 10,
                        "no legend in the described grey")
        first = self.press(run, "k", grey)
        self.assertTrue(close(sample(first, d, 0, 0), (200, 40, 10), 0),
                        "the table's own colour: %r" % (sample(first, d, 0, 0),))
        self.assertTrue(close(sample(first, d, 0.5, -0.3), (200, 40, 10), 0))
        # K until the grey comes back: at most one press a table.
        shown = first
        for presses in range(2, 12):
            shown = self.press(run, "k", shown)
            if shown.data == grey.data:
                break
        self.assertEqual(shown.data, grey.data, "K returns to the grey after the last table")
        self.assertGreaterEqual(presses, 2)
        self.assertTrue(close(sample(shown, d, 0, 0), centre, 0))
        self.assertEqual(0, run.quit())

    def test_the_legend_runs_through_the_tables_colours_in_order(self):
        self.folder.write_grids(grid_bytes(grid_from(lambda r, c: 10.0 * c)))
        self.folder.write("ramp.cpt", RAMP)
        run = self.start()
        grey = run.screenshot_without_grid()
        coloured = self.press(run, "k", grey)
        bar = [coloured.pixel(x, BAR_ROW) for x in BAR_COLUMNS]
        reds, blues = [p[0] for p in bar], [p[2] for p in bar]
        self.assertGreater(reds[0], 200, bar)
        self.assertGreater(blues[-1], 80, bar)
        self.assertEqual(reds, sorted(reds, reverse=True), "red falls along the bar: %r" % bar)
        self.assertEqual(blues, sorted(blues), "blue grows along the bar: %r" % bar)
        self.assertTrue(all(p[1] < 10 for p in bar), bar)
        # The legend's words: white on its dark ground, above the bar.
        self.assertGreater(coloured.count(lambda p: min(p) > 200, 8, 410, 328, 422), 40)
        self.assertEqual(0, run.quit())

    def test_h_lights_the_north_west_slopes_and_darkens_the_south_east(self):
        # A cone in the middle of the disc (row 90, column 90) on a plain of
        # mid-grey.
        def cone(r, c):
            return 10000.0 + max(0.0, 10000.0 - 1000.0 * math.hypot(r - 90, c - 90))
        self.folder.write_grids(grid_bytes(grid_from(cone), lo=0.0, hi=20000.0))
        run = self.start()
        flat = run.screenshot_without_grid()
        d = disc(flat)
        shaded = self.press(run, "h", flat)
        # North-west: up and to the left on the screen (west is left).
        nw_before, nw_after = sample(flat, d, -0.1, 0.1), sample(shaded, d, -0.1, 0.1)
        se_before, se_after = sample(flat, d, 0.1, -0.1), sample(shaded, d, 0.1, -0.1)
        self.assertGreater(brightness(nw_after), brightness(nw_before) + 30,
                           "%r -> %r" % (nw_before, nw_after))
        self.assertLess(brightness(se_after), brightness(se_before) - 30,
                        "%r -> %r" % (se_before, se_after))
        # The plain around it is flat: its grey stays.
        self.assertTrue(close(sample(shaded, d, -0.6, 0.0), sample(flat, d, -0.6, 0.0), 0),
                        "%r %r" % (sample(shaded, d, -0.6, 0.0), sample(flat, d, -0.6, 0.0)))
        again = self.press(run, "h", shaded)
        self.assertEqual(again.data, flat.data, "H again: no shading")
        self.assertEqual(0, run.quit())

    def test_the_terrain_takes_the_elevations_colours(self):
        self.folder.write_grids(grid_bytes(grid_from(nearly_constant)))
        self.folder.write("a-two-slices.cpt", TWO_SLICES)
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        ground = (0, 330, 640, 400)

        def warm(p):
            return p[0] > 2 * p[1] + 20 and p[0] > 2 * p[2] + 20

        def share_warm(picture):
            return picture.count(warm, *ground) / ((ground[2] - ground[0]) * (ground[3] - ground[1]))

        lit = run.hold_until_picture("Home", lambda p: p.count(lambda c: c[0] > 40, *ground) > 1000)
        self.assertLess(share_warm(lit), 0.05, "the described terrain: grey, lit")
        red = run.hold_until_picture("k", lambda p: share_warm(p) > 0.5, 0.1)
        self.assertGreater(share_warm(red), 0.5, "the mesh in the table's colour, lit")
        run.hold_until_picture("End", lambda p: p.data != red.data)
        run.face_globe()
        globe = run.screenshot_without_grid()
        self.assertTrue(close(sample(globe, disc(globe), 0, 0), (200, 40, 10), 0),
                        "the globe shows the table K chose in the terrain view")
        self.assertEqual(0, run.quit())


if __name__ == "__main__":
    unittest.main()
