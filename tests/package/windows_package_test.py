#!/usr/bin/env python3
"""The Windows packages of a cross build: the zip holds exactly the programs, the README
and the licence, flat in one folder; the installer, run silently under wine, installs the
same files and the installed programs run.

Usage: windows_package_test.py BUILD_DIR WINE|"" VERSION PROGRAM.exe..."""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILD = WINE = VERSION = None
PROGRAMS = []


class WindowsPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="tolvarn-windows-package-")
        result = subprocess.run(
            ["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B",
             cls.work.name], capture_output=True, timeout=600)
        if result.returncode != 0:
            raise AssertionError(result.stdout.decode() + result.stderr.decode())
        cls.base = os.path.join(cls.work.name, "tolvarn-viewer-%s-windows-x64" % VERSION)
        cls.expected = sorted(PROGRAMS + ["README.txt", "LICENSE.txt"])

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_zip_holds_the_programs_readme_and_licence(self):
        with zipfile.ZipFile(self.base + ".zip") as archive:
            names = sorted(archive.namelist())
            readme = archive.read("tolvarn-viewer-%s-windows-x64/README.txt" % VERSION)
        folder = "tolvarn-viewer-%s-windows-x64/" % VERSION
        self.assertEqual(names, [folder + name for name in self.expected])
        with open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md"), "rb") as f:
            self.assertEqual(readme, f.read())

    def test_installer_installs_the_same_files_and_they_run(self):
        if not WINE:
            self.skipTest("wine is not installed")
        with tempfile.TemporaryDirectory(prefix="tolvarn-wine-") as prefix:
            env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
            subprocess.run([WINE, "wineboot", "--init"], env=env, capture_output=True,
                           timeout=300)
            # /D must come last and without quotes.
            result = subprocess.run([WINE, self.base + ".exe", "/S", "/D=C:\\tolvarn"],
                                    env=env, capture_output=True, timeout=300)
            self.assertEqual(result.returncode, 0, result.stderr)
            installed = os.path.join(prefix, "drive_c", "tolvarn")
            self.assertTrue(os.path.isdir(installed), "the installer installed nothing")
            self.assertEqual(sorted(n for n in os.listdir(installed) if n != "Uninstall.exe"),
                             self.expected)
            self.assertIn("Uninstall.exe", os.listdir(installed))
            # The viewer answers --version before any window opens, so it runs here too.
            for program in PROGRAMS:
                result = subprocess.run([WINE, os.path.join(installed, program), "--version"],
                                        env=env, capture_output=True, timeout=120)
                self.assertEqual(result.stdout.decode().replace("\r\n", "\n"),
                                 "%s %s\n" % (program[:-4], VERSION))
            subprocess.run([os.path.join(os.path.dirname(WINE), "wineserver"), "-k"],
                           env=env, capture_output=True, timeout=60)


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    WINE = sys.argv.pop(1)
    VERSION = sys.argv.pop(1)
    while len(sys.argv) > 1:
        PROGRAMS.append(sys.argv.pop(1))
    unittest.main()
