#!/usr/bin/env python3
"""Whole-process start-up of tolvarn-viewer.exe under wine beside the Linux build.

From just before exec to the first map pixels on the X screen, as screen_startup.py
measures it, for the Linux tolvarn-viewer and for `wine64 tolvarn-viewer.exe`, interleaved
round by round in one private Xvfb, for a 16x16 and a 4096x4096 level 0. Wine runs in a
prefix of its own in a temporary folder. Two wine cases: with the prefix's wine server
already running (as when another Windows program runs), and from cold, where each start
also starts the wine server and wine's desktop process.

    bench/startup/wine_startup.py LINUX_BUILD WINDOWS_BUILD [--runs N] [--sizes 16,4096]

LINUX_BUILD holds screen_probe (bench/startup) and app/tolvarn-viewer; WINDOWS_BUILD holds
app/tolvarn-viewer.exe. Figures are medians; ratios are against the Linux viewer of the
same run. The peak memory of a wine case is that of the program's own process, not of
the wine server or the desktop process.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_startup import MARKER, make_maps, start_desktop  # noqa: E402


def find_wine():
    for candidate in ("wine64", "/usr/lib/wine/wine64", "wine"):
        path = shutil.which(candidate)
        if path:
            return path
    sys.exit("wine is not installed (scripts/bootstrap installs it)")


def quietly(command, env):
    """Runs a wine command. Its output goes to no pipe: wine's server and desktop process
    inherit the program's descriptors and outlive it, so a pipe would never end."""
    subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def probe(probe_path, colour, command, folder, env):
    """screen_probe's "MILLISECONDS PEAK_KIB" for one start, read from files for the same
    reason."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        done = subprocess.run([probe_path, colour, "20000"] + command, cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=60)
        out.seek(0)
        err.seek(0)
        if done.returncode != 0:
            sys.exit(f"{command[-1]}: {err.read().strip()}")
        milliseconds, peak_kib = out.read().split()
    return float(milliseconds), int(peak_kib) / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("linux_build", help="the Linux build folder, with benchmarks")
    parser.add_argument("windows_build", help="the Windows build folder")
    parser.add_argument("--runs", type=int, default=11, help="rounds of each case")
    parser.add_argument("--sizes", default="16,4096", help="sides of level 0, in pixels")
    args = parser.parse_args()

    linux = os.path.abspath(args.linux_build)
    windows = os.path.abspath(args.windows_build)
    probe_path = os.path.join(linux, "bench", "startup", "screen_probe")
    wine = find_wine()
    exe = os.path.join(windows, "app", "tolvarn-viewer.exe")
    colour = "%02X%02X%02X" % MARKER

    xvfb, bus_pid, env = start_desktop()
    prefix = tempfile.mkdtemp(prefix="tolvarn-wine-bench.")
    env = dict(env, WINEPREFIX=prefix, WINEDEBUG="-all")
    wineserver = shutil.which("wineserver") or "wineserver"
    keeper = None
    try:
        quietly([wine, "wineboot", "--init"], env)
        quietly([wineserver, "--wait"], env)
        cases = {
            "Linux": [os.path.join(linux, "app", "tolvarn-viewer")],
            "wine": [wine, exe],
            "wine cold": [wine, exe],
        }
        for side in (int(s) for s in args.sizes.split(",")):
            with tempfile.TemporaryDirectory() as folder:
                make_maps(folder, side)
                times = {name: [] for name in cases}
                peaks = {name: [] for name in cases}
                for round_number in range(args.runs + 1):  # the first round warms caches
                    for name, command in cases.items():
                        if name == "wine cold":
                            quietly([wineserver, "-k"], env)
                            quietly([wineserver, "--wait"], env)
                            keeper = None
                        elif name == "wine" and keeper is None:
                            # A persistent wine server with its desktop up, as when another
                            # Windows program is running.
                            quietly([wineserver, "-p"], env)
                            quietly([wine, "cmd", "/c", "exit"], env)
                            keeper = True
                        ms, peak = probe(probe_path, colour, command, folder, env)
                        if round_number > 0:
                            times[name].append(ms)
                            peaks[name].append(peak)
                base = statistics.median(times["Linux"])
                print(f"\nlevel 0 {side}x{side}, {args.runs} rounds, medians")
                print(f"{'':10} {'ms':>8} {'/Linux':>8} {'peak MiB':>9}")
                for name in cases:
                    ms = statistics.median(times[name])
                    print(f"{name:10} {ms:8.1f} {ms / base:8.2f} "
                          f"{statistics.median(peaks[name]):9.1f}")
    finally:
        quietly([wineserver, "-k"], env)
        shutil.rmtree(prefix, ignore_errors=True)
        if bus_pid:
            os.kill(bus_pid, 15)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
