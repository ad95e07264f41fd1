#!/usr/bin/env python3
"""A level switch as a user sees it: from the Return that chooses "Level 0" in the open
Level menu to level 0's pixels on the X screen, with level 1 shown before.

Every program runs at once in one private Xvfb, each switched in turn in shuffled rounds,
its window raised and focused first:

- Linux: tolvarn-viewer;
- Qt (widgets_qt_viewer): the viewer's widgets built the plain way, QImage decoding the
  chosen level's file at the switch;
- Qt ahead (widgets_qt_viewer --ahead): the same with every level decoded before the window
  showed, so that a switch costs the toolkit alone: the toolkit's floor, the anchor;
- before, given --before: the tolvarn-viewer of another build;
- wine, given a Windows build: tolvarn-viewer.exe under wine (its wine server kept running),
  alone after the others have ended and in a table of its own beside the Linux viewer's
  median, since wine's window takes the keys only while the focus stays on it.

    bench/startup/switch_screen.py LINUX_BUILD [WINDOWS_BUILD] [--runs N] [--side 4096]
                                   [--before OTHER_BUILD] [--cpus 0,1]

Alt+L opens the Level menu on its first item; then screen_probe (LINUX_BUILD/bench/startup)
sends Return itself through the X test extension, its clock starting just before, and
watches the X server's damage reports for the marker colour that only level 0's picture
holds. A switch whose keys the window did not take (the marker never came) is sent again,
not counted; after each timed switch the program goes back to level 1, untimed. Ratios are
medians of per-round ratios to the toolkit's floor, and to the Qt program and the other
build's viewer; the decode alone, the other part of the switch's floor, is
level_switch_bench's plain decode.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rounds import load_average, print_table, run_rounds  # noqa: E402
from screen_startup import MARKER, start_desktop, write_bmp  # noqa: E402
from wine_startup import find_wine, quietly  # noqa: E402

SETTLE = 0.5  # seconds for a drop-down to open, or a switch to finish, generously


def make_maps(folder, side):
    write_bmp(os.path.join(folder, "lev0.bmp"), side)
    for level in range(1, 6):
        write_bmp(os.path.join(folder, f"lev{level}.bmp"), 1024, marker=False)
    with open(os.path.join(folder, "location.txt"), "wb") as out:
        out.write(b"0,0,0,7,7\r\nCorner\r\n-1\r\n")


def window_of(pid, env, deadline=60.0):
    """The window of a process, or given None the one window that shows the viewer's
    caption (wine's programs run in a process other than the one started)."""
    search = ["--pid", str(pid)] if pid else ["--name", "Tolvarn teleport location tool"]
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible"] + search,
                               env=env, capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    sys.exit(f"the window of process {pid} did not appear")


def press(env, *keys):
    subprocess.run(["xdotool", "key"] + list(keys), env=env, check=True)
    time.sleep(SETTLE)


def marker_shown(env):
    screen = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=env,
                            capture_output=True, check=True).stdout
    return bytes(MARKER) in screen


def bring_up(window, env):
    subprocess.run(["xdotool", "windowraise", window], env=env, check=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    time.sleep(SETTLE)


def show_level_1(env, tries=10):
    for _ in range(tries):
        press(env, "Escape")
        press(env, "alt+l")
        press(env, "Down")
        press(env, "Return")
        if not marker_shown(env):
            return
    sys.exit("the window never took the keys that choose level 1")


def switch_once(probe_path, window, folder, env):
    """One timed switch to level 0, sent again until the window takes it; back to level 1.
    Given no window, the focus stays where it is."""
    colour = "%02X%02X%02X" % MARKER
    while True:
        if window:
            bring_up(window, env)
        press(env, "alt+l")
        done = subprocess.run([probe_path, colour, "3000", "--key", "Return"], cwd=folder,
                              env=env, capture_output=True, text=True, timeout=60)
        time.sleep(SETTLE)
        show_level_1(env)
        if done.returncode == 0:
            return float(done.stdout.split()[0]), 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("linux_build", help="the Linux build folder, with benchmarks")
    parser.add_argument("windows_build", nargs="?", help="the Windows build folder")
    parser.add_argument("--runs", type=int, default=15, help="timed switches of each")
    parser.add_argument("--side", type=int, default=4096, help="side of level 0, in pixels")
    parser.add_argument("--before", help="another Linux build folder whose viewer runs beside")
    parser.add_argument("--cpus", help="cores to pin every program to, as 0,1")
    args = parser.parse_args()
    cpus = {int(c) for c in args.cpus.split(",")} if args.cpus else None

    def pinned():
        if cpus:
            os.sched_setaffinity(0, cpus)

    linux = os.path.abspath(args.linux_build)
    probe_path = os.path.join(linux, "bench", "startup", "screen_probe")
    anchor = os.path.join(linux, "bench", "startup", "widgets_qt_viewer")
    cases = {"Linux": [os.path.join(linux, "app", "tolvarn-viewer")],
             "Qt": [anchor], "Qt ahead": [anchor, "--ahead"]}
    if args.before:
        cases["before"] = [os.path.join(os.path.abspath(args.before), "app", "tolvarn-viewer")]
    xvfb, bus_pid, env = start_desktop()
    prefix = None
    running = []
    try:
        with tempfile.TemporaryDirectory() as folder:
            make_maps(folder, args.side)
            windows = {}
            for name, command in cases.items():
                running.append(subprocess.Popen(
                    command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=pinned))
                windows[name] = window_of(running[-1].pid, env)
                bring_up(windows[name], env)
                show_level_1(env)
            started = load_average()
            results = run_rounds(
                cases, args.runs, lambda name: switch_once(probe_path, windows[name], folder, env))
            on = f"pinned to cores {args.cpus}" if cpus else "all cores"
            print_table(f"switch from level 1 to a {args.side}x{args.side} level 0, {on}", results,
                        "Qt ahead", started_load=started, also=("Qt", "before"))
            while running:
                running.pop().terminate()
            if args.windows_build:
                wine = find_wine()
                prefix = tempfile.mkdtemp(prefix="tolvarn-wine-bench.")
                env = dict(env, WINEPREFIX=prefix, WINEDEBUG="-all")
                quietly([wine, "wineboot", "--init"], env)
                quietly(["wineserver", "-p"], env)
                running.append(subprocess.Popen(
                    [wine, os.path.join(os.path.abspath(args.windows_build), "app",
                                        "tolvarn-viewer.exe")],
                    cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, preexec_fn=pinned))
                bring_up(window_of(None, env), env)
                show_level_1(env)
                started = load_average()
                wine_ms = statistics.median(
                    switch_once(probe_path, None, folder, env)[0] for _ in range(args.runs))
                linux_ms = statistics.median(ms for ms, _ in results["Linux"])
                print(f"\nthe same under wine, alone after the others, {args.runs} switches")
                print(f"  at the start: {started}\n  at the end:   {load_average()}")
                print(f"wine {wine_ms:8.1f} ms, {wine_ms / linux_ms:.2f} of the Linux median"
                      " (not paired)")
    finally:
        for process in running:
            process.terminate()
            process.wait(timeout=20)
        if prefix:
            quietly(["wineserver", "-k"], env)
            subprocess.run(["rm", "-rf", prefix], check=False)
        if bus_pid:
            os.kill(bus_pid, 15)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
