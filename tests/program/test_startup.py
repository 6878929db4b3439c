"""Start-up, settings and the exit report of the real program."""
import os
import unittest

from korvi_driver import GL_PROBE, KorviTestCase, grid_from

DEFAULTS = {"Color_depth": 16, "Fullscreen": 0, "Width": 640, "Height": 480,
            "Use_hardware": 1}
GRAPHICS_MESSAGE = "Error setting graphics mode:\n"
GL_TRIANGLES = 4
GL_TEXTURE_2D = 3553


class StartUp(KorviTestCase):
    def test_first_run_reports_and_writes_the_settings_back(self):
        self.folder.write_grids(grid_from(lambda r, c: r * 10.0 - c))
        run = self.korvi()  # once the first frame is shown
        self.assertIsNotNone(run.window, "no window appeared")
        self.assertEqual(0, run.quit())
        frames, seconds, fps = run.report()
        self.assertGreater(frames, 0)
        self.assertGreater(fps, 0.0)
        self.assertEqual(DEFAULTS, self.folder.settings())

    def test_settings_it_cannot_honour(self):
        """Each bad setting runs or shows the graphics-mode message and exits
        with 1, as its row says; none crashes, and the file is written
        back."""
        cases = [
            ("unsupported depth", "Color_depth = 12\n", "message"),
            ("depth not a number", "Color_depth = deep\n", "message"),
            ("negative size", "Width = -5\nHeight = -5\n", "message"),
            ("huge size", "Width = 100000\nHeight = 100000\n", "message"),
            ("size past 16 bits", "Width = 2147483647\nHeight = 2\n", "message"),
            ("size zero", "Width = 0\nHeight = 0\n", "message"),
            ("size not a number", "Width = wide\n", "message"),
            # Xvfb has no full-screen GLX mode; any non-zero value asks for one.
            ("full screen", "Fullscreen = 1\n", "message"),
            ("full screen as 2", "Fullscreen = 2\n", "message"),
            ("junk lines and a section", "# comment\n;junk\n[other]\nWidth = 3\n", "runs"),
        ]
        self.folder.write_grids(grid_from(lambda r, c: float(c)))
        for name, ini, expected in cases:
            with self.subTest(name):
                self.folder.write("korvi.ini", ini)
                if self.folder.exists("messages"):
                    self.folder.write("messages", "")
                run = self.korvi()  # once the first frame is shown
                if run.window:
                    status = run.quit()
                else:
                    status = run.wait()
                messages = self.folder.messages()
                if status == 0:
                    self.assertNotEqual("message", expected, messages)
                    run.report()
                else:
                    self.assertNotEqual("runs", expected, messages)
                    self.assertEqual(1, status, run.output)
                    self.assertEqual(1, len(messages), messages)
                    self.assertTrue(messages[0].startswith(GRAPHICS_MESSAGE), messages)
                self.assertEqual(set(DEFAULTS), set(self.folder.settings()))

    def test_graphics_mode_failure_gives_no_report(self):
        self.folder.write_grids(grid_from(lambda r, c: 0.0))
        self.folder.write("korvi.ini", "Color_depth = 7\n")
        run = self.korvi()
        self.assertEqual(1, run.wait())
        messages = self.folder.messages()
        self.assertEqual(1, len(messages), messages)
        self.assertRegex(messages[0], r"^Error setting graphics mode:\n.*7.*\n$")
        self.assertEqual(7, self.folder.settings()["Color_depth"])

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_the_pointer_is_drawn_untextured(self):
        """Allegro's 2-D mode, in which the pointer's triangle is drawn,
        turns texturing on: the last word on it before the triangle, in the
        last frame of either view, turns it off."""
        self.folder.write_grids(grid_from(lambda r, c: float(r)))
        log = os.path.join(self.folder.path, "gl.log")
        for view, key in (("globe", None), ("terrain", "Home")):
            with self.subTest(view):
                run = self.korvi(probe={"KORVI_GL_LOG": log})
                self.assertIsNotNone(run.window, "no window appeared")
                if key:
                    run.hold_until_changed(key, run.screenshot())
                self.assertEqual(0, run.quit())
                with open(log) as f:
                    calls = [line.split() for line in f.read().splitlines()]
                self.assertNotIn(["overflow"], calls)
                triangle = calls.index(["glBegin", str(GL_TRIANGLES)])
                self.assertEqual(["glVertex3f"] * 3,
                                 [call[0] for call in calls[triangle + 1:triangle + 4]])
                texturing = [call[0] for call in calls[:triangle]
                             if call[0] in ("glEnable", "glDisable")
                             and call[1:] == [str(GL_TEXTURE_2D)]]
                self.assertEqual("glDisable", texturing[-1])
                os.unlink(self.folder.messages_file)

    @unittest.skipUnless(GL_PROBE, "KORVI_GL_PROBE names no probe library")
    def test_a_display_list_that_does_not_exist_after_recording(self):
        """glIsList answers false for one list: its message, and since
        start-up goes on whatever the lists' result, the viewer runs and
        Escape reports with status 0."""
        self.folder.write_grids(grid_from(lambda r, c: float(r)))
        cases = [("sphere list", "10000", "Failed to create display list"),
                 ("grid list", "10001", "Failed to create display list1")]
        for name, missing, message in cases:
            with self.subTest(name):
                if self.folder.exists("messages"):
                    self.folder.write("messages", "")
                run = self.korvi(probe={"KORVI_MISSING_LIST": missing})
                self.assertIsNotNone(run.window, "no window appeared")
                self.assertEqual(0, run.quit())
                messages = self.folder.messages()
                self.assertEqual(2, len(messages), messages)
                # Allegro's message box ends its text with a newline of its own.
                self.assertEqual(message + "\n", messages[0])
                self.assertRegex(messages[1], r"^Frames: \d+, Seconds: \d+, FPS: ")

    def test_folder_without_data_files_exits_nine_silently(self):
        run = self.korvi()
        self.assertEqual(9, run.wait())
        self.assertEqual([], self.folder.messages())
        self.assertEqual(DEFAULTS, self.folder.settings())


if __name__ == "__main__":
    unittest.main()
