#!/usr/bin/env python3
"""End-to-end tests of tolvarn-demo-maps: each case prepares a target folder, runs the real
binary and checks its exit status, what it says, and what the folder holds afterwards."""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

TOOL = None
VERSION = None
SET = ["location.txt"] + ["lev%d.bmp" % level for level in range(6)]


def limit_file_size():
    # Writes beyond the limit fail with EFBIG instead of ending the process by SIGXFSZ.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))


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
     "cannot write DIR/location.txt: File too large", {}, limit_file_size),
    ("a failed write leaves the old file whole", {"location.txt": b"mine"}, ["--force", "DIR"],
     1, "cannot write DIR/location.txt: File too large", {"location.txt": b"mine"},
     limit_file_size),
    ("a folder inside a file", {}, ["DIR/victim/maps"], 1,
     "cannot make the folder DIR/victim/maps: Not a directory", {}, None),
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
        for name, before, args, status, stderr, after, preexec in CASES:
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
                self.assertIn(stderr.replace("DIR", "maps"), err)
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

    def test_version(self):
        result = subprocess.run([TOOL, "--version"], capture_output=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout.decode()),
                         (0, "tolvarn-demo-maps %s\n" % VERSION))


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main()
