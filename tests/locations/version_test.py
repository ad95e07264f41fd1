#!/usr/bin/env python3
"""--version of every program: the project's version on standard output, exit status 0,
with no display to start a window on (the viewer answers before its toolkit starts)."""

import os
import subprocess
import sys
import unittest

PROGRAMS = []
VERSION = None


class VersionTest(unittest.TestCase):
    def test_every_program_prints_its_version(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["QT_QPA_PLATFORM"] = "xcb"
        for program in PROGRAMS:
            name = os.path.basename(program)
            for args in (["--version"], ["--ignored", "--version"]):
                with self.subTest(name=name, args=args):
                    result = subprocess.run([program] + args, env=env, capture_output=True,
                                            timeout=60)
                    self.assertEqual(result.stderr.decode(), "")
                    self.assertEqual(result.stdout.decode(), "%s %s\n" % (name, VERSION))
                    self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    VERSION = sys.argv.pop(1)
    while len(sys.argv) > 1:
        PROGRAMS.append(os.path.abspath(sys.argv.pop(1)))
    unittest.main()
