#!/usr/bin/env python3
"""--version of every program: the project's version on standard output, exit status 0,
with no display to start a window on (the viewer answers before its toolkit starts); and the
viewer's --help, and its refusal of every other argument, just as early."""

import os
import subprocess
import sys
import unittest

PROGRAMS = []
VERSION = None


VIEWER_USAGE = "Usage: tolvarn-viewer [--help | --version]\n"


def without_display():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = "xcb"
    return env


def run(program, args):
    return subprocess.run([program] + args, env=without_display(), capture_output=True,
                          timeout=60)


class VersionTest(unittest.TestCase):
    def test_every_program_prints_its_version(self):
        for program in PROGRAMS:
            name = os.path.basename(program)
            rows = [["--version"]]
            # The viewer takes no argument but these two; the tools ignore one before it.
            if name != "tolvarn-viewer":
                rows.append(["--ignored", "--version"])
            for args in rows:
                with self.subTest(name=name, args=args):
                    result = run(program, args)
                    self.assertEqual(result.stderr.decode(), "")
                    self.assertEqual(result.stdout.decode(), "%s %s\n" % (name, VERSION))
                    self.assertEqual(result.returncode, 0)

    def test_viewer_says_what_it_does_and_where_it_reads_its_files(self):
        for program in PROGRAMS:
            if os.path.basename(program) != "tolvarn-viewer":
                continue
            result = run(program, ["--help"])
            self.assertEqual(result.stderr.decode(), "")
            self.assertEqual(result.returncode, 0)
            text = result.stdout.decode()
            self.assertTrue(text.startswith(VIEWER_USAGE), text)
            for part in ("teleport", "working folder", "location.txt", "lev0.bmp to lev5.bmp",
                         "--version"):
                self.assertIn(part, text)

    def test_viewer_refuses_every_other_argument_before_its_toolkit_starts(self):
        # Toolkit options among them: refused as they stand, not read by the toolkit (which
        # would report the display or the window system instead).
        rows = [
            (["-display", ":999"], '"-display"'),
            (["-platform", "nonsense"], '"-platform"'),
            (["--ignored", "--version"], '"--ignored"'),
            (["--help", "location.txt"], '"location.txt"'),
            (["-h"], '"-h"'),
            (["\x1b[2J"], '"\\x1B[2J"'),
            ([""], '""'),
        ]
        for program in PROGRAMS:
            if os.path.basename(program) != "tolvarn-viewer":
                continue
            for args, named in rows:
                with self.subTest(args=args):
                    result = run(program, args)
                    self.assertEqual(result.stdout.decode(), "")
                    self.assertEqual(result.stderr.decode(),
                                     "tolvarn-viewer: unknown argument %s\n%s"
                                     % (named, VIEWER_USAGE))
                    self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    VERSION = sys.argv.pop(1)
    while len(sys.argv) > 1:
        PROGRAMS.append(os.path.abspath(sys.argv.pop(1)))
    unittest.main()
