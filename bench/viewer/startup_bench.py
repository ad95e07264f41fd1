#!/usr/bin/env python3
"""Start-up of the viewer to the first painted frame of its viewport with a 4096x4096
level 0, beside a minimal Qt program that loads the same file with QImage and paints it
once. Both run in the same session, alternately, in one folder; the figures are medians.

    bench/viewer/startup_bench.py BUILD_DIR [--runs N]

What it measures, plainly: not the installed program but two probes built for it.
viewer_startup_probe makes the real program's calls in its order (level 0's prefetch, the
application object, the window) and stops at the end of the viewport's first paint; the
QImage probe stops at the end of its first paint. "In process" is from main's first line to
that paint, as each probe reports it: exec and dynamic linking, before main, are left out.
"Whole process" is from the probe's exec to its exit, timed here: it holds exec, linking and
the teardown after the paint. The platform is offscreen unless QT_QPA_PLATFORM says
otherwise, so no X server's time is in either; screen_startup.py times the real program to
its pixels on an X screen.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(program, folder, env):
    start = time.perf_counter()
    done = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                          timeout=60)
    wall = (time.perf_counter() - start) * 1000.0
    if done.returncode != 0:
        sys.exit(f"{program} failed ({done.returncode}): {done.stderr.strip()}")
    return float(done.stdout.strip()), wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--runs", type=int, default=21, help="runs of each program")
    args = parser.parse_args()

    tools = os.path.join(os.path.abspath(args.build), "bench", "viewer")
    fixture = os.path.join(tools, "viewer_startup_fixture")
    programs = {
        "viewer": os.path.join(tools, "viewer_startup_probe"),
        "QImage": os.path.join(tools, "qimage_startup_probe"),
    }
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")

    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([fixture, folder], check=True)
        # One untimed run each warms the page cache and the dynamic loader.
        for program in programs.values():
            run(program, folder, env)
        times = {name: ([], []) for name in programs}
        for _ in range(args.runs):
            for name, program in programs.items():
                inside, wall = run(program, folder, env)
                times[name][0].append(inside)
                times[name][1].append(wall)

    print(f"platform {env['QT_QPA_PLATFORM']}, {args.runs} runs each, medians in ms")
    print(f"{'':8} {'in process':>12} {'whole process':>15}")
    medians = {}
    for name, (inside, wall) in times.items():
        medians[name] = (statistics.median(inside), statistics.median(wall))
        print(f"{name:8} {medians[name][0]:12.1f} {medians[name][1]:15.1f}")
    ours, base = medians["viewer"], medians["QImage"]
    print(f"ratio viewer/QImage: in process {ours[0] / base[0]:.2f}, "
          f"whole process {ours[1] / base[1]:.2f}")


if __name__ == "__main__":
    main()
