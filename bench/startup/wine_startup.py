#!/usr/bin/env python3
"""Whole-process start-up of tolvarn-viewer.exe under wine beside a like-for-like Win32 program.

From just before exec to the first map pixels on the X screen, as screen_startup.py
measures it, in shuffled rounds in one private Xvfb, for a 16x16 and a 4096x4096 level 0,
on all cores and on one core alone: the program, the wine server, wine's desktop process
and the X server all on that core. Wine runs in a prefix of its own in a temporary folder.
The cases:

- Win32, the anchor (win32_viewer.exe): the viewer's window built the plain way with the
  viewer's widgets and look: a window with the same menus, a viewport with a scroll bar
  control below it and one at its right, a STATIC status line, LoadImage and BitBlt, and the
  viewer's manifest and set-up of the common controls (version 6);
- Win32 plain (win32_plain_viewer.exe): the floor of such a program, with neither the
  manifest nor the common controls and the viewport's own window scroll bars;
- viewer.exe: `wine64 tolvarn-viewer.exe`;
- viewer.exe cold: the same after the wine server was ended, so that the start also
  starts the wine server and wine's desktop process;
- Linux: the Linux tolvarn-viewer, for scale;
- before.exe, given --before: the tolvarn-viewer.exe of another build, held warm too.

The warm cases run with the wine server and its desktop process held open for the whole run
by desktop_keeper.exe (wine ends the desktop process seconds after its last program, and a
start that brings it up again is a cold start).

    bench/startup/wine_startup.py LINUX_BUILD WINDOWS_BUILD [--runs N] [--sizes 16,4096]
                                  [--core N] [--before OTHER_WINDOWS_BUILD]

LINUX_BUILD holds screen_probe (bench/startup) and app/tolvarn-viewer; WINDOWS_BUILD holds
app/tolvarn-viewer.exe and bench/startup/windows. Ratios are medians of per-round ratios to
the Win32 program. The peak memory of a wine case is that of the program's own process,
not of the wine server or the desktop process.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rounds import load_average, print_table, run_rounds  # noqa: E402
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


def prefix_processes(prefix):
    """The processes of this wine prefix: its server, desktop process and services."""
    wanted = ("WINEPREFIX=" + prefix).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    yield int(pid)
        except OSError:
            continue


def confine_session(prefix, xvfb_pid, cores):
    """Puts the X server and every process of the prefix, each of their threads, on `cores`.
    A program pinned alone still talks to a server and a desktop process on other cores, and
    each of its thousands of requests to them then waits for an idle core to wake up: on one
    core the whole session runs on that core, as on a machine that has one."""
    for pid in [xvfb_pid] + list(prefix_processes(prefix)):
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                os.sched_setaffinity(int(task), cores)
            except OSError:
                continue


def desktop_running(prefix):
    """Whether wine's desktop process of this prefix is up."""
    wanted = ("WINEPREFIX=" + prefix).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if b"explorer.exe" not in cmdline.read():
                    continue
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    return True
        except OSError:
            continue
    return False


class DesktopKeeper:
    """The wine server and desktop process held open by a program that waits forever."""

    def __init__(self, wine, keeper, env, prefix):
        self.command = [wine, keeper]
        self.env = env
        self.prefix = prefix
        self.process = None

    def start(self):
        self.process = subprocess.Popen(self.command, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 30
        while not desktop_running(self.prefix):
            if time.monotonic() > end or self.process.poll() is not None:
                sys.exit("wine's desktop process did not start")
            time.sleep(0.05)

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=20)
            self.process = None


def probe(probe_path, colour, command, folder, env, cpu):
    """screen_probe's "MILLISECONDS PEAK_KIB" for one start, read from files for the same
    reason."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        done = subprocess.run(
            [probe_path] + (["--cpu", str(cpu)] if cpu is not None else []) +
            [colour, "20000"] + command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
            stdout=out, stderr=err, timeout=60)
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
    parser.add_argument("--runs", type=int, default=15, help="rounds of each case")
    parser.add_argument("--sizes", default="16,4096", help="sides of level 0, in pixels")
    parser.add_argument("--core", type=int, default=max(os.sched_getaffinity(0)),
                        help="the core of the one-core case")
    parser.add_argument("--before", help="another Windows build whose viewer runs beside")
    args = parser.parse_args()

    linux = os.path.abspath(args.linux_build)
    windows = os.path.abspath(args.windows_build)
    probe_path = os.path.join(linux, "bench", "startup", "screen_probe")
    wine = find_wine()
    anchors = os.path.join(windows, "bench", "startup", "windows")
    colour = "%02X%02X%02X" % MARKER

    all_cores = os.sched_getaffinity(0)
    xvfb, bus_pid, env = start_desktop()
    prefix = tempfile.mkdtemp(prefix="tolvarn-wine-bench.")
    env = dict(env, WINEPREFIX=prefix, WINEDEBUG="-all")
    wineserver = shutil.which("wineserver") or "wineserver"
    keeper = DesktopKeeper(wine, os.path.join(anchors, "desktop_keeper.exe"), env, prefix)
    cases = {
        "Win32": [wine, os.path.join(anchors, "win32_viewer.exe")],
        "Win32 plain": [wine, os.path.join(anchors, "win32_plain_viewer.exe")],
        "viewer.exe": [wine, os.path.join(windows, "app", "tolvarn-viewer.exe")],
        "viewer.exe cold": [wine, os.path.join(windows, "app", "tolvarn-viewer.exe")],
        "Linux": [os.path.join(linux, "app", "tolvarn-viewer")],
    }
    if args.before:
        cases["before.exe"] = [wine, os.path.join(os.path.abspath(args.before), "app",
                                                  "tolvarn-viewer.exe")]
    try:
        quietly([wine, "wineboot", "--init"], env)
        quietly([wineserver, "--wait"], env)
        keeper.start()
        for side in (int(s) for s in args.sizes.split(",")):
            with tempfile.TemporaryDirectory() as folder:
                make_maps(folder, side)
                for cpu, cores in ((None, "all cores"), (args.core, f"on core {args.core} alone")):
                    session_cores = all_cores if cpu is None else {cpu}
                    confine_session(prefix, xvfb.pid, session_cores)

                    def measure(name):
                        if name != "viewer.exe cold":
                            return probe(probe_path, colour, cases[name], folder, env, cpu)
                        keeper.stop()
                        quietly([wineserver, "-k"], env)
                        quietly([wineserver, "--wait"], env)
                        figures = probe(probe_path, colour, cases[name], folder, env, cpu)
                        quietly([wineserver, "-k"], env)
                        quietly([wineserver, "--wait"], env)
                        keeper.start()
                        confine_session(prefix, xvfb.pid, session_cores)
                        return figures

                    started = load_average()
                    results = run_rounds(cases, args.runs, measure)
                    print_table(f"level 0 {side}x{side}, {cores}", results, "Win32", "peak MiB",
                                started, also=("Win32 plain", "before.exe"))
    finally:
        keeper.stop()
        quietly([wineserver, "-k"], env)
        shutil.rmtree(prefix, ignore_errors=True)
        if bus_pid:
            os.kill(bus_pid, 15)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
