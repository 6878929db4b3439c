"""Every input of the viewer as a person uses it: one case for each row of
the table of inputs (Escape; Home and End; P and O; the arrows; Page Up and
Page Down; 1, 2, 3; G; the drags in the globe; looking and flying in the
terrain), each asserting what changes on the screen or in the exit report,
and the whole-program edge cases that matter.

The globe cases start from the same scene: the eye moved out with Page
Down, the globe facing it with longitude 90 in the middle, and the map's
only white area its north-east quarter (longitudes 0 ... 90, north), which
lies in the upper right of the disc.  Turning or tilting the globe moves
that white area; moving the eye changes the disc's size.
"""
import os
import time
import unittest

from korvi_driver import (GL_PROBE, KorviTestCase, grid_bytes, grid_from, lit_disc)

WHITE, GREY = 1000.0, 300.0  # on a scale of 0 ... 1000 (the header's bounds)
FLOAT_TICK = 0.0199999995529651641845703125  # the report's tick length


def map_bytes(function):
    return grid_bytes(grid_from(function), lo=0.0, hi=WHITE)


NORTH_EAST = map_bytes(lambda r, c: WHITE if r < 90 and c < 90 else GREY)
SOUTH_EAST = map_bytes(lambda r, c: WHITE if r >= 90 and c < 90 else GREY)
NORTH_WEST = map_bytes(lambda r, c: WHITE if r < 90 and 90 <= c < 180 else GREY)


def white_centroid(picture):
    """Centroid of the white map pixels (the pointer and the green grid
    are not white)."""
    xs, ys = [], []
    for y in range(0, picture.height, 2):
        for x in range(0, picture.width, 2):
            if min(picture.pixel(x, y)) > 200:
                xs.append(x)
                ys.append(y)
    assert xs, "no white left on the globe"
    return sum(xs) / len(xs), sum(ys) / len(ys)


def blue_pixels(picture):
    return picture.count(lambda p: p[2] > 40 and p[2] > 2 * max(p[0], p[1]) + 10)


def is_lit_ground(p):
    """Light 0 is reddish white: lit terrain is a warm grey."""
    r, g, b = p
    return r > 40 and r > g + 6 and r > b + 6


def changed_share(a, b):
    """The share of pixels that differ between two pictures of one size."""
    pixels = len(a.data) // 3
    return sum(1 for i in range(0, 3 * pixels, 3) if a.data[i:i + 3] != b.data[i:i + 3]) / pixels


def report_ticks(frames, fps):
    """The ticks behind the report's frame rate, which prints them exactly."""
    return round(frames / (fps * FLOAT_TICK))


class Inputs(KorviTestCase):
    def setUp(self):
        super().setUp()
        self.folder.write_grids(NORTH_EAST, inertia=SOUTH_EAST, albedo=NORTH_WEST)

    def facing_globe(self):
        run = self.korvi()
        self.assertIsNotNone(run.window, "no window appeared")
        run.face_globe()
        return run

    def look(self, run):
        """The globe without its grid: (white centroid, disc radius)."""
        picture = run.screenshot_without_grid()
        return white_centroid(picture), lit_disc(picture)[2]

    def check_moves(self, run, steps):
        """Each step is (name, action, what must grow: "x", "y", "radius",
        with a sign): the centroid moves right or down, the disc grows."""
        for name, action, what, sign in steps:
            with self.subTest(name):
                (x0, y0), r0 = self.look(run)
                action(run)
                (x1, y1), r1 = self.look(run)
                change = {"x": x1 - x0, "y": y1 - y0, "radius": r1 - r0}[what]
                self.assertGreater(sign * change, 8, "%s: %+.1f" % (what, change))

    def test_arrows_and_pages_turn_tilt_and_move_the_globe(self):
        run = self.facing_globe()
        hold = lambda key, seconds=0.06: lambda r: r.hold(key, seconds)
        self.check_moves(run, [
            ("Left turns the near side right", hold("Left"), "x", +1),
            ("Right turns it back left", hold("Right"), "x", -1),
            ("Up tilts the near side down", hold("Up"), "y", +1),
            ("Down tilts it back up", hold("Down"), "y", -1),
            ("Page Up brings the globe nearer", hold("Prior", 0.15), "radius", +1),
            ("Page Down moves it away", hold("Next", 0.15), "radius", -1),
        ])
        self.assertEqual(0, run.quit())

    def test_drags_turn_tilt_and_move_the_globe(self):
        run = self.facing_globe()
        run.point_inside(320, 240)  # room to drag every way
        drag = lambda button, dx, dy: lambda r: r.drag(button, dx, dy)
        self.check_moves(run, [
            ("left drag right turns the near side right", drag(1, 200, 0), "x", +1),
            ("left drag up tilts the near side up", drag(1, 0, -100), "y", -1),
            ("right drag up brings the globe nearer", drag(3, 0, -20), "radius", +1),
            ("right drag down moves it away", drag(3, 0, 20), "radius", -1),
        ])
        self.assertEqual(0, run.quit())

    def test_number_keys_choose_the_layer(self):
        run = self.facing_globe()
        self.check_moves(run, [
            ("2 shows thermal inertia: white in the south", lambda r: r.hold("2"), "y", +1),
            ("3 shows albedo: white in the north-west", lambda r: r.hold("3"), "x", -1),
            ("1 shows elevation again", lambda r: r.hold("1"), "x", +1),
        ])
        self.assertEqual(0, run.quit())

    def test_p_raises_and_o_lowers_the_water(self):
        self.folder.write_grids(map_bytes(lambda r, c: 10.0 * r))  # deeper southward
        run = self.facing_globe()
        dry = blue_pixels(run.screenshot())
        run.hold("p", 0.25)
        high = blue_pixels(run.screenshot())
        run.hold("o", 0.1)
        lower = blue_pixels(run.screenshot())
        self.assertEqual(0, dry, "at level 0 nothing is flooded")
        self.assertGreater(high, 2000, "P floods")
        self.assertLess(lower, high - 500, "O lets the water fall")
        self.assertGreater(lower, 0)
        self.assertEqual(0, run.quit())

    def test_g_hides_the_grid_only_while_held(self):
        green = lambda picture: picture.count(lambda p: p[1] - p[0] > 60 and p[1] - p[2] > 60)
        run = self.facing_globe()
        self.assertGreater(green(run.screenshot()), 500)
        self.assertEqual(0, green(run.screenshot_without_grid()))
        self.assertGreater(green(run.screenshot()), 500)
        self.assertEqual(0, run.quit())

    def test_home_and_end_switch_views(self):
        run = self.facing_globe()
        run.hold("Home")
        terrain = run.screenshot()
        self.assertGreater(terrain.count(is_lit_ground), 20000, "Home shows lit terrain")
        run.hold("End")
        globe = run.screenshot()
        self.assertEqual(0, globe.count(is_lit_ground), "End shows the unlit globe")
        self.assertIsNotNone(lit_disc(globe))
        self.assertEqual(0, run.quit())

    def test_right_drag_looks_around_in_the_terrain(self):
        self.folder.write_default_planet()  # hills and craters: a view to change
        run = self.korvi()
        run.hold("Home")
        run.point_inside(320, 240)
        level = run.screenshot()
        run.drag(3, 0, 40)  # mouse down: look down
        down = run.screenshot()
        run.drag(3, 60, 0)  # mouse right: turn right
        turned = run.screenshot()
        sky = lambda picture: picture.count(lambda p: max(p) < 8)
        self.assertLess(sky(down), sky(level) - 20000, "looking down shows less sky")
        self.assertGreater(changed_share(down, turned), 0.2, "turning changes the view")
        self.assertEqual(0, run.quit())

    def test_up_and_down_fly_only_with_the_right_button(self):
        self.folder.write_default_planet()
        run = self.korvi()
        run.hold("Home")
        run.point_inside(320, 240)
        still = run.screenshot()
        run.hold("Up", 0.5)
        self.assertEqual(0.0, changed_share(still, run.screenshot()), "no flying without the button")
        for key in ("Up", "Down"):
            with self.subTest(key):
                before = run.screenshot()
                run.xdo("mousedown", "3")
                run.hold(key, 0.6)
                run.xdo("mouseup", "3")
                self.assertGreater(changed_share(before, run.screenshot()), 0.05, "%s flies" % key)
        self.assertEqual(0, run.quit())

    def test_escape_quits_with_a_report(self):
        run = self.korvi()
        time.sleep(0.3)
        self.assertEqual(0, run.quit())
        frames, seconds, fps = run.report()
        self.assertGreater(frames, 0)


class EdgeCases(KorviTestCase):
    def setUp(self):
        super().setUp()
        self.folder.write_grids(NORTH_EAST, inertia=SOUTH_EAST, albedo=NORTH_WEST)

    def test_escape_held_before_the_first_frame_reports_no_frames(self):
        self.folder.gate("topo.dat")  # start-up waits in the loader
        run = self.korvi(first_frame=False)
        self.assertIsNotNone(run.window)
        time.sleep(0.5)  # the window takes the focus and clears its keys
        run.xdo("keydown", "Escape")
        time.sleep(0.3)
        self.folder.open_gate()
        try:
            self.assertEqual(0, run.wait())
        finally:
            run.xdo("keyup", "Escape")
        self.assertEqual(0, run.report()[0])

    def test_home_and_end_held_together_end_in_the_globe(self):
        run = self.korvi()
        run.face_globe()
        run.xdo("keydown", "Home")
        run.xdo("keydown", "End")
        try:
            time.sleep(0.3)
            both = run.screenshot()
        finally:
            run.xdo("keyup", "Home")  # first: Home alone would enter the terrain
            run.xdo("keyup", "End")
        self.assertEqual(0, both.count(is_lit_ground), "no terrain frame is shown")
        self.assertIsNotNone(lit_disc(both), "the globe is")
        self.assertEqual(0, run.quit())

    def test_a_level_that_cannot_rise_still_repaints(self):
        run = self.korvi()
        run.face_globe()
        run.hold("p", 0.6)  # the level stops at the top: GREY is flooded
        self.assertGreater(blue_pixels(run.screenshot()), 2000)
        run.hold("2")
        self.assertEqual(0, blue_pixels(run.screenshot()), "the inertia layer has no water")
        run.hold("p", 0.2)
        self.assertGreater(blue_pixels(run.screenshot()), 2000, "P repainted the flood")
        self.assertEqual(0, run.quit())

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_the_report_leaves_out_the_time_spent_repainting(self):
        """With every texture upload made 60 ms slow, holding P for three
        seconds spends most of them repainting, and the report's time (its
        ticks, which its frame rate prints exactly) falls short of the
        wall-clock time by about that much; a run without P does not."""
        shortfalls = []
        for hold_p in (False, True):
            started = time.time()
            run = self.korvi(probe={"KORVI_SLOW_UPLOAD_MS": "60"})
            self.assertIsNotNone(run.window)
            if hold_p:
                run.hold("p", 3.0)
            else:
                time.sleep(3.0)
            self.assertEqual(0, run.quit())
            wall = time.time() - started
            frames, seconds, fps = run.report()
            shortfalls.append(wall - report_ticks(frames, fps) * 0.02)
            os.unlink(self.folder.messages_file)
        # Start-up before the tick is installed, and the exit: seconds under
        # the sanitizers on a loaded machine, never the three of the repaints.
        self.assertLess(shortfalls[0], 2.5, "start and exit alone")
        self.assertGreater(shortfalls[1] - shortfalls[0], 1.5, "the repaints' time is left out")


if __name__ == "__main__":
    unittest.main()
