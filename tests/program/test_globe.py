"""The globe as a person sees it: where the map lies on the sphere, flooding,
the other layers, the grid, the pointer, and the same map at 32 bits as at
16.  The grid files hold pictures whose place on the globe is known: at the
start the globe faces the eye with longitude 90 in the middle, longitude 0
on the right limb and 180 on the left, north up."""
import time
import unittest

from korvi_driver import (KorviTestCase, XServer, Folder, Korvi, grid_bytes, grid_from,
                          lit_disc as disc, sample)

WHITE, GREY = 1000.0, 300.0  # on a scale of 0 ... 1000 (the header's bounds)


def quadrant(rows, columns):
    """WHITE on grid rows and columns in the given ranges, GREY elsewhere."""
    return grid_bytes(grid_from(lambda r, c: WHITE if r in rows and c in columns else GREY),
                      lo=0.0, hi=WHITE)


def uniform(value):
    return grid_bytes(grid_from(lambda r, c: value), lo=0.0, hi=WHITE)


NORTH, SOUTH = range(0, 90), range(90, 180)
LONGITUDES_0_90, LONGITUDES_90_180 = range(0, 90), range(90, 180)


def is_grey(c, level):
    return all(abs(v - level) < 30 for v in c)


def is_blue(c):
    return c[2] > 50 and c[0] < 15 and c[1] < 15


class Globe(KorviTestCase):
    def start_facing_globe(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        run.face_globe()
        return run

    def test_map_orientation_flood_and_layers(self):
        self.folder.write_grids(
            quadrant(NORTH, LONGITUDES_0_90),
            inertia=quadrant(SOUTH, LONGITUDES_0_90),
            albedo=quadrant(NORTH, LONGITUDES_90_180))
        run = self.start_facing_globe()
        where = [("upper right", 0.5, 0.5), ("upper left", -0.5, 0.5),
                 ("lower right", 0.5, -0.5), ("lower left", -0.5, -0.5)]

        def check(picture, expected):
            d = disc(picture)
            self.assertGreater(d[2], 60, "the globe is too small to judge")
            for (name, fx, fy), want in zip(where, expected):
                colour = sample(picture, d, fx, fy)
                self.assertTrue(want(colour), "%s is %r" % (name, colour))

        white = lambda c: is_grey(c, 255)
        grey = lambda c: is_grey(c, 76)
        start = run.screenshot_without_grid()
        check(start, [white, grey, grey, grey])

        run.hold("p", 0.5)  # the level stops at the top, 1000: GREY floods
        check(run.screenshot_without_grid(), [white, is_blue, is_blue, is_blue])

        run.hold("2")
        check(run.screenshot_without_grid(), [grey, grey, white, grey])
        run.hold("3")
        check(run.screenshot_without_grid(), [grey, white, grey, grey])
        run.hold("1")  # elevation again, without water
        check(run.screenshot_without_grid(), [white, grey, grey, grey])
        self.assertEqual(0, run.quit())
        run.report()

    def test_pointer_follows_the_mouse(self):
        self.folder.write_grids(uniform(GREY))
        run = self.korvi()
        run.park_mouse()
        for _ in range(10):
            run.xdo("mousemove_relative", "--", "10", "5")
            time.sleep(0.03)
        picture = run.screenshot()
        cyan = [(x, y) for y in range(picture.height) for x in range(picture.width)
                if picture.pixel(x, y)[0] < 60 and min(picture.pixel(x, y)[1:]) > 100]
        self.assertEqual(100, min(x for x, _ in cyan))
        self.assertEqual(50, min(y for _, y in cyan))
        self.assertEqual(115, max(x for x, _ in cyan))
        self.assertEqual(65, max(y for _, y in cyan))
        self.assertEqual(0, run.quit())


class ColourDepths(unittest.TestCase):
    """At 16 and 32 bits per pixel on a 16-bit X server (on a 24-bit one
    both would be drawn at 24) the globe shows the same map.  The map runs
    from north to south only, so the two runs' slightly different distances
    hardly move it, and it is flooded to its top, so it is blue: a swap of
    red and blue, or a texture that shows no map, cannot pass."""

    def picture_at(self, depth):
        folder = Folder()
        try:
            folder.write_grids(grid_from(lambda r, c: 10.0 * r))
            folder.write("korvi.ini", "Color_depth = %d\n" % depth)
            run = Korvi(self.x, folder).start()
            self.assertIsNotNone(run.window)
            run.face_globe()
            run.hold("p", 0.8)  # 18 ticks bring the level to the top
            picture = run.screenshot_without_grid()
            self.assertEqual(0, run.quit())
            return picture
        finally:
            folder.remove()

    def test_thirty_two_bits_show_the_map_of_sixteen(self):
        self.x = XServer(depth=16)
        try:
            low, high = self.picture_at(16), self.picture_at(32)
        finally:
            self.x.close()
        d16, d32 = disc(low), disc(high)
        self.assertGreater(d32[2], 60)
        worst = 0
        for i in range(-3, 4):
            for j in range(-3, 4):
                fx, fy = i / 5, j / 5
                a, b = sample(low, d16, fx, fy), sample(high, d32, fx, fy)
                self.assertTrue(b[2] > 40 and b[0] < 10 and b[1] < 10,
                                "not blue at 32 bits: %r" % (b,))
                worst = max(worst, max(abs(u - v) for u, v in zip(a, b)))
        self.assertLess(worst, 24)


if __name__ == "__main__":
    unittest.main()
