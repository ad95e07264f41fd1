#!/usr/bin/env python3
"""End-to-end tests of tolvarn-demo-maps: each case prepares a target folder, runs the real
binary and checks its exit status, what it says, and what the folder holds afterwards.

    demo_maps_tool_test.py TOOL VERSION [--wine WINE]

With --wine, TOOL is the Windows program, run under WINE, for the cases of Windows' own."""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = None
VERSION = None
WINE = None
SET = ["location.txt"] + ["lev%d.bmp" % level for level in range(6)]


def limit_file_size():
    # Writes beyond the limit fail with EFBIG instead of ending the process by SIGXFSZ.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))


def limit_file_size_to_a_megabyte():
    # SIGXFSZ as inherited: its default ends the process.
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))


def limit_memory():
    # Too little for level 0's 4096 by 4096 pixels.
    resource.setrlimit(resource.RLIMIT_AS, (100 << 20, 100 << 20))


def sanitized(program):
    # The sanitizers reserve far more address space than a memory limit here allows.
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


# (name, files before the run: name -> bytes, or ("link", target), arguments with DIR for
#  the folder, exit status, standard error contains, files after the run: name -> bytes, or
#  "new" for a file of the set written by the tool, or ("link", target); preexec)
CASES = [
    ("a fresh folder", {}, ["DIR"], 0, "", {name: "new" for name in SET}, None),
    ("a folder that holds a set", {name: b"mine" for name in SET}, ["DIR"], 1,
     "already holds location.txt, lev0.bmp, lev1.bmp, lev2.bmp, lev3.bmp, lev4.bmp, "
     "lev5.bmp; refusing to overwrite a set of maps (--force replaces it)",
     {name: b"mine" for name in SET}, None),
    ("a folder that holds one level", {"lev3.bmp": b"mine", "notes.txt": b"keep"}, ["DIR"], 1,
     "already holds lev3.bmp;", {"lev3.bmp": b"mine", "notes.txt": b"keep"}, None),
    ("--force replaces a set", {"location.txt": b"mine", "lev5.bmp": b"mine",
                                "notes.txt": b"keep"}, ["--force", "DIR"], 0, "",
     dict({name: "new" for name in SET}, **{"notes.txt": b"keep"}), None),
    ("a link is never replaced", {"lev2.bmp": ("link", "../victim")}, ["DIR", "--force"], 1,
     "lev2.bmp, which is a symbolic link", {"lev2.bmp": ("link", "../victim")}, None),
    ("a dangling link is never replaced", {"location.txt": ("link", "nowhere")}, ["DIR"], 1,
     "location.txt, which is a symbolic link", {"location.txt": ("link", "nowhere")}, None),
    ("a write that fails names the system's reason", {}, ["DIR"], 1,
     "cannot write DIR/lev0.bmp: File too large", {}, limit_file_size),
    ("a failed write leaves the old file whole", {"location.txt": b"mine"}, ["--force", "DIR"],
     1, "cannot write DIR/lev0.bmp: File too large", {"location.txt": b"mine"},
     limit_file_size),
    ("a folder inside a file", {}, ["DIR/victim/maps"], 1,
     "cannot make the folder DIR/victim/maps: Not a directory", {}, None),
    ("--force never replaces the list before a later file fails",
     {"location.txt": b"mine", "lev0.bmp": b"mine"}, ["--force", "DIR"], 1,
     "cannot write DIR/lev0.bmp: File too large", {"location.txt": b"mine", "lev0.bmp": b"mine"},
     limit_file_size_to_a_megabyte),
    ("a file size limit leaves nothing behind", {}, ["DIR"], 1,
     "cannot write DIR/lev0.bmp: File too large", {}, limit_file_size_to_a_megabyte),
    ("a memory limit is one line", {"location.txt": b"mine"}, ["--force", "DIR"], 1,
     "tolvarn-demo-maps: out of memory while making lev0.bmp\n", {"location.txt": b"mine"},
     limit_memory),
    ("an unknown option is named", {}, ["--out", "DIR"], 2,
     'tolvarn-demo-maps: unknown option "--out"\nUsage: tolvarn-demo-maps [--force] DIR\n', {},
     None),
    ("no folder", {}, [], 2,
     "tolvarn-demo-maps: no folder DIR given\nUsage: tolvarn-demo-maps [--force] DIR\n", {},
     None),
    ("two folders", {}, ["DIR", "other"], 2, "tolvarn-demo-maps: one folder DIR at most\n", {},
     None),
]


def folder_contents(folder):
    out = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            out[name] = ("link", os.readlink(path))
        else:
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


class ToolTest(unittest.TestCase):
    maxDiff = None

    def test_cases(self):
        if WINE:
            self.skipTest("for the POSIX program")
        for name, before, args, status, stderr, after, preexec in CASES:
            if preexec is limit_memory and sanitized(TOOL):
                continue
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="demo-maps-") as work:
                folder = os.path.join(work, "maps")
                os.mkdir(folder)
                with open(os.path.join(folder, "victim"), "wb") as f:
                    f.write(b"victim")
                for file, content in before.items():
                    path = os.path.join(folder, file)
                    if isinstance(content, tuple):
                        os.symlink(content[1], path)
                    else:
                        with open(path, "wb") as f:
                            f.write(content)
                result = subprocess.run(
                    [TOOL] + [arg.replace("DIR", "maps") for arg in args], cwd=work,
                    capture_output=True, timeout=120, preexec_fn=preexec)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, status, err)
                self.assertIn(stderr.replace("DIR/", "maps/"), err)
                if status == 1:
                    self.assertEqual(err.count("\n"), 1, err)
                expected_out = ("tolvarn-demo-maps: wrote location.txt and lev0.bmp to "
                                "lev5.bmp into %s\n" % folder) if status == 0 else ""
                self.assertEqual(result.stdout.decode(), expected_out)
                contents = folder_contents(folder)
                self.assertEqual(contents.pop("victim"), b"victim")
                self.assertEqual(sorted(contents), sorted(after))
                for file, content in after.items():
                    if content == "new":
                        self.assertNotEqual(contents[file], b"mine", file)
                        self.assertTrue(contents[file].startswith(
                            b"BM" if file.endswith(".bmp") else b"0, "), file)
                    else:
                        self.assertEqual(contents[file], content, file)

    def test_a_signal_leaves_the_folder_as_it_was(self):
        if WINE:
            self.skipTest("for the POSIX program")
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(number).name), \
                    tempfile.TemporaryDirectory(prefix="demo-maps-") as work:
                folder = os.path.join(work, "maps")
                os.mkdir(folder)
                with open(os.path.join(folder, "location.txt"), "wb") as f:
                    f.write(b"mine")
                process = subprocess.Popen([TOOL, "--force", folder], stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE)
                try:
                    # Once the set has begun to be written, and long before it is done.
                    deadline = time.monotonic() + 60
                    while (not any(name.startswith(".") for name in os.listdir(folder))
                           and process.poll() is None and time.monotonic() < deadline):
                        time.sleep(0.001)
                    process.send_signal(number)
                    process.communicate(timeout=60)
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()
                self.assertEqual(process.returncode, -number)
                self.assertEqual(folder_contents(folder), {"location.txt": b"mine"})

    def test_lost_output_is_an_error(self):
        if WINE:
            self.skipTest("for the POSIX program")
        with tempfile.TemporaryDirectory(prefix="demo-maps-") as work, \
                open("/dev/full", "wb") as full:
            result = subprocess.run([TOOL, os.path.join(work, "maps")], stdout=full,
                                    stderr=subprocess.PIPE, timeout=120)
            self.assertEqual(result.stderr.decode(), "tolvarn-demo-maps: cannot write standard "
                             "output: No space left on device\n")
            self.assertEqual(result.returncode, 1)
            self.assertEqual(sorted(os.listdir(os.path.join(work, "maps"))), sorted(SET))

    def test_help_and_usage_share_one_style(self):
        if WINE:
            self.skipTest("for the POSIX program")
        result = subprocess.run([TOOL, "--help"], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.decode().startswith(
            "Usage: tolvarn-demo-maps [--force] DIR\n       tolvarn-demo-maps --help | "
            "--version\n"), result.stdout)

    def test_windows_folder_names_beyond_the_ansi_code_page(self):
        if not WINE:
            self.skipTest("for the Windows program under wine")
        # (arguments, the folder written into, relative to the working folder)
        cases = [
            (["Maps \u2013 2024"], "Maps \u2013 2024"),
            (["--force", "\u03a7\u03ac\u03c1\u03c4\u03b5\u03c2/\u041a\u0430\u0440\u0442\u044b"],
             "\u03a7\u03ac\u03c1\u03c4\u03b5\u03c2/\u041a\u0430\u0440\u0442\u044b"),
        ]
        for args, written in cases:
            with self.subTest(written), tempfile.TemporaryDirectory(prefix="demo-maps-") as work:
                result = subprocess.run([WINE, TOOL] + args, cwd=work, capture_output=True,
                                        timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                folder = os.path.join(work, written)
                self.assertEqual(sorted(os.listdir(folder)), sorted(SET))
                self.assertEqual(os.listdir(work), [written.split("/")[0]])
                self.assertEqual(
                    result.stdout.decode("utf-8"),
                    "tolvarn-demo-maps: wrote location.txt and lev0.bmp to lev5.bmp into Z:%s\r\n"
                    % os.path.realpath(folder).replace("/", "\\"))

    def test_windows_help(self):
        if not WINE:
            self.skipTest("for the Windows program under wine")
        result = subprocess.run([WINE, TOOL, "/?"], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: tolvarn-demo-maps [--force] DIR\r\n"),
                        result.stdout)

    def test_version(self):
        if WINE:
            self.skipTest("for the POSIX program")
        result = subprocess.run([TOOL, "--version"], capture_output=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout.decode()),
                         (0, "tolvarn-demo-maps %s\n" % VERSION))


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    if len(sys.argv) > 2 and sys.argv[1] == "--wine":
        sys.argv.pop(1)
        WINE = sys.argv.pop(1)
    unittest.main()
