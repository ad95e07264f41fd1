#!/usr/bin/env python3
"""End-to-end tests of tolvarn-locations: each case runs the real binary in a fresh
temporary working directory and compares its exit status, standard output and standard
error with the expected ones.

    locations_tool_test.py TOOL VERSION [--wine WINE]

With --wine, TOOL is the Windows program, run under WINE: the cases run there too (its
line ends CR LF), with the cases of Windows' own, and without those that need POSIX."""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = None
COMMAND = None
VERSION = None
WINE = None


def windows_path(path):
    # How a Windows program under wine names a folder of the Unix file system.
    return "Z:" + path.replace("/", "\\")

EXAMPLE = (b"0, 120, 340, 163, 391\r\nNorth gate\r\n2,100,100,160,180\r\nOld mine\r\n"
           b"0, 164, 340, 300, 420\r\nEast tower\r\n0,1700,950,1800,1000\r\nCastle\r\n"
           b"3,0,0,0,0\r\n\r\n5,0,0,10,10\r\nCaf\xe9 \x80\r\n-1\r\n")

# One entry for each kind of warning, and near misses that must not warn.
WARNINGS = (
    b"0,0,0,100,100\r\nBig\r\n"              # line 1
    b"0,10,10,20,20\r\nInner\r\n"            # line 3: inside Big
    b"0,300,0,400,50\r\nLeft\r\n"            # line 5
    b"0,400,0,500,50\r\nRight\r\n"           # line 7
    b"0,350,10,450,40\r\nAcross\r\n"         # line 9: Left and Right together
    b"0,310,60,300,70\r\nBackwards\r\n"      # line 11
    b"0,5000,0,5100,10\r\nFar east\r\n"      # line 13
    b"1,2000,0,2100,10\r\nOff level one\r\n"  # line 15
    b"1,0,0,10,10\r\nOn level one\r\n"       # line 17: Big is on another level
    b"0,600,0,700,10\r\nGap left\r\n"        # line 19
    b"0,701,0,800,10\r\nGap right\r\n"       # line 21
    b"0,650,0,750,10\r\nOver the gap\r\n"    # line 23: 700 < x < 701 is uncovered
    b"0,4000,4000,5000,5000\r\nPartly off\r\n"  # line 25
    b"0,-10,-10,-1,-1\r\nNorth-west\r\n"     # line 27
    b"0,380,45,420,45\r\nSeam line\r\n"      # line 29: a segment over Left and Right
    b"0,350,0,350,50\r\nLeft edge\r\n"       # line 31: a segment inside Left
    b"2,9,9,1,1\r\nBoth ways\r\n"            # line 33
)

COUNTS_OF_WARNINGS = ("level 0: 14 entries\nlevel 1: 2 entries\nlevel 2: 1 entry\n"
                      "level 3: 0 entries\nlevel 4: 0 entries\nlevel 5: 0 entries\n")
WARNING_LINES = (
    'warning: level 0, line 3, "Inner": never wins: wholly covered by "Big" on line 1\n'
    'warning: level 0, line 9, "Across": never wins: wholly covered by several earlier entries\n'
    'warning: level 0, line 11, "Backwards": never matches, since x1 310 > x2 300\n'
    "warning: level 0, line 13, \"Far east\": wholly outside the level's map (0 to 4095)\n"
    "warning: level 1, line 15, \"Off level one\": wholly outside the level's map (0 to 1023)\n"
    "warning: level 0, line 27, \"North-west\": wholly outside the level's map (0 to 4095)\n"
    'warning: level 0, line 29, "Seam line": never wins: wholly covered by several earlier '
    'entries\n'
    'warning: level 0, line 31, "Left edge": never wins: wholly covered by "Left" on line 5\n'
    'warning: level 2, line 33, "Both ways": never matches, since x1 9 > x2 1 and y1 9 > y2 1\n')

SYNOPSIS = ("Usage: tolvarn-locations check [--strict] [FILE]\n"
            "       tolvarn-locations lookup [--file FILE] [LEVEL X Y]\n"
            "       tolvarn-locations --help | --version\n")

# A name the viewer cuts, beside one of exactly 1000 characters (2000 bytes of UTF-8).
LONG_NAMES = b"0,0,0,9,9\r\n" + b"A" * 1001 + b"\r\n1,0,0,9,9\r\n" + b"\xe9" * 1000 + b"\r\n"
LONG_NAME_WARNING = ('warning: level 0, line 1, "' + "A" * 1000 + '\u2026": the name is 1001 '
                     'characters long; the viewer shows its first 1000, then "\u2026"\n')


def width_warning(level, line, name, characters):
    return ('warning: level %d, line %d, "%s": the status text runs to %d characters, and the '
            "status line shows about 108 at the window's start-up size: the coordinates are "
            "cut off there\n" % (level, line, name, characters))


LONG_NAME_WARNINGS = (LONG_NAME_WARNING + width_warning(0, 1, "A" * 1000 + "\u2026", 1034)
                      + width_warning(1, 3, "\u00e9" * 1000, 1033))

# Names about as long as the status line holds at start-up (108 characters): the widest
# point of an entry counts, its tile coordinates negative, or as long as the level's map.
WIDE_NAMES = (b"0,0,0,4095,4095\r\n" + b"W" * 71 + b"\r\n"            # 108: fits
              b"0,0,0,4095,4095\r\n" + b"X" * 72 + b"\r\n"            # 109
              b"1,-8,0,0,0\r\n" + b"N" * 75 + b"\r\n"                 # -2, 0, 1: 109
              b"1,0,0,4,4\r\n" + b"S" * 75 + b"\r\n")                 # 1, 1, 1: 108
WIDE_NAME_WARNINGS = (width_warning(0, 3, "X" * 72, 109)
                      + 'warning: level 0, line 3, "%s": never wins: wholly covered by "%s" on '
                      'line 1\n' % ("X" * 72, "W" * 71) + width_warning(1, 5, "N" * 75, 109))

# 2 MB of one name: kept to its first characters, its whole length still reported.
HUGE_NAME = b"0,0,0,9,9\r\n" + b"H" * 2000000 + b"\r\n"
HUGE_NAME_WARNING = ('warning: level 0, line 1, "' + "H" * 1000 + '\u2026": the name is 2000000 '
                     'characters long; the viewer shows its first 1000, then "\u2026"\n'
                     + width_warning(0, 1, "H" * 1000 + "\u2026", 1034))

ESCAPES = b"0,0,0,9,9\r\nBell\x07 \x1b[2J\x9d\r\n"

UTF8_LIST = b"0,1,1,2,2\r\nNorth gate\r\n0,5,5,9,9\r\nCaf\xc3\xa9\r\n"
UTF8_WARNING = ("warning: location.txt looks like UTF-8 text (from line 4 on), but names are read "
                "as Windows-1252, so their letters beyond ASCII show wrong; save it as "
                "Windows-1252\n")


def counts(*per_level):
    return "".join("level %d: %d %s\n" % (level, n, "entry" if n == 1 else "entries")
                   for level, n in enumerate(per_level))


def usage_error(reason):
    return "tolvarn-locations: " + reason + "\n" + SYNOPSIS


# (name, files in the working directory, arguments, standard input,
#  exit status, standard output, standard error)
CASES = [
    ("check counts", {"location.txt": EXAMPLE}, ["check"], b"", 0,
     "level 0: 3 entries\nlevel 1: 0 entries\nlevel 2: 1 entry\nlevel 3: 1 entry\n"
     "level 4: 0 entries\nlevel 5: 1 entry\n", ""),
    ("check an empty list", {"location.txt": b""}, ["check", "--strict"], b"", 0,
     "".join("level %d: 0 entries\n" % level for level in range(6)), ""),
    ("check warnings", {"lists/w.txt": WARNINGS}, ["check", "lists/w.txt"], b"", 0,
     COUNTS_OF_WARNINGS + WARNING_LINES, ""),
    ("check --strict with warnings", {"location.txt": WARNINGS}, ["check", "--strict"], b"", 3,
     COUNTS_OF_WARNINGS + WARNING_LINES, ""),
    ("check --strict after the file", {"w.txt": WARNINGS}, ["check", "w.txt", "--strict"], b"",
     3, COUNTS_OF_WARNINGS + WARNING_LINES, ""),
    ("check a name too long to show", {"location.txt": LONG_NAMES}, ["check"], b"", 0,
     counts(1, 1, 0, 0, 0, 0) + LONG_NAME_WARNINGS, ""),
    ("check names too wide for the status line", {"location.txt": WIDE_NAMES}, ["check"], b"",
     0, counts(2, 2, 0, 0, 0, 0) + WIDE_NAME_WARNINGS, ""),
    ("check a name of 2 MB", {"location.txt": HUGE_NAME}, ["check"], b"", 0,
     counts(1, 0, 0, 0, 0, 0) + HUGE_NAME_WARNING, ""),
    ("check a list saved as UTF-8", {"location.txt": UTF8_LIST}, ["check"], b"", 0,
     counts(2, 0, 0, 0, 0, 0) + UTF8_WARNING, ""),
    ("check --strict of a list saved as UTF-8", {"location.txt": UTF8_LIST},
     ["check", "--strict"], b"", 3, None, ""),
    ("check a list with a byte-order mark", {"location.txt": b"\xef\xbb\xbf0,1,1,2,2\r\nA\r\n"},
     ["check"], b"", 1, "",
     'Type mismatch: location.txt, line 1, field level: "\u00ef\u00bb\u00bf0" is not a whole '
     "decimal number\ntolvarn-locations: location.txt begins with a UTF-8 byte-order mark; "
     "save it as Windows-1252 text, without the mark\n"),
    ("check --strict without warnings", {"location.txt": EXAMPLE}, ["check", "--strict"], b"",
     0, None, ""),
    ("check a bad level", {"location.txt": b"0,1,2,3,4\r\nA\r\n6,1,2,3,4\r\nB\r\n"}, ["check"],
     b"", 1, "", "Index out of range: location.txt, line 3, field level: 6 is outside 0 to 5\n"),
    ("check names the file as given", {"lists/bad.txt": b"0,1,40000,3,4\r\nA\r\n"},
     ["check", "lists/bad.txt"], b"", 1, "",
     "Overflow: lists/bad.txt, line 1, field y1: 40000 is outside -32768 to 32767\n"),
    ("check a trailing empty line", {"location.txt": b"0,1,2,3,4\r\nA\r\n\r\n"}, ["check"],
     b"", 1, "", "Read past end of file: location.txt, line 3, field level: the file ends "
     "where a number is due; an empty line after the last record is the likely cause\n"),
    ("check without a list", {}, ["check"], b"", 1, "",
     "File not found: location.txt: there is no such file in {work}\n"),
    ("lookup the worked example", {"location.txt": EXAMPLE}, ["lookup", "0", "1723", "980"],
     b"", 0, "[Castle] Teleport coordinates: 1AE, F5, 0 \n", ""),
    ("lookup with --file", {"maps/l.txt": EXAMPLE},
     ["lookup", "--file", "maps/l.txt", "0", "1699.5", "980"], b"", 0,
     "[Unnamed location] Teleport coordinates: 1A8, F5, 0 \n", ""),
    ("lookup fractions and negatives", {"location.txt": EXAMPLE},
     ["lookup", "2", "-4", "-0.5"], b"", 0,
     "[Unnamed location] Teleport coordinates: -1, 0, 2 \n", ""),
    ("lookup an empty name", {"location.txt": EXAMPLE}, ["lookup", "3", "0", "0"], b"", 0,
     "[] Teleport coordinates: 0, 0, 3 \n", ""),
    ("lookup prints UTF-8", {"location.txt": EXAMPLE}, ["lookup", "5", "10", "10.0"], b"", 0,
     "[Caf\u00e9 \u20ac] Teleport coordinates: 2, 2, 5 \n", ""),
    ("lookup a point no tile number holds", {"location.txt": EXAMPLE},
     ["lookup", "0", "1e10", "0"], b"", 2, "",
     usage_error('X is too large for a tile coordinate (X / 4 must fit in 32 bits), not '
                 '"1e10"')),
    ("lookup a point far below the map", {"location.txt": EXAMPLE},
     ["lookup", "0", "0", "-1e30"], b"", 2, "",
     usage_error('Y is too large for a tile coordinate (Y / 4 must fit in 32 bits), not '
                 '"-1e30"')),
    ("lookup the last point a tile number holds", {"location.txt": EXAMPLE},
     ["lookup", "0", "8589934000", "0"], b"", 0,
     "[Unnamed location] Teleport coordinates: 7FFFFF80, 0, 0 \n", ""),
    ("lookup without a list", {}, ["lookup", "0", "1", "1"], b"", 1, "",
     "File not found: location.txt: there is no such file in {work}\n"),
    ("batch lookup", {"location.txt": EXAMPLE}, ["lookup"],
     b"0 1723 980\n 2\t100  180 \r\n0 4095 4096\n1 1e3 3\n5 10 10", 0,
     "[Castle] Teleport coordinates: 1AE, F5, 0 \n[Old mine] Teleport coordinates: 19, 2D, 2 \n"
     "[Unnamed location] Teleport coordinates: 3FF, 400, 0 \n"
     "[Unnamed location] Teleport coordinates: FA, 0, 1 \n"
     "[Caf\u00e9 \u20ac] Teleport coordinates: 2, 2, 5 \n", ""),
    ("batch lookup of nothing", {"location.txt": EXAMPLE}, ["lookup"], b"", 0, "", ""),
    ("batch goes on after bad lines", {"location.txt": EXAMPLE}, ["lookup"],
     b"0 1723 980\n0 1723\n7 1 1\n0 1e10 0\n2 100 180\n", 1,
     "[Castle] Teleport coordinates: 1AE, F5, 0 \n"
     "error: standard input, line 2: a line must hold LEVEL X Y\n"
     'error: standard input, line 3: the level must be a whole number from 0 to 5, not "7"\n'
     "error: standard input, line 4: X is too large for a tile coordinate "
     '(X / 4 must fit in 32 bits), not "1e10"\n'
     "[Old mine] Teleport coordinates: 19, 2D, 2 \n",
     "tolvarn-locations: standard input, line 2: a line must hold LEVEL X Y\n"
     "tolvarn-locations: standard input, line 3: the level must be a whole number from 0 to 5, "
     'not "7"\n'
     "tolvarn-locations: standard input, line 4: X is too large for a tile coordinate "
     '(X / 4 must fit in 32 bits), not "1e10"\n'),
    ("batch in the list's comma form", {"location.txt": EXAMPLE}, ["lookup"],
     b"0, 1723, 980\r\n2,100,180\n 5 ,\t10, 10 \n0, 1723\n0,,980\n0, 5 5, 1\n", 1,
     "[Castle] Teleport coordinates: 1AE, F5, 0 \n[Old mine] Teleport coordinates: 19, 2D, 2 \n"
     "[Caf\u00e9 \u20ac] Teleport coordinates: 2, 2, 5 \n"
     "error: standard input, line 4: a line must hold LEVEL X Y\n"
     'error: standard input, line 5: X must be a decimal number, not ""\n'
     'error: standard input, line 6: X must be a decimal number, not "5 5"\n', None),
    ("batch reads past a line longer than any point", {"location.txt": EXAMPLE}, ["lookup"],
     b"0 1723 980\n" + b"7" * 3000000 + b"\n0 " + b" " * 1018 + b"1 1\n0 " + b" " * 1019
     + b"1 1\r\n0 " + b" " * 1020 + b"1 1\n2 100 180", 1,
     "[Castle] Teleport coordinates: 1AE, F5, 0 \n"
     "error: standard input, line 2: the line is longer than 1024 bytes, longer than any "
     "point can be\n"
     "[Unnamed location] Teleport coordinates: 0, 0, 0 \n"
     "[Unnamed location] Teleport coordinates: 0, 0, 0 \n"
     "error: standard input, line 5: the line is longer than 1024 bytes, longer than any "
     "point can be\n"
     "[Old mine] Teleport coordinates: 19, 2D, 2 \n",
     "tolvarn-locations: standard input, line 2: the line is longer than 1024 bytes, longer "
     "than any point can be\n"
     "tolvarn-locations: standard input, line 5: the line is longer than 1024 bytes, longer "
     "than any point can be\n"),
    ("batch input that cannot be read", {"location.txt": EXAMPLE}, ["lookup"], "folder", 1,
     "", "tolvarn-locations: standard input, after line 0: reading failed ({folder read})\n"),
    ("batch errors escape what they quote", {"location.txt": EXAMPLE}, ["lookup"],
     b"7\x1b[2J 1 1\n", 1,
     'error: standard input, line 1: the level must be a whole number from 0 to 5, not '
     '"7\\x1B[2J"\n',
     'tolvarn-locations: standard input, line 1: the level must be a whole number from 0 to 5, '
     'not "7\\x1B[2J"\n'),
    ("lookup into a pipe gives the name as it stands", {"location.txt": ESCAPES},
     ["lookup", "0", "1", "1"], b"", 0,
     "[Bell\x07 \x1b[2J\u009d] Teleport coordinates: 0, 0, 0 \n", ""),
    ("batch skips blank lines", {"location.txt": EXAMPLE}, ["lookup"],
     b"\n \t\r\n0 1723 980\n\n", 0, "[Castle] Teleport coordinates: 1AE, F5, 0 \n", ""),
    ("batch of a broken list", {"location.txt": b"0,1,2"}, ["lookup"], b"0 1 1\n", 1, "",
     "Read past end of file: location.txt, line 1, field x2: the file ends where a number is "
     "due, inside the record that begins on line 1\n"),
    ("no command", {}, [], b"", 2, "", usage_error("no command given")),
    ("no command but an option", {}, ["--strict"], b"", 2, "",
     usage_error('unknown command "--strict"')),
    ("unknown command", {}, ["show"], b"", 2, "", usage_error('unknown command "show"')),
    ("unknown option", {}, ["check", "--fast"], b"", 2, "",
     usage_error('unknown option "--fast" for check')),
    ("an argument's control characters are escaped", {}, ["show\x1b]0;x\x07"], b"", 2, "",
     usage_error('unknown command "show\\x1B]0;x\\x07"')),
    ("two files", {}, ["check", "a.txt", "b.txt"], b"", 2, "",
     usage_error("check takes one FILE at most")),
    ("level outside 0 to 5", {"location.txt": EXAMPLE}, ["lookup", "6", "1", "1"], b"", 2, "",
     usage_error('the level must be a whole number from 0 to 5, not "6"')),
    ("level not a number", {"location.txt": EXAMPLE}, ["lookup", "one", "1", "1"], b"", 2, "",
     usage_error('the level must be a whole number from 0 to 5, not "one"')),
    ("coordinate not a number", {"location.txt": EXAMPLE}, ["lookup", "0", "1", "1,5"], b"", 2,
     "", usage_error('Y must be a decimal number, not "1,5"')),
    ("coordinate infinite", {"location.txt": EXAMPLE}, ["lookup", "0", "inf", "1"], b"", 2, "",
     usage_error('X must be a decimal number, not "inf"')),
    ("bad arguments before a missing list", {}, ["lookup", "0", "x", "1"], b"", 2, "",
     usage_error('X must be a decimal number, not "x"')),
    ("too few numbers", {"location.txt": EXAMPLE}, ["lookup", "0", "1"], b"", 2, "",
     usage_error("lookup takes LEVEL X Y, or nothing to read them from standard input")),
    ("--file without a file", {}, ["lookup", "--file"], b"", 2, "",
     usage_error("--file needs a FILE")),
    ("help", {}, ["--help"], b"", 0, None, ""),
    ("version", {}, ["--version"], b"", 0, "tolvarn-locations %(version)s\n", ""),
    ("version after a command", {}, ["check", "--version"], b"", 0,
     "tolvarn-locations %(version)s\n", ""),
]


# Names beyond the ANSI code page, in the arguments and in the working folder's path.
GREEK = "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"
CYRILLIC = "\u0441\u043f\u0438\u0441\u043e\u043a"
CHINESE = "\u5730\u56fe"
WINDOWS_CASES = [
    ("check a list named in Chinese", {CHINESE + ".txt": EXAMPLE}, ["check", CHINESE + ".txt"],
     b"", 0, "level 0: 3 entries\nlevel 1: 0 entries\nlevel 2: 1 entry\nlevel 3: 1 entry\n"
     "level 4: 0 entries\nlevel 5: 1 entry\n", ""),
    ("lookup in Greek and Cyrillic folders", {GREEK + "/" + CYRILLIC + ".txt": EXAMPLE},
     ["lookup", "--file", GREEK + "/" + CYRILLIC + ".txt", "0", "1723", "980"], b"", 0,
     "[Castle] Teleport coordinates: 1AE, F5, 0 \n", ""),
    ("a missing list named in Chinese", {}, ["check", CHINESE + ".txt"], b"", 1, "",
     "File not found: " + CHINESE + ".txt: there is no such file in {work}\n"),
    ("/? is --help", {}, ["/?"], b"", 0, SYNOPSIS, None),
]


def run_case(case):
    name, files, args, stdin, status, stdout, stderr = case
    # Under wine the working folder itself lies in a folder beyond the ANSI code page.
    prefix = "tolvarn-locations-" + (GREEK + "-" if WINE else "")
    with tempfile.TemporaryDirectory(prefix=prefix) as work:
        for path, data in files.items():
            full = os.path.join(work, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        if stdin == "folder":
            # Standard input that every read fails on.
            folder = os.open(work, os.O_RDONLY)
            try:
                result = subprocess.run(COMMAND + args, cwd=work, stdin=folder,
                                        capture_output=True, timeout=60)
            finally:
                os.close(folder)
        else:
            result = subprocess.run(COMMAND + args, cwd=work, input=stdin, capture_output=True,
                                    timeout=60)
        return result, os.path.realpath(work)


class ToolTest(unittest.TestCase):
    maxDiff = None

    def test_cases(self):
        for case in CASES + (WINDOWS_CASES if WINE else []):
            name, _, _, _, status, stdout, stderr = case
            with self.subTest(name):
                result, work = run_case(case)
                out = result.stdout.decode("utf-8")
                err = result.stderr.decode("utf-8")
                if WINE:
                    # A Windows program ends its lines with CR LF in a file or a pipe.
                    out = out.replace("\r\n", "\n")
                    err = err.replace("\r\n", "\n")
                    work = windows_path(work)
                # "{work}" stands for the working folder, which reports name.
                # "{folder read}" for the system's reason why a folder cannot be read.
                if stderr is not None:
                    self.assertEqual(err, stderr.replace("{work}", work).replace(
                        "{folder read}", "Invalid argument" if WINE else "Is a directory"))
                if stdout is not None:
                    if stdout == SYNOPSIS:
                        out = out[:len(SYNOPSIS)]
                    self.assertEqual(out, stdout.replace("%(version)s", VERSION))
                self.assertEqual(result.returncode, status)

    def test_lost_output_is_an_error(self):
        if WINE:
            self.skipTest("wine cannot start a program without a standard output")
        # (name, arguments, standard input, how standard output is lost, the reason)
        cases = [
            ("lookup into a full device", ["lookup", "0", "1723", "980"], b"", "full",
             "No space left on device"),
            ("batch into a full device", ["lookup"], b"0 1723 980\n" * 10, "full",
             "No space left on device"),
            ("check with standard output closed", ["check"], b"", "closed",
             "Bad file descriptor"),
            ("help with standard output closed", ["--help"], b"", "closed",
             "Bad file descriptor"),
        ]
        for name, args, stdin, how, reason in cases:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work:
                with open(os.path.join(work, "location.txt"), "wb") as f:
                    f.write(EXAMPLE)
                with open("/dev/full", "wb") as full:
                    result = subprocess.run(
                        COMMAND + args, cwd=work, input=stdin, stderr=subprocess.PIPE,
                        stdout=full if how == "full" else subprocess.DEVNULL,
                        preexec_fn=(lambda: os.close(1)) if how == "closed" else None,
                        timeout=60)
                self.assertEqual(result.stderr.decode(),
                                 "tolvarn-locations: cannot write standard output: %s\n" % reason)
                self.assertEqual(result.returncode, 1)
        # Endless points into a full device: the batch stops at the first lost answer.
        with tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work, \
                open("/dev/full", "wb") as full:
            with open(os.path.join(work, "location.txt"), "wb") as f:
                f.write(EXAMPLE)
            points = subprocess.Popen(["yes", "0 1723 980"], stdout=subprocess.PIPE)
            try:
                result = subprocess.run(COMMAND + ["lookup"], cwd=work, stdin=points.stdout,
                                        stdout=full, stderr=subprocess.PIPE, timeout=60)
            finally:
                points.kill()
                points.wait()
                points.stdout.close()
            self.assertEqual(result.stderr.decode(), "tolvarn-locations: cannot write standard "
                             "output: No space left on device\n")
            self.assertEqual(result.returncode, 1)

    def test_windows_console_shows_every_letter(self):
        if not WINE:
            self.skipTest("for the Windows program under wine")
        # Wine gives a program whose standard streams are a terminal a Windows console,
        # which shows the terminal what the program wrote to it (with control sequences of
        # its own around it).
        # (list, arguments, what the console shows)
        cases = [
            (EXAMPLE, ["lookup", "5", "10", "10"],
             "[Caf\u00e9 \u20ac] Teleport coordinates: 2, 2, 5"),
            (ESCAPES, ["lookup", "0", "1", "1"],
             "[Bell\\x07 \\x1B[2J\\x9D] Teleport coordinates: 0, 0, 0"),
        ]
        for data, args, shown in cases:
            with self.subTest(" ".join(args)), \
                    tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work:
                with open(os.path.join(work, "location.txt"), "wb") as f:
                    f.write(data)
                controller, terminal = pty.openpty()
                try:
                    result = subprocess.run(COMMAND + args, cwd=work, stdin=terminal,
                                            stdout=terminal, stderr=subprocess.PIPE, timeout=60)
                    os.close(terminal)
                    terminal = None
                    out = b""
                    while True:
                        try:
                            piece = os.read(controller, 65536)
                        except OSError:  # the terminal's other end is closed
                            break
                        if not piece:
                            break
                        out += piece
                finally:
                    if terminal is not None:
                        os.close(terminal)
                    os.close(controller)
                self.assertEqual(result.returncode, 0)
                self.assertIn(shown, out.decode("utf-8", "replace"))

    def test_names_reach_a_terminal_escaped(self):
        if WINE:
            self.skipTest("a terminal under wine is a Windows console: tested above")
        # (arguments, what the terminal shows; it ends each line with CR LF)
        cases = [
            (["lookup", "0", "1", "1"],
             "[Bell\\x07 \\x1B[2J\\x9D] Teleport coordinates: 0, 0, 0 \r\n"),
            (["check"], counts(2, 0, 0, 0, 0, 0).replace("\n", "\r\n")
             + 'warning: level 0, line 3, "Bell\\x07 \\x1B[2J\\x9D": never matches, since '
             "x1 9 > x2 0\r\n"),
        ]
        for args, shown in cases:
            with self.subTest(" ".join(args)), \
                    tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work:
                with open(os.path.join(work, "location.txt"), "wb") as f:
                    f.write(ESCAPES + b"0,9,0,0,0\r\nBell\x07 \x1b[2J\x9d\r\n")
                controller, terminal = pty.openpty()
                try:
                    result = subprocess.run(COMMAND + args, cwd=work, stdout=terminal,
                                            stderr=subprocess.PIPE, timeout=60)
                    os.close(terminal)
                    terminal = None
                    out = b""
                    while True:
                        try:
                            piece = os.read(controller, 65536)
                        except OSError:  # the terminal's other end is closed
                            break
                        if not piece:
                            break
                        out += piece
                finally:
                    if terminal is not None:
                        os.close(terminal)
                    os.close(controller)
                self.assertEqual((result.returncode, out.decode("utf-8")), (0, shown))

    def test_endless_input_without_a_line_end_is_answered(self):
        # Zeros without end: the one line is bad as soon as it passes the bound, and is read
        # past in bounded memory until the input is gone.
        with tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work:
            with open(os.path.join(work, "location.txt"), "wb") as f:
                f.write(EXAMPLE)
            zeros = subprocess.Popen(["cat", "/dev/zero"], stdout=subprocess.PIPE)
            process = subprocess.Popen(COMMAND + ["lookup"], cwd=work, stdin=zeros.stdout,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            zeros.stdout.close()
            try:
                ready, _, _ = select.select([process.stdout], [], [], 30)
                self.assertTrue(ready, "no answer within 30 s")
                self.assertEqual(process.stdout.readline().replace(b"\r\n", b"\n"),
                                 b"error: standard input, line 1: the line is longer than 1024 "
                                 b"bytes, longer than any point can be\n")
            finally:
                for child in (zeros, process):
                    child.kill()
                    child.wait()
                process.stdout.close()
                process.stderr.close()

    def test_help_describes_both_commands(self):
        result = subprocess.run(COMMAND + ["lookup", "--help"], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        out = result.stdout.decode("utf-8").replace("\r\n", "\n")
        self.assertTrue(out.startswith(SYNOPSIS), out)
        self.assertIn("\ncheck ", out)
        self.assertIn("\nlookup ", out)
        for status in ("0", "1", "2", "3"):
            self.assertIn("\n  %s  " % status, out)

    @unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
    def test_batch_from_a_file_is_answered_in_large_writes(self):
        if WINE:
            self.skipTest("strace cannot see a Windows program's writes")
        # Today's answers go out when the input runs dry, not one write for each point.
        lines = 10000
        with tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work:
            with open(os.path.join(work, "location.txt"), "wb") as f:
                f.write(EXAMPLE)
            with open(os.path.join(work, "points"), "wb") as f:
                f.write(b"0 1723 980\n" * lines)
            trace = os.path.join(work, "trace")
            # LeakSanitizer cannot run under ptrace; the rest of a sanitizer build can.
            env = dict(os.environ)
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
            with open(os.path.join(work, "points"), "rb") as points:
                result = subprocess.run(
                    ["strace", "-qq", "-e", "trace=write,writev", "-o", trace, TOOL,
                     "lookup"], cwd=work, stdin=points, env=env, capture_output=True,
                    timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.count(b"\n"), lines)
            with open(trace) as f:
                writes = [call for call in f if call.startswith(("write(1,", "writev(1,"))]
            self.assertLess(len(writes), lines // 10)

    def test_batch_answers_each_line_before_the_next_is_written(self):
        # A script that writes one point and waits for its answer must get it.
        with tempfile.TemporaryDirectory(prefix="tolvarn-locations-") as work:
            with open(os.path.join(work, "location.txt"), "wb") as f:
                f.write(EXAMPLE)
            process = subprocess.Popen(COMMAND + ["lookup"], cwd=work, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                for line, answer in ((b"0 1723 980\n", b"[Castle] Teleport coordinates: "
                                      b"1AE, F5, 0 \n"),
                                     (b"2 100 100\n", b"[Old mine] Teleport coordinates: "
                                      b"19, 19, 2 \n")):
                    process.stdin.write(line)
                    process.stdin.flush()
                    ready, _, _ = select.select([process.stdout], [], [], 10)
                    self.assertTrue(ready, "no answer within 10 s")
                    self.assertEqual(process.stdout.readline().replace(b"\r\n", b"\n"), answer)
                process.stdin.close()
                self.assertEqual(process.wait(timeout=10), 0)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                process.stdout.close()
                process.stderr.close()


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    if len(sys.argv) > 2 and sys.argv[1] == "--wine":
        sys.argv.pop(1)
        WINE = sys.argv.pop(1)
    COMMAND = [WINE, TOOL] if WINE else [TOOL]
    unittest.main()
