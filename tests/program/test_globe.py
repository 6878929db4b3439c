"""The globe as a person sees it: where the map lies on the sphere, flooding,
the other layers, the grid, the pointer, and the same map at 32 bits as at
16.  The grid files hold pictures whose place on the globe is known: at the
start the globe faces the eye with longitude 90 in the middle, longitude 0
on the right limb and 180 on the left, north up."""
import time
import unittest

from korvi_driver import (KorviTestCase, XServer, Folder, Korvi, grid_bytes, grid_from,
                          lit_disc as disc, sample, tries, water_level)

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


def picture_pixels(picture):
    return [picture.pixel(x, y) for y in range(picture.height) for x in range(picture.width)]


def pointer_box(picture):
    """(x0, y0, x1, y1) around the pixels with more green than red."""
    points = [(x, y) for y in range(picture.height) for x in range(picture.width)
              if picture.pixel(x, y)[1] > picture.pixel(x, y)[0] + 40]
    assert points, "no pointer in the picture"
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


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
        check = self.check_quarters

        white = lambda c: is_grey(c, 255)
        grey = lambda c: is_grey(c, 76)
        start = run.screenshot_without_grid()
        check(start, [white, grey, grey, grey])

        # The level stops at the top, 1000 (the title says): GREY floods.
        self.assertIsNotNone(run.hold_until_title("p", lambda t: water_level(t) == 1000, 0.5))
        shown = run.screenshot_without_grid()
        check(shown, [white, is_blue, is_blue, is_blue])

        # Each layer is looked at once the screen has left the one before.
        for key, quarters in (("2", [grey, grey, white, grey]), ("3", [grey, white, grey, grey]),
                              ("1", [white, grey, grey, grey])):  # 1: elevation, without water
            shown = run.hold_until_changed(key, shown, without_grid=True)
            check(shown, quarters)
        self.assertEqual(0, run.quit())
        run.report()

    def test_inverted_header_shows_the_inverted_ramp(self):
        """A header from 1000 down to 0 is shaded by the formula: cells at 0
        are white, cells at 700 the grey that 300 gives under 0 ... 1000."""
        inverted = grid_bytes(grid_from(
            lambda r, c: 0.0 if r in NORTH and c in LONGITUDES_0_90 else WHITE - GREY),
            lo=WHITE, hi=0.0)
        self.folder.write_grids(inverted)
        run = self.start_facing_globe()
        white = lambda c: is_grey(c, 255)
        grey = lambda c: is_grey(c, 76)
        self.check_quarters(run.screenshot_without_grid(), [white, grey, grey, grey])
        self.assertEqual(0, run.quit())

    def test_eye_at_the_centre_sees_the_grid_only(self):
        """At the start the eye is at the globe's centre: the sphere's faces
        are back faces from there, so the green grid shows and no map."""
        self.folder.write_grids(uniform(WHITE))
        run = self.korvi()
        picture = run.screenshot()
        green = picture.count(lambda p: p[1] - p[0] > 60 and p[1] - p[2] > 60)
        self.assertGreater(green, 500, "the grid")
        # Map pixels are grey or white; the grid and the pointer have no red.
        self.assertEqual(0, picture.count(lambda p: min(p) > 30), "no map")
        self.assertEqual(0, run.quit())

    def test_pointer_is_translucent(self):
        """The pointer shows the scene through it at half strength: over the
        black corner it is half cyan, over the grey globe the grey blended
        with cyan; an opaque pointer is full cyan on both."""
        self.folder.write_grids(uniform(GREY))
        run = self.start_facing_globe()  # the pointer parked in the corner
        corner = run.screenshot_without_grid()
        self.assertLess(max(pointer_box(corner)), 20, "the pointer is in the corner")
        self.check_pointer(corner, (0, 0, 0))
        cx, cy, _ = disc(corner)
        middle = run.move_pointer_to(int(cx), int(cy))  # onto the globe
        x0, y0, _, _ = pointer_box(middle)
        scene = middle.pixel(x0 - 4, y0 + 8)  # beside the triangle's left corner
        self.assertTrue(is_grey(scene, 76), "the pointer is over %r, not the globe" % (scene,))
        self.check_pointer(middle, scene)
        self.assertEqual(0, run.quit())

    def check_pointer(self, picture, scene):
        """The pointer's pixels (all those with more green than red: the
        grid is hidden, the map grey) are the SCENE colour blended half and
        half with cyan."""
        pointer = [p for p in picture_pixels(picture) if p[1] > p[0] + 40]
        self.assertGreater(len(pointer), 60, "the pointer is not shown")
        want = (scene[0] / 2, (scene[1] + 255) / 2, (scene[2] + 255) / 2)
        for p in pointer:
            self.assertTrue(all(abs(a - b) <= 4 for a, b in zip(p, want)),
                            "pointer pixel %r over %r, wanted %r" % (p, scene, want))

    def check_quarters(self, picture, expected):
        """The colour of each quarter of the disc (upper right, upper left,
        lower right, lower left) passes its test."""
        d = disc(picture)
        self.assertGreater(d[2], 60, "the globe is too small to judge")
        where = [("upper right", 0.5, 0.5), ("upper left", -0.5, 0.5),
                 ("lower right", 0.5, -0.5), ("lower left", -0.5, -0.5)]
        for (name, fx, fy), want in zip(where, expected):
            colour = sample(picture, d, fx, fy)
            self.assertTrue(want(colour), "%s is %r" % (name, colour))

    def test_pointer_follows_the_mouse(self):
        """Ten moves of (10, 5) from the corner put the triangle's tip at
        (100, 50).  Allegro follows the pointer in relative mode, warping it
        back after each motion, and now and then a motion that arrives
        beside a warp is lost on the way (more often on a loaded machine):
        so a run whose sum falls short is tried again from the corner, and
        the box must come out exact."""
        self.folder.write_grids(uniform(GREY))
        run = self.korvi()
        for _ in tries():
            run.park_mouse()
            for _ in range(10):
                run.xdo("mousemove_relative", "--", "10", "5")
                time.sleep(0.03)
            box = self.cyan_box(run.screenshot())
            if box == (100, 50, 115, 65):
                break
        self.assertEqual((100, 50, 115, 65), box)
        self.assertEqual(0, run.quit())

    def cyan_box(self, picture):
        """(left, top, right, bottom) of the pixels that are mostly cyan: the
        pointer's, over the dark or grey scene."""
        cyan = [(x, y) for y in range(picture.height) for x in range(picture.width)
                if picture.pixel(x, y)[0] < 60 and min(picture.pixel(x, y)[1:]) > 100]
        self.assertTrue(cyan, "the pointer is not shown")
        xs = [x for x, _ in cyan]
        ys = [y for _, y in cyan]
        return min(xs), min(ys), max(xs), max(ys)


class ColourDepths(unittest.TestCase):
    """At 16 and 32 bits per pixel on a 16-bit X server (on a 24-bit one
    both would be drawn at 24) the globe shows the same map.  The map runs
    from north to south only, so the two runs' slightly different distances
    hardly move it, and it is flooded to its top, so it is blue: a swap of
    red and blue, or a texture that shows no map, cannot pass."""

    def picture_at(self, depth):
        """The flooded globe at DEPTH.  Every cell lies below 0 and the
        header's maximum is 100, so the first tick of P brings the level to
        its top and floods them all, however few ticks a loaded machine
        runs; the header's minimum lies well below the cells, so that even
        the darkest blue counts as lit where the disc is measured."""
        folder = Folder()
        try:
            folder.write_grids(grid_bytes(grid_from(lambda r, c: 5.0 * r - 1000.0),
                                          lo=-2000.0, hi=100.0))
            folder.write("korvi.ini", "Color_depth = %d\n" % depth)
            run = Korvi(self.x, folder).start()
            self.assertIsNotNone(run.window)
            run.face_globe()
            picture = run.hold_until_picture(
                "p", lambda p: disc(p) is not None and is_blue(sample(p, disc(p), 0, 0)),
                without_grid=True)
            self.assertEqual(0, run.quit())
            return picture
        finally:
            folder.remove()

    def assert_same_map(self, low, high, name):
        """HIGH shows LOW's map, blue wherever it is sampled."""
        d_low, d_high = disc(low), disc(high)
        self.assertGreater(d_high[2], 60)
        worst = 0
        for i in range(-3, 4):
            for j in range(-3, 4):
                fx, fy = i / 5, j / 5
                a, b = sample(low, d_low, fx, fy), sample(high, d_high, fx, fy)
                self.assertTrue(b[2] > 40 and b[0] < 10 and b[1] < 10,
                                "not blue at %s: %r" % (name, b))
                worst = max(worst, max(abs(u - v) for u, v in zip(a, b)))
        self.assertLess(worst, 24, "discs %r and %r" % (d_low, d_high))

    def test_thirty_two_bits_show_the_map_of_sixteen(self):
        self.x = XServer(depth=16)
        try:
            low, high = self.picture_at(16), self.picture_at(32)
        finally:
            self.x.close()
        self.assert_same_map(low, high, "32 bits")

    def test_eight_and_twenty_four_bits_start_and_show_the_same_map(self):
        """On a 24-bit X server AllegroGL draws at 24 bits whatever the
        setting (an 8-bit Xvfb offers no GLX at all): both start, and show
        the map the default 16 shows."""
        self.x = XServer()
        try:
            default, eight, twenty_four = (self.picture_at(16), self.picture_at(8),
                                           self.picture_at(24))
        finally:
            self.x.close()
        self.assert_same_map(default, eight, "8 bits")
        self.assert_same_map(default, twenty_four, "24 bits")


if __name__ == "__main__":
    unittest.main()
