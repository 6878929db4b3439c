"""The Debian package as a user gets it: made by CPack from the build,
unpacked into a folder of its own, its programs run from there, its manual
pages rendered, and its pages held against the programs so that they cannot
drift apart (every key of the README's table, every exit status of the
viewer, every command and option of korvi-grid)."""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tests", "program"))
import korvi_driver  # noqa: E402
from korvi_driver import Folder, Korvi, XServer, lit_disc  # noqa: E402

CPACK_CONFIG = os.environ.get("KORVI_CPACK_CONFIG")
VERSION = os.environ.get("KORVI_VERSION")


def run(*args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=300, **kwargs)


def roff_section(page, name):
    """The roff source lines of section NAME of a manual page."""
    lines, inside = [], False
    for line in page.splitlines():
        if line.startswith(".SH"):
            inside = line[3:].strip().strip('"') == name
        elif inside:
            lines.append(line)
    return lines


def plain(roff_line):
    """A roff line's text: font macros, font escapes and quotes removed."""
    text = re.sub(r"^\.(B|I|BR|RB|IR|RI|BI|IB)\s+", "", roff_line)
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-").replace("\\~", " ")
    return text.replace('"', "")


def tags(section):
    """The tag text of each .TP or .TQ entry of a section."""
    return [plain(section[i + 1]) for i, line in enumerate(section[:-1])
            if line.startswith((".TP", ".TQ"))]


def readme_keys():
    """The keys and buttons of the README's table of keys, one name each."""
    with open(os.path.join(TOP, "README.md")) as f:
        readme = f.read()
    table = readme[readme.index("| Keys and mouse |"):].split("\n\n")[0]
    keys = set()
    for row in table.splitlines()[2:]:
        cell = row.split("|")[1].replace("(held)", "")
        keys.update(k.strip() for k in re.split(r"/|,", cell) if k.strip())
    return keys


def exit_statuses():
    """Every exit status the viewer's sources name (EXIT_... constants)."""
    statuses = {0}
    for path in glob.glob(os.path.join(TOP, "src", "**", "*.h"), recursive=True):
        with open(path) as f:
            statuses.update(int(n) for n in
                            re.findall(r"#define\s+EXIT_\w+\s+\(?(\d+)", f.read()))
    return statuses


@unittest.skipUnless(CPACK_CONFIG, "KORVI_CPACK_CONFIG names the build's CPack configuration")
class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="korvi-package-")
        run("cpack", "-G", "DEB", "--config", CPACK_CONFIG, "-B", cls.work)
        debs = glob.glob(os.path.join(cls.work, "*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        cls.bin = os.path.join(cls.root, "usr", "bin")
        cls.man = os.path.join(cls.root, "usr", "share", "man", "man1")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def page(self, name):
        with gzip.open(os.path.join(self.man, name + ".1.gz"), "rt") as f:
            return f.read()

    def check_moon_example(self, tool, folder):
        """korvi-grid example --body moon, run from the package, reads the
        LOLA product the package installs and writes its heights."""
        moon_data = os.path.join(self.root, "usr", "share", "korvi", "moon")
        self.assertEqual(["LDEM_4.IMG", "LDEM_4.LBL", "README.md"], sorted(os.listdir(moon_data)))
        moon = run(tool, "example", "--body", "moon", os.path.join(folder.path, "moon")).stdout
        used = re.match(r"^(.*): 1440 x 720 samples", moon).group(1)
        self.assertEqual(os.path.join(moon_data, "LDEM_4.LBL"), os.path.normpath(used))
        self.assertIn("minimum -8192.706, maximum 9113.689", moon)

    def test_package_name_fields_and_dependencies(self):
        self.assertEqual("korvi_%s_amd64.deb" % VERSION, os.path.basename(self.deb))
        fields = run("dpkg-deb", "-f", self.deb).stdout
        for expected in ("Package: korvi", "Version: " + VERSION, "Section: science",
                         "Maintainer: korvi developers <"):
            self.assertIn(expected, fields)
        depends = re.search(r"^Depends: (.*)$", fields, re.M).group(1)
        # Computed from what the programs link, plus xmessage's package.
        for package in ("x11-utils", "liballegro4.4", "liballeggl4.4", "libgdal", "libc6"):
            self.assertIn(package, depends)
        # GMT's colour tables for K, ETOPO5 for example --body earth.
        recommends = re.search(r"^Recommends: (.*)$", fields, re.M).group(1)
        for package in ("gmt-common", "ferret-datasets"):
            self.assertIn(package, recommends)

    def test_lintian_finds_no_errors(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0", self.deb],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, timeout=300)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual([], errors, result.stdout)

    def test_files_binaries_stripped_pages_compressed_reproducibly(self):
        for program in ("korvi", "korvi-grid"):
            sections = run("readelf", "-S", os.path.join(self.bin, program)).stdout
            self.assertNotIn(".symtab", sections, program)
            self.assertNotIn(".debug_info", sections, program)
        doc = os.path.join(self.root, "usr", "share", "doc", "korvi")
        for name in ("copyright", "changelog.gz", "README.md"):
            self.assertTrue(os.path.isfile(os.path.join(doc, name)), name)
        with open(os.path.join(doc, "README.md")) as f:
            pictures = re.findall(r"\]\((docs/[^)]+\.png)\)", f.read())
        self.assertTrue(pictures)
        for picture in pictures:
            self.assertTrue(os.path.isfile(os.path.join(doc, picture)), picture)
        for name in ("korvi.1.gz", "korvi-grid.1.gz", os.path.join(doc, "changelog.gz")):
            with open(os.path.join(self.man, name), "rb") as f:
                header = f.read(10)
            # gzip -n: no file name (flag bit 3) and no time stamp.
            self.assertEqual(0, header[3] & 0x08, name)
            self.assertEqual(b"\0\0\0\0", header[4:8], name)

    def test_copyright_file_is_machine_readable_and_names_both_licences(self):
        with open(os.path.join(self.root, "usr", "share", "doc", "korvi", "copyright")) as f:
            paragraphs = [dict(re.findall(r"^([\w-]+): ?(.*(?:\n .*)*)", p, re.M))
                          for p in f.read().split("\n\n")]
        self.assertEqual("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                         paragraphs[0].get("Format"))
        by_files = {p["Files"]: p for p in paragraphs if "Files" in p}
        self.assertEqual("Expat", by_files["*"]["License"])
        self.assertIn("korvi developers", by_files["*"]["Copyright"])
        mars = by_files["data/mars/*"]
        self.assertTrue(mars["License"].startswith("public-domain\n"), mars["License"])
        self.assertIn("MGS-M-MOLA-5-MEGDR-L3-V1.0, 2003", mars["License"].replace("\n ", " "))
        moon = by_files["data/moon/*"]
        self.assertTrue(moon["License"].startswith("public-domain\n"), moon["License"])
        self.assertIn("LRO-L-LOLA-4-GDR-V1.0", moon["License"].replace("\n ", " "))
        # The code's licence in full, word for word as LICENSE has it.
        expat = [p for p in paragraphs if p.get("License", "").startswith("Expat\n")]
        self.assertEqual(1, len(expat))
        with open(os.path.join(TOP, "LICENSE")) as f:
            words = f.read().split()
        permission = words[words.index("Permission"):]
        self.assertEqual(permission, [w for w in expat[0]["License"].split()[1:] if w != "."])

    def test_example_folder_from_the_package(self):
        """The packaged user's first run: korvi-grid example DIR, then korvi
        in DIR, with the product that the package installs."""
        tool = os.path.join(self.bin, "korvi-grid")
        product = os.path.join(self.root, "usr", "share", "korvi", "mars")
        self.assertEqual(["MEGT90N000CB.IMG", "README.md", "megt90n000cb.lbl"],
                         sorted(os.listdir(product)))
        x = XServer()
        folder = Folder()
        try:
            mars = os.path.join(folder.path, "mars")
            summary = run(tool, "example", mars).stdout
            used = re.match(r"^(.*): 1440 x 720 samples", summary).group(1)
            self.assertEqual(os.path.join(product, "megt90n000cb.lbl"), os.path.normpath(used))
            self.assertIn("wrote %s/topo.dat: minimum -7487.360, maximum 20474.710" % mars,
                          summary)
            # The Moon likewise, from the LOLA product the package installs.
            self.check_moon_example(tool, folder)
            korvi_driver.KORVI = os.path.join(self.bin, "korvi")
            viewer = Korvi(x, folder)
            viewer.cwd = mars
            viewer.start()
            self.assertIsNotNone(viewer.window, "no window appeared")
            viewer.face_globe()
            self.assertIsNotNone(lit_disc(viewer.screenshot()), "no planet shown")
            self.assertEqual(0, viewer.quit())
        finally:
            folder.remove()
            x.close()

    def test_manual_pages_render_without_warnings(self):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        for name in ("korvi", "korvi-grid"):
            result = subprocess.run(["man", "--warnings", "-l",
                                     os.path.join(self.man, name + ".1.gz")],
                                    env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True, timeout=60)
            self.assertEqual(0, result.returncode, result.stderr)
            self.assertEqual("", result.stderr, name)
            self.assertIn(VERSION, result.stdout, name)

    def test_korvi_page_names_every_key_and_exit_status(self):
        page = self.page("korvi")
        keys_text = " | ".join(tags(roff_section(page, "KEYS")))
        for key in sorted(readme_keys()):
            self.assertRegex(keys_text, r"(^|[ /,|])%s($|[ /,|])" % re.escape(key),
                             "korvi(1) does not name the key %r" % key)
        statuses = " ".join(tags(roff_section(page, "EXIT STATUS")))
        for status in sorted(exit_statuses()):
            self.assertRegex(statuses, r"\b%d\b" % status,
                             "korvi(1) does not name exit status %d" % status)

    def test_korvi_grid_page_names_every_command_and_option(self):
        page = self.page("korvi-grid")
        tool = os.path.join(self.bin, "korvi-grid")
        overview = run(tool, "--help").stdout
        commands = re.findall(r"^  (\w[\w-]*) ", overview.split("Commands:")[1], re.M)
        self.assertGreaterEqual(len(commands), 5, overview)
        command_tags = [t.split()[0] for t in tags(roff_section(page, "COMMANDS"))]
        text = plain(page.replace("\n", " "))
        for command in commands:
            self.assertIn(command, command_tags, "korvi-grid(1) has no entry for %r" % command)
            usage = run(tool, command, "--help").stdout
            for option in sorted(set(re.findall(r"--[a-z][a-z-]*", usage))):
                self.assertIn(option, text, "korvi-grid(1) does not name %s %s"
                              % (command, option))

    def test_programs_run_from_the_package(self):
        tool = os.path.join(self.bin, "korvi-grid")
        self.assertEqual("korvi-grid %s\n" % VERSION, run(tool, "--version").stdout)
        x = XServer()
        folder = Folder()
        try:
            run(tool, "synth", folder.path)
            # The Moon likewise, from the LOLA product the package installs.
            self.check_moon_example(tool, folder)
            korvi_driver.KORVI = os.path.join(self.bin, "korvi")
            viewer = Korvi(x, folder).start()
            self.assertIsNotNone(viewer.window, "no window appeared")
            viewer.face_globe()
            self.assertIsNotNone(lit_disc(viewer.screenshot()), "no planet shown")
            self.assertEqual(0, viewer.quit())
            frames, _, _ = viewer.report()
            self.assertGreater(frames, 0)
        finally:
            folder.remove()
            x.close()


if __name__ == "__main__":
    unittest.main()
