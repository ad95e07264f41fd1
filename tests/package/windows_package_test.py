#!/usr/bin/env python3
"""The Windows packages of a cross build: the zip holds exactly the programs, the players'
README and the licence, flat in one folder, as Windows text; every program and the
installer carry the version resource, the installer the application's icon. The installer,
run under wine in an X server, silently and by keyboard, installs the files, the Start-menu
shortcut that starts the viewer in the maps folder, the demo set there and the entry in
Apps; started as the shortcut says, the viewer shows the maps; the uninstaller removes it
all again and keeps the maps.

Usage: windows_package_test.py BUILD_DIR WINE|"" VERSION PROBE.exe PROGRAM.exe..."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e_win32"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import pe_resources  # noqa: E402
import shell_link  # noqa: E402
from viewer_wine_e2e import (DIALOG_CLASS, MAIN_CLASS, REPORT_TITLE, TOOLS, Wine,  # noqa: E402
                             status_line, viewport)
from checks import Failure, wait_until  # noqa: E402
from xsession import XSession  # noqa: E402

BUILD = WINE = VERSION = PROBE = None
PROGRAMS = []
ICON_SIZES = (16, 32, 48, 64, 128, 256)
DEMO_SET = sorted(["location.txt"] + ["lev%d.bmp" % level for level in range(6)])
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvarn map viewer"
DEFAULT_PROGRAM_FOLDER = r"C:\Program Files\Tolvarn map viewer"
SHORTCUT = r"Microsoft\Windows\Start Menu\Programs\Tolvarn map viewer.lnk"
WAIT = 300  # seconds for an install or an uninstall under wine, on a loaded machine too


def windows_text(path):
    """The file as the package holds it: the project's version filled in, CR LF line ends."""
    with open(path, "rb") as f:
        text = f.read().replace(b"@PROJECT_VERSION@", VERSION.encode())
    return text.replace(b"\n", b"\r\n")


PACKAGES = None  # the folder that cpack writes the packages into, once for every test
BASE = None  # the packages' path without its extension


def setUpModule():
    global PACKAGES, BASE
    PACKAGES = tempfile.TemporaryDirectory(prefix="tolvarn-windows-package-")
    result = subprocess.run(
        ["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", PACKAGES.name],
        capture_output=True, timeout=600)
    if result.returncode != 0:
        raise AssertionError(result.stdout.decode() + result.stderr.decode())
    BASE = os.path.join(PACKAGES.name, "tolvarn-viewer-%s-windows-x64" % VERSION)


def tearDownModule():
    PACKAGES.cleanup()


def application_icon():
    """The pictures of the application's icon, as data/icons holds them."""
    pictures = []
    for size in ICON_SIZES:
        with open(os.path.join(SOURCE, "data", "icons", "tolvarn-viewer-%d.png" % size),
                  "rb") as f:
            pictures.append(f.read())
    return sorted(pictures)


class WindowsPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = BASE
        cls.expected = sorted(PROGRAMS + ["README.txt", "LICENSE.txt"])
        cls.unpacked = os.path.join(PACKAGES.name, "unpacked")
        with zipfile.ZipFile(cls.base + ".zip") as archive:
            archive.extractall(cls.unpacked)
        cls.unpacked = os.path.join(cls.unpacked, os.path.basename(cls.base))

    def test_zip_holds_the_programs_readme_and_licence_as_windows_text(self):
        with zipfile.ZipFile(self.base + ".zip") as archive:
            names = sorted(archive.namelist())
            readme = archive.read("tolvarn-viewer-%s-windows-x64/README.txt" % VERSION)
            licence = archive.read("tolvarn-viewer-%s-windows-x64/LICENSE.txt" % VERSION)
        folder = "tolvarn-viewer-%s-windows-x64/" % VERSION
        self.assertEqual(names, [folder + name for name in self.expected])
        # The players' own text, not the Markdown README with its Linux instructions.
        self.assertEqual(readme, windows_text(
            os.path.join(SOURCE, "docs", "package", "README-windows.txt")))
        self.assertEqual(licence, windows_text(os.path.join(SOURCE, "LICENSE")))
        for name, text in (("README.txt", readme), ("LICENSE.txt", licence)):
            with self.subTest(name):
                self.assertNotRegex(text, rb"[^\r]\n", f"{name} has a line end without CR")
                self.assertNotIn(b"@", text)
        self.assertIn(b"Alt+214", readme)
        self.assertIn(b"Tolvarn map viewer", readme)

    def test_every_program_and_the_installer_carry_the_version(self):
        quad = tuple(int(part) for part in VERSION.split(".")) + (0,)
        files = {program: (os.path.join(self.unpacked, program), program)
                 for program in PROGRAMS}
        files["the installer"] = (self.base + ".exe", os.path.basename(self.base) + ".exe")
        for what, (path, file_name) in files.items():
            with self.subTest(what):
                info = pe_resources.version_info(path)
                self.assertEqual(info["file"], quad)
                self.assertEqual(info["product"], quad)
                strings = info["strings"]
                self.assertEqual(strings.get("ProductName"), "Tolvarn map viewer")
                self.assertEqual(strings.get("ProductVersion"), VERSION)
                self.assertEqual(strings.get("FileVersion"), VERSION)
                self.assertEqual(strings.get("OriginalFilename"), file_name)
                self.assertTrue(strings.get("FileDescription"))
                self.assertIn("Tolvarn map viewer developers", strings.get("CompanyName", ""))

    def test_the_installer_shows_the_application_icon(self):
        self.assertEqual(sorted(pe_resources.icon_pictures(self.base + ".exe")),
                         application_icon())


# The installs, each into the same wine prefix, which each leaves clean by uninstalling:
# the installer's options; the maps folder (None: the default one in Documents), the files
# it holds before the install, and whether the demo set is to be written there.
INSTALLS = {
    "defaults": ([], None, {}, True),
    "chosen folders, the player's maps kept": (
        ["/MAPS=C:\\Players\\maps", "/D=C:\\Games\\Tolvarn"], "C:\\Players\\maps",
        {"location.txt": b"0, 0, 0, 9, 9\r\nHome\r\n-1\r\n"}, False),
    "no demo set": (["/NODEMO", "/D=C:\\Tolvarn"], None, {}, False),
}


class InstallerTest(unittest.TestCase):
    """The real installer under wine, in a prefix and an X server of its own."""

    @classmethod
    def setUpClass(cls):
        if not WINE or shutil.which(WINE) is None:
            raise unittest.SkipTest("wine is not installed (scripts/bootstrap installs it)")
        missing = [tool for tool in TOOLS if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest(f"missing {', '.join(missing)} (scripts/bootstrap "
                                    "installs them)")
        cls.installer = BASE + ".exe"
        cls.session = XSession()
        try:
            cls.wine = Wine(cls.session, WINE)
            cls.prefix = cls.session.env["WINEPREFIX"]
            profile = cls.wine.run("cmd", "/c", "echo %USERPROFILE%&echo %APPDATA%")
            cls.profile, cls.appdata = profile.split()[:2]
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def unix(self, windows_path):
        """Where a path of the prefix's drive C lies on this system."""
        self.assertRegex(windows_path, r"^[Cc]:\\", "a path outside drive C")
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def uninstall_entry(self):
        """The values of the entry in Apps, or None when there is none."""
        status, out = self.wine.run_status("reg", "query", UNINSTALL_KEY)
        if status != 0:
            return None
        return dict((name, value) for name, _, value in
                    re.findall(r"^ {4}(\S+) {4}(REG_\w+) {4}(.*?)\r?$", out, re.M))

    def install(self, options):
        status, out = self.wine.run_status(self.installer, "/S", *options, timeout=WAIT)
        self.assertEqual(status, 0, f"the installer ended with {status}: {out}")

    def uninstall(self, program_folder):
        """Runs the uninstaller as Apps does; it copies itself away and ends at once, so
        the removal is waited for."""
        uninstaller = os.path.join(self.unix(program_folder), "Uninstall.exe")
        if not os.path.exists(uninstaller):
            return
        self.wine.run(program_folder + "\\Uninstall.exe", "/S", timeout=WAIT)
        wait_until(lambda: not os.path.exists(self.unix(program_folder)), WAIT,
                   f"the uninstaller to remove {program_folder}")

    def test_silent_installs_and_their_uninstalls(self):
        for name, (options, maps, present, demo) in INSTALLS.items():
            with self.subTest(name):
                folder = next((o[3:] for o in options if o.startswith("/D=")),
                              DEFAULT_PROGRAM_FOLDER)
                maps = maps or self.profile + r"\Documents\Tolvarn maps"
                try:
                    self.install_and_uninstall(folder, options, maps, present, demo)
                finally:
                    shutil.rmtree(self.unix(maps), ignore_errors=True)

    def install_and_uninstall(self, folder, options, maps, present, demo):
        os.makedirs(self.unix(maps), exist_ok=True)
        for file_name, data in present.items():
            with open(os.path.join(self.unix(maps), file_name), "wb") as f:
                f.write(data)
        shortcut = self.appdata + "\\" + SHORTCUT
        try:
            self.install(options)
            installed = self.unix(folder)
            self.assertTrue(os.path.isdir(installed), f"the installer installed nothing "
                            f"into {folder}")
            self.assertEqual(sorted(os.listdir(installed)),
                             sorted(PROGRAMS + ["README.txt", "LICENSE.txt", "Uninstall.exe"]))
            self.assertEqual(sorted(pe_resources.icon_pictures(
                os.path.join(installed, "Uninstall.exe"))), application_icon())
            for program in PROGRAMS:
                out = self.wine.run(folder + "\\" + program, "--version")
                self.assertEqual(out.replace("\r\n", "\n"), "%s %s\n" % (program[:-4], VERSION))

            self.assertTrue(os.path.isfile(self.unix(shortcut)), f"no shortcut {shortcut}")
            link = shell_link.read(self.unix(shortcut))
            self.assertEqual(link["target"].lower(), (folder + r"\tolvarn-viewer.exe").lower())
            self.assertEqual(link["working_dir"].lower(), maps.lower())

            held = sorted(os.listdir(self.unix(maps)))
            if demo:
                self.assertEqual(held, DEMO_SET)
            else:
                self.assertEqual(held, sorted(present))
            for file_name, data in present.items():
                with open(os.path.join(self.unix(maps), file_name), "rb") as f:
                    self.assertEqual(f.read(), data, f"the installer changed {file_name}")

            entry = self.uninstall_entry()
            self.assertIsNotNone(entry, "no entry in Apps")
            self.assertEqual(entry.get("DisplayName"), "Tolvarn map viewer")
            self.assertEqual(entry.get("DisplayVersion"), VERSION)
            self.assertEqual(entry.get("DisplayIcon", "").lower(),
                             (folder + r"\tolvarn-viewer.exe").lower())
            self.assertTrue(os.path.isfile(self.unix(entry["DisplayIcon"])))
            self.assertEqual(entry.get("UninstallString", "").lower(),
                             ('"%s\\Uninstall.exe"' % folder).lower())
            if demo:
                self.expect_viewer_shows_the_maps(link)
        finally:
            self.uninstall(folder)
        self.assertFalse(os.path.exists(self.unix(folder)), f"{folder} is left")
        self.assertFalse(os.path.exists(self.unix(shortcut)), "the shortcut is left")
        self.assertIsNone(self.uninstall_entry(), "the entry in Apps is left")
        # The maps are the player's: they stay.
        self.assertEqual(sorted(os.listdir(self.unix(maps))),
                         DEMO_SET if demo else sorted(present))

    def expect_viewer_shows_the_maps(self, link):
        """The viewer, started as the shortcut says, shows the demo maps: its window with
        the status line comes up, no failure report, and the pointer over the town of
        Gullrock names it."""
        viewer = self.session.start("tolvarn-viewer.exe", [WINE, link["target"]],
                                    cwd=self.unix(link["working_dir"]),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            def main_window():
                found = self.windows()
                report = [w for w in found if w["class"] == DIALOG_CLASS and
                          w["title"] == REPORT_TITLE]
                if report:
                    raise Failure(f"the viewer reports a failure: {report[0]}")
                return next((w for w in found if w["class"] == MAIN_CLASS), None)

            window = wait_until(main_window, 60, "the viewer's window", interval=0.2)
            status_line(window)
            inner = viewport(window)["client"]
            self.session.xdotool("mousemove", inner[0] + 300, inner[1] + 200)
            wait_until(lambda: status_line(main_window())["text"] ==
                       "[Gullrock] Teleport coordinates: 4B, 32, 0 ", 30,
                       "the status line to name Gullrock on the demo map")
        finally:
            viewer.terminate()
            viewer.wait(timeout=30)

    def windows(self):
        """The visible top-level windows of the prefix, as window_probe.exe reads them."""
        out = self.wine.run(PROBE)
        return [json.loads(line) for line in out.splitlines() if line.strip()]

    def wait_page(self, text):
        """The installer's window that shows the text, once it does."""
        def showing():
            for window in self.windows():
                if any(child["visible"] and child["text"].startswith(text)
                       for child in window["children"]):
                    return window
            return None
        return wait_until(showing, 60, f"the installer to show {text!r}", interval=0.2)

    def press_return(self, window):
        x_window = self.session.wait_window("^%s$" % re.escape(window["title"]))
        self.session.xdotool("windowfocus", "--sync", x_window)
        self.session.xdotool("key", "Return")

    def test_an_install_by_keyboard_asks_for_the_maps_folder_and_offers_the_demo_set(self):
        """Return on every page: the default program folder, the default maps folder, Yes
        to the demo set."""
        maps = self.profile + r"\Documents\Tolvarn maps"
        shortcut = self.unix(self.appdata + "\\" + SHORTCUT)
        installer = self.session.start("installer", [WINE, self.installer],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for text in ("Welcome to Tolvarn map viewer", "License Agreement",
                         "Choose Install Location"):
                self.press_return(self.wait_page(text))
            page = self.wait_page("Choose the maps folder")
            shown = [c["text"] for c in page["children"] if c["visible"]]
            self.assertIn(maps, shown)
            # The space that the programs take says nothing of the maps folder.
            self.assertFalse([t for t in shown if t.startswith("Space required")], shown)
            self.press_return(page)
            self.press_return(self.wait_page(maps + " holds no maps."))
            self.press_return(self.wait_page("Completing Tolvarn map viewer"))
            self.assertEqual(installer.wait(timeout=WAIT), 0)
            self.assertEqual(sorted(os.listdir(self.unix(maps))), DEMO_SET)
            self.assertEqual(shell_link.read(shortcut)["working_dir"].lower(), maps.lower())
        finally:
            if installer.poll() is None:
                installer.terminate()
                installer.wait(timeout=30)
            self.uninstall(DEFAULT_PROGRAM_FOLDER)
            shutil.rmtree(self.unix(maps), ignore_errors=True)
        self.assertFalse(os.path.exists(shortcut), "the shortcut is left")

    def test_a_demo_set_that_cannot_be_written_fails_the_silent_install(self):
        """The maps folder's name is taken by a file: the programs are installed, the
        installer's status says the demo set is not."""
        taken = r"C:\Players\taken"
        os.makedirs(os.path.dirname(self.unix(taken)), exist_ok=True)
        with open(self.unix(taken), "wb") as f:
            f.write(b"not a folder")
        try:
            status, _ = self.wine.run_status(self.installer, "/S", "/MAPS=" + taken,
                                             "/D=C:\\Players\\viewer", timeout=WAIT)
            self.assertEqual(status, 2)
            self.assertIn("tolvarn-viewer.exe", os.listdir(self.unix(r"C:\Players\viewer")))
        finally:
            self.uninstall(r"C:\Players\viewer")
            os.remove(self.unix(taken))

    def test_an_install_elsewhere_replaces_the_earlier_one(self):
        maps = r"C:\Elsewhere\moved maps"
        try:
            self.install(["/NODEMO", "/MAPS=" + maps, "/D=C:\\Elsewhere\\first"])
            self.assertTrue(os.path.isdir(self.unix(r"C:\Elsewhere\first")))
            self.install(["/NODEMO", "/MAPS=" + maps, "/D=C:\\Elsewhere\\second"])
            self.assertFalse(os.path.exists(self.unix(r"C:\Elsewhere\first")),
                             "the earlier install is left")
            self.assertEqual(self.uninstall_entry().get("InstallLocation"),
                             r"C:\Elsewhere\second")
        finally:
            self.uninstall(r"C:\Elsewhere\first")
            self.uninstall(r"C:\Elsewhere\second")
        self.assertIsNone(self.uninstall_entry(), "the entry in Apps is left")


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    WINE = sys.argv.pop(1)
    VERSION = sys.argv.pop(1)
    PROBE = sys.argv.pop(1)
    while len(sys.argv) > 1:
        PROGRAMS.append(sys.argv.pop(1))
    unittest.main()
