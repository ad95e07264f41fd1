#!/usr/bin/env python3
"""Whole-process timings of tolvarn-locations, each the median of several runs, beside
the baseline of the same run: the same command on a one-entry list (or one point), which
is what starting the process and loading costs.

Usage: locations_speed.py PATH/TO/tolvarn-locations [RUNS]"""

import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def full_list(overlapping):
    """1000 records on each of the six levels, interleaved. With overlapping, every
    rectangle of a level overlaps many earlier ones (the slow case of the cover check)."""
    rng = random.Random(6000)
    lines = []
    for i in range(6000):
        level = i % 6
        extent = 4096 if level == 0 else 1024
        if overlapping:
            x = rng.randrange(0, 64)
            y = rng.randrange(0, 64)
            w = rng.randrange(200, 400)
            h = rng.randrange(200, 400)
        else:
            w = rng.randrange(8, 120)
            h = rng.randrange(8, 120)
            x = rng.randrange(0, extent - w)
            y = rng.randrange(0, extent - h)
        lines.append("%d, %d, %d, %d, %d\r\nPlace %d of level %d\r\n"
                     % (level, x, y, x + w, y + h, i, level))
    return "".join(lines).encode("ascii")


def widening_list():
    """6000 entries that all start at the left edge and each reach one pixel further right
    than the one before, so that none is inside an earlier one: the worst case of the
    cover check before it dropped nested boxes from the union."""
    return "".join("%d,0,%d,%d,%d\r\nEntry %d\r\n"
                   % (i % 6, (13 * i) % 97, i + 1, 2000 - (7 * i) % 89, i)
                   for i in range(6000)).encode("ascii")


def points(count):
    rng = random.Random(100000)
    return "".join("%d %.2f %.2f\n" % (rng.randrange(6), rng.uniform(-50, 4146),
                                         rng.uniform(-50, 4146))
                   for _ in range(count)).encode("ascii")


def median_seconds(command, cwd, stdin, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run(command, cwd=cwd, input=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if result.returncode != 0:
            sys.exit("%s failed: %s" % (" ".join(command), result.stderr.decode()))
    return statistics.median(times)


def main():
    tool = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    with tempfile.TemporaryDirectory(prefix="tolvarn-locations-speed-") as work:
        files = {
            "one.txt": b"0,1,1,10,10\r\nOne\r\n",
            "spread.txt": full_list(False),
            "overlapping.txt": full_list(True),
            "widening.txt": widening_list(),
        }
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        one_point = b"0 5 5\n"
        many = points(100000)
        rows = [
            ("check, 1 entry (baseline)", [tool, "check", "one.txt"], b""),
            ("check, 6000 spread entries", [tool, "check", "spread.txt"], b""),
            ("check, 6000 overlapping entries", [tool, "check", "overlapping.txt"], b""),
            ("check, 6000 widening entries", [tool, "check", "widening.txt"], b""),
            ("batch lookup, 1 point (baseline)", [tool, "lookup", "--file", "spread.txt"],
             one_point),
            ("batch lookup, 100000 points", [tool, "lookup", "--file", "spread.txt"], many),
        ]
        results = {}
        for label, command, stdin in rows:
            results[label] = median_seconds(command, work, stdin, runs)
        print("median of %d runs" % runs)
        for label, _, _ in rows:
            base = ("check, 1 entry (baseline)" if label.startswith("check")
                    else "batch lookup, 1 point (baseline)")
            print("%-36s %9.1f ms  %6.1fx baseline" % (label, results[label] * 1000,
                                                      results[label] / results[base]))


if __name__ == "__main__":
    main()
