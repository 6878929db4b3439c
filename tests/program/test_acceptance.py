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

An input is repeated until what it must change has changed: on a loaded
machine a short hold may end before korvi has seen it.  Where going too far
would spoil the scene (the arrows turn the globe 10 degrees a tick: nine
ticks of Left take the white area out of view) the holds are short and the
picture is looked at after each.
"""
import os
import time
import unittest

from korvi_driver import (GL_PROBE, KorviTestCase, grid_bytes, grid_from, lit_disc, tries,
                          wait_until, waiting_on_a_pipe, water_level)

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


def cell(title):
    """The cell part of the window title ("korvi: 89.5N 0.5W")."""
    return title.split("  ")[0]


def uploads(path):
    """How many texture uploads gl_probe has logged in PATH."""
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        return len(f.read().splitlines())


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
        with a sign): the centroid moves right or down, the disc grows.  The
        action is repeated, the globe looked at after each, until it has
        (a lost hold, a drag whose first motions came before its button)."""
        for name, action, what, sign in steps:
            with self.subTest(name):
                (x0, y0), r0 = self.look(run)
                for _ in tries():
                    action(run)
                    (x1, y1), r1 = self.look(run)
                    change = {"x": x1 - x0, "y": y1 - y0, "radius": r1 - r0}[what]
                    if sign * change > 8:
                        break
                self.assertGreater(sign * change, 8, "%s: %+.1f" % (what, change))

    def test_arrows_and_pages_turn_tilt_and_move_the_globe(self):
        run = self.facing_globe()
        # A tick or two each: 10 degrees a tick, or 0.2 nearer or farther.
        hold = lambda key: lambda r: r.hold(key, 0.03)
        self.check_moves(run, [
            ("Left turns the near side right", hold("Left"), "x", +1),
            ("Right turns it back left", hold("Right"), "x", -1),
            ("Up tilts the near side down", hold("Up"), "y", +1),
            ("Down tilts it back up", hold("Down"), "y", -1),
            ("Page Up brings the globe nearer", hold("Prior"), "radius", +1),
            ("Page Down moves it away", hold("Next"), "radius", -1),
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
        """P raises the level to its top, 1000 (the header's maximum): the
        rows north of 10 S (10 r < 1000) are under water; a tick or two of O
        lower it by 100 a tick, which uncovers ten rows a tick, and ten
        ticks would uncover them all.  The title tells the level."""
        self.folder.write_grids(map_bytes(lambda r, c: 10.0 * r))  # deeper southward
        run = self.facing_globe()
        dry = blue_pixels(run.screenshot())
        self.assertIsNotNone(run.hold_until_title("p", lambda t: water_level(t) == 1000),
                             "P raises the level to the top")
        high = blue_pixels(run.screenshot())
        self.assertIsNotNone(run.hold_until_title("o", lambda t: water_level(t) < 1000, 0.03),
                             "O lowers the level")
        lower = blue_pixels(run.screenshot())
        self.assertEqual(0, dry, "at level 0 nothing is flooded")
        self.assertGreater(high, 2000, "P floods")
        self.assertLess(lower, high - 500, "O lets the water fall")
        self.assertGreater(lower, 0)
        self.assertEqual(0, run.quit())

    def test_g_hides_the_grid_only_while_held(self):
        """The grid shows, hides while G is held, and shows again once G is
        up (the screenshots wait until korvi's keyboard has seen it)."""
        green = lambda picture: picture.count(lambda p: p[1] - p[0] > 60 and p[1] - p[2] > 60)
        run = self.facing_globe()
        self.assertGreater(green(run.picture_when(lambda p: green(p) > 500)), 500)
        self.assertEqual(0, green(run.screenshot_without_grid()))
        self.assertGreater(green(run.picture_when(lambda p: green(p) > 500)), 500)
        self.assertEqual(0, run.quit())

    def test_home_and_end_switch_views(self):
        run = self.facing_globe()
        terrain = run.hold_until_picture("Home", lambda p: p.count(is_lit_ground) > 20000)
        self.assertGreater(terrain.count(is_lit_ground), 20000, "Home shows lit terrain")
        globe = run.hold_until_picture("End", lambda p: p.count(is_lit_ground) == 0)
        self.assertEqual(0, globe.count(is_lit_ground), "End shows the unlit globe")
        self.assertIsNotNone(lit_disc(globe))
        self.assertEqual(0, run.quit())

    def enter_terrain(self, run):
        """Home until the lit terrain shows."""
        terrain = run.hold_until_picture("Home", lambda p: p.count(is_lit_ground) > 20000)
        self.assertGreater(terrain.count(is_lit_ground), 20000, "Home shows lit terrain")

    def test_right_drag_looks_around_in_the_terrain(self):
        """A drag is repeated until its effect shows: motions that come
        before korvi has seen the button down turn nothing."""
        self.folder.write_default_planet()  # hills and craters: a view to change
        run = self.korvi()
        self.enter_terrain(run)
        run.point_inside(320, 240)
        level = run.screenshot()
        sky = lambda picture: picture.count(lambda p: max(p) < 8)
        for _ in tries():
            run.drag(3, 0, 40)  # mouse down: look down
            down = run.screenshot()
            if sky(down) < sky(level) - 20000:
                break
        for _ in tries():
            run.drag(3, 60, 0)  # mouse right: turn right
            turned = run.screenshot()
            if changed_share(down, turned) > 0.2:
                break
        self.assertLess(sky(down), sky(level) - 20000, "looking down shows less sky")
        self.assertGreater(changed_share(down, turned), 0.2, "turning changes the view")
        self.assertEqual(0, run.quit())

    def test_up_and_down_fly_only_with_the_right_button(self):
        """Up alone leaves the view as it was; so does Up held with P, whose
        rising water (in the title) shows that ticks ran with Up held, and
        the title's cell, the camera's, stays (one tick of flight forward
        would take it across the northern edge to row 179).  With the
        right button held, each of Up and Down flies."""
        self.folder.write_default_planet()
        run = self.korvi()
        self.enter_terrain(run)
        run.point_inside(320, 240)
        still = run.screenshot()
        run.hold("Up", 0.5)
        self.assertEqual(0.0, changed_share(still, run.screenshot()), "no flying without the button")
        before = run.wait_for_title(lambda t: "elevation" in t)
        after = run.hold_until_title(["Up", "p"], lambda t: water_level(t) > water_level(before))
        self.assertIsNotNone(after, "P raises the water")
        self.assertEqual(cell(before), cell(after), "no flying without the button")
        for key in ("Up", "Down"):
            with self.subTest(key):
                before = run.screenshot()
                for _ in tries():
                    run.xdo("mousedown", "3")
                    run.hold(key, 0.6)
                    run.xdo("mouseup", "3")
                    after = run.screenshot()
                    if changed_share(before, after) > 0.05:
                        break
                self.assertGreater(changed_share(before, after), 0.05, "%s flies" % key)
        self.assertEqual(0, run.quit())

    def test_escape_quits_with_a_report(self):
        run = self.korvi()  # once the first frame is shown
        self.assertEqual(0, run.quit())
        frames, seconds, fps = run.report()
        self.assertGreater(frames, 0)


class EdgeCases(KorviTestCase):
    def setUp(self):
        super().setUp()
        self.folder.write_grids(NORTH_EAST, inertia=SOUTH_EAST, albedo=NORTH_WEST)

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_escape_held_before_the_first_frame_reports_no_frames(self):
        """Escape goes down while start-up waits in the loader (its keyboard
        installed), and the loader goes on once korvi's keyboard holds it
        down (read in its key array)."""
        self.folder.gate("topo.dat")  # start-up waits in the loader
        run = self.korvi(first_frame=False)
        self.assertIsNotNone(run.window)
        wait_until(lambda: waiting_on_a_pipe(run.proc.pid), "the loader waits on the pipe")
        for _ in tries():
            run.xdo("keydown", "Escape")
            if wait_until(lambda: run.key_held("Escape"), "", timeout=3, check=False):
                break
            run.xdo("keyup", "Escape")  # and down again
        self.assertTrue(run.key_held("Escape"), "korvi's keyboard never saw Escape")
        self.folder.open_gate()
        try:
            self.assertEqual(0, run.wait())
        finally:
            run.xdo("keyup", "Escape")
        self.assertEqual(0, run.report()[0])

    def test_home_and_end_held_together_end_in_the_globe(self):
        """End and Home go down, then G: once the grid is hidden korvi has
        seen the three held (its keyboard takes X's events in order), and
        the frames since show the view the two held keys leave."""
        run = self.korvi()
        run.face_globe()
        run.xdo("keydown", "End", "Home")  # End first: no frame may see Home alone
        try:
            both = run.screenshot_without_grid()
        finally:
            run.xdo("keyup", "Home")  # first: Home alone would enter the terrain
            run.xdo("keyup", "End")
        self.assertEqual(0, both.count(is_lit_ground), "no terrain frame is shown")
        self.assertIsNotNone(lit_disc(both), "the globe is")
        self.assertEqual(0, run.quit())

    def test_a_level_that_cannot_rise_still_repaints(self):
        run = self.korvi()
        run.face_globe()
        # The level stops at the top, 1000 (the title says): GREY is flooded.
        self.assertIsNotNone(run.hold_until_title("p", lambda t: water_level(t) == 1000, 0.5))
        flooded = run.screenshot()
        self.assertGreater(blue_pixels(flooded), 2000)
        inertia = run.hold_until_changed("2", flooded)
        self.assertEqual(0, blue_pixels(inertia), "the inertia layer has no water")
        repainted = run.hold_until_picture("p", lambda p: blue_pixels(p) > 2000, 0.2)
        self.assertGreater(blue_pixels(repainted), 2000, "P repainted the flood")
        self.assertEqual(0, run.quit())

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_the_report_leaves_out_the_time_spent_repainting(self):
        """With every texture upload made 60 ms slow, P is held until fifty
        repaints have begun: three seconds of uploads at least, of which the
        ticks dropped (two or three whole ticks in each) make two seconds
        or more, and the report's time (its ticks, which its frame rate
        prints exactly) falls short of the wall-clock time by about that
        much; a run of three seconds without P does not.  The wall clock
        runs from the window's showing, just before the tick is installed,
        to the report's message (the stub's file is written then)."""
        log = os.path.join(self.folder.path, "uploads")
        shortfalls = []
        for hold_p in (False, True):
            run = self.korvi(probe={"KORVI_SLOW_UPLOAD_MS": "60", "KORVI_UPLOAD_LOG": log})
            self.assertIsNotNone(run.window)
            if hold_p:
                with open(log, "w"):
                    pass
                run.xdo("keydown", "p")
                try:
                    wait_until(lambda: uploads(log) >= 50, "fifty repaints have begun", 120)
                finally:
                    run.xdo("keyup", "p")
            else:
                time.sleep(3.0)
            self.assertEqual(0, run.quit())
            wall = os.path.getmtime(self.folder.messages_file) - run.window_seen
            frames, seconds, fps = run.report()
            shortfalls.append(wall - report_ticks(frames, fps) * 0.02)
            os.unlink(self.folder.messages_file)
        # Between the window's showing and the tick, and between the report
        # and its message: moments, never the seconds of the repaints.
        self.assertLess(shortfalls[0], 2.5, "start and exit alone")
        self.assertGreater(shortfalls[1] - shortfalls[0], 1.5, "the repaints' time is left out")


if __name__ == "__main__":
    unittest.main()
