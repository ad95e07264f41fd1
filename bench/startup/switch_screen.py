#!/usr/bin/env python3
"""A level switch as a user sees it: from the Return that chooses "Level 0" in the open
Level menu to level 0's pixels on the X screen, with level 1 shown before.

Runs the Linux tolvarn-viewer and, given a Windows build, tolvarn-viewer.exe under wine
(its wine server kept running), in one private Xvfb, switching each between level 1 and
level 0 round by round.

    bench/startup/switch_screen.py LINUX_BUILD [WINDOWS_BUILD] [--runs N] [--side 4096]

Alt+L opens the Level menu on its first item; then screen_probe (LINUX_BUILD/bench/startup)
sends Return with xdotool and watches the X server's damage reports for the marker colour
that only level 0's picture holds. Figures are medians; ratios are against the Linux
viewer of the same run. The switch back to level 1 is not timed, and a switch whose keys
the window did not take (the marker never went or never came) is sent again, not counted.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_startup import MARKER, start_desktop, write_bmp  # noqa: E402
from wine_startup import find_wine, quietly  # noqa: E402

CAPTION = "Tolvarn teleport location tool"
SETTLE = 0.5  # seconds for a drop-down to open, or a switch to finish, generously


def make_maps(folder, side):
    write_bmp(os.path.join(folder, "lev0.bmp"), side)
    for level in range(1, 6):
        write_bmp(os.path.join(folder, f"lev{level}.bmp"), 1024, marker=False)
    with open(os.path.join(folder, "location.txt"), "wb") as out:
        out.write(b"0,0,0,7,7\r\nCorner\r\n-1\r\n")


def main_window(env, deadline=30.0):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", CAPTION],
                               env=env, capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    sys.exit("the viewer's window did not appear")


def press(env, *keys):
    subprocess.run(["xdotool", "key"] + list(keys), env=env, check=True)
    time.sleep(SETTLE)


def marker_shown(env):
    screen = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=env,
                            capture_output=True, check=True).stdout
    return bytes(MARKER) in screen


def show_level_1(env, tries=10):
    for _ in range(tries):
        press(env, "Escape")
        press(env, "alt+l")
        press(env, "Down")
        press(env, "Return")
        if not marker_shown(env):
            return
    sys.exit("the window never took the keys that choose level 1")


def time_switches(probe_path, command, folder, env, runs):
    colour = "%02X%02X%02X" % MARKER
    viewer = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = main_window(env)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
        time.sleep(1.0)  # the first frame
        times = []
        while len(times) < runs + 1:  # the first switch warms caches
            show_level_1(env)
            press(env, "alt+l")
            done = subprocess.run(
                [probe_path, "--trigger", colour, "3000", "xdotool", "key", "Return"],
                cwd=folder, env=env, capture_output=True, text=True, timeout=60)
            time.sleep(SETTLE)
            if done.returncode == 0:
                times.append(float(done.stdout.split()[0]))
        return times[1:]
    finally:
        viewer.terminate()
        viewer.wait(timeout=20)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("linux_build", help="the Linux build folder, with benchmarks")
    parser.add_argument("windows_build", nargs="?", help="the Windows build folder")
    parser.add_argument("--runs", type=int, default=11, help="timed switches of each")
    parser.add_argument("--side", type=int, default=4096, help="side of level 0, in pixels")
    args = parser.parse_args()

    linux = os.path.abspath(args.linux_build)
    probe_path = os.path.join(linux, "bench", "startup", "screen_probe")
    cases = {"Linux": [os.path.join(linux, "app", "tolvarn-viewer")]}
    xvfb, bus_pid, env = start_desktop()
    prefix = None
    if args.windows_build:
        wine = find_wine()
        prefix = tempfile.mkdtemp(prefix="tolvarn-wine-bench.")
        env = dict(env, WINEPREFIX=prefix, WINEDEBUG="-all")
        quietly([wine, "wineboot", "--init"], env)
        quietly(["wineserver", "-p"], env)
        cases["wine"] = [wine, os.path.join(os.path.abspath(args.windows_build), "app",
                                            "tolvarn-viewer.exe")]
    try:
        with tempfile.TemporaryDirectory() as folder:
            make_maps(folder, args.side)
            times = {name: time_switches(probe_path, command, folder, env, args.runs)
                     for name, command in cases.items()}
        base = statistics.median(times["Linux"])
        print(f"switch from level 1 to a {args.side}x{args.side} level 0, "
              f"{args.runs} switches each, medians")
        print(f"{'':8} {'ms':>8} {'/Linux':>8}")
        for name, values in times.items():
            ms = statistics.median(values)
            print(f"{name:8} {ms:8.1f} {ms / base:8.2f}")
    finally:
        if prefix:
            quietly(["wineserver", "-k"], env)
            subprocess.run(["rm", "-rf", prefix], check=False)
        if bus_pid:
            os.kill(bus_pid, 15)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
