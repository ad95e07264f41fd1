#!/usr/bin/env python3
"""Whole-process start-up: from just before exec to the first map pixels on the X screen.

Runs tolvarn-viewer beside programs that show the same level 0 picture, in shuffled rounds
in a private Xvfb with a session bus as on a desktop, for a 16x16 and a 4096x4096 level 0,
on all cores and with each program pinned to one core:

- Qt, the anchor (widgets_qt_viewer): the viewer's widgets built the plain way, a
  QMainWindow with the same two menus, a scroll area with both bars and a status label,
  QImage loading the file;
- QImage (plain_qimage_viewer): one widget painting a QImage, no menu and no text, so no
  font library: the floor of a Qt program without text, no anchor;
- feh and sxiv given the viewer's work, a 761x529 window at 1:1 (`feh -g 761x529`,
  `sxiv -g 761x529 -z 100`), where installed (bench/startup/install_peers installs them).

    bench/startup/screen_startup.py BUILD_DIR [--runs N] [--sizes 16,4096] [--core N]
                                    [--before OTHER_BUILD_DIR]

--before adds the viewer of another build (an older commit, say) to the same rounds; with a
larger level 0 the rounds also start the viewer with the smallest one, in a folder of its
own, so that the larger picture's cost is a paired ratio too.
screen_probe (built in BUILD_DIR/bench/startup) starts each program and watches the X
server's damage reports for the picture's marker colour; it also reads the program's peak
resident memory at that moment. Ratios are medians of per-round ratios to the Qt anchor,
and to feh, the other build's viewer and the viewer with the smallest level 0 where they
ran.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rounds import load_average, print_table, run_rounds  # noqa: E402

MARKER = (0xF0, 0x30, 0xC8)  # red, green, blue: no noise pixel can take it (all below 128)
MARKER_SIDE = 512


def write_bmp(path, side, marker=True):
    """A 24-bit level picture: noise with two blocks of the marker colour, one at the
    top-left corner (where a viewer at 1:1 shows it) and one at the centre (where a viewer
    that centres a large picture shows it), each large enough to survive scaling down."""
    blue_green_red = bytes((MARKER[2], MARKER[1], MARKER[0]))
    row_bytes = side * 3
    padding = (-row_bytes) % 4
    halve = bytes(b >> 1 for b in range(256))
    header_size = 54
    data_size = (row_bytes + padding) * side
    span = min(side, MARKER_SIDE)
    centre = max(0, side // 2 - span // 2)
    with open(path, "wb") as out:
        out.write(b"BM" + (header_size + data_size).to_bytes(4, "little") + bytes(4) +
                  header_size.to_bytes(4, "little"))
        out.write((40).to_bytes(4, "little") + side.to_bytes(4, "little") +
                  side.to_bytes(4, "little") + (1).to_bytes(2, "little") +
                  (24).to_bytes(2, "little") + bytes(4) + data_size.to_bytes(4, "little") +
                  bytes(16))
        for row in range(side - 1, -1, -1):  # bottom-up
            line = bytearray(os.urandom(row_bytes).translate(halve))
            for start in ((0, centre) if marker else ()):
                if start <= row < start + span:
                    line[start * 3:(start + span) * 3] = blue_green_red * span
            out.write(bytes(line) + bytes(padding))


def make_maps(folder, side):
    write_bmp(os.path.join(folder, "lev0.bmp"), side)
    with open(os.path.join(folder, "location.txt"), "wb") as out:
        out.write(b"0,0,0,7,7\r\nCorner\r\n-1\r\n")


def start_desktop():
    """A private X server and a session bus; returns the environment that reaches them."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-noreset",
         "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display_pipe:
        display = display_pipe.readline().strip()
    if not display:
        sys.exit("Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + display)
    env.pop("QT_QPA_PLATFORM", None)
    bus = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, capture_output=True,
                         text=True, check=True).stdout
    bus_pid = None
    for line in bus.splitlines():
        name, _, value = line.partition("=")
        value = value.rstrip(";").strip("'")
        if name == "DBUS_SESSION_BUS_ADDRESS":
            env[name] = value
        elif name == "DBUS_SESSION_BUS_PID":
            bus_pid = int(value)
    return xvfb, bus_pid, env


def probe(probe_path, colour, command, folder, env, cpu):
    args = [probe_path] + (["--cpu", str(cpu)] if cpu is not None else []) + [
        colour, "20000"] + command
    done = subprocess.run(args, cwd=folder, env=env, capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        sys.exit(f"{command[0]}: {done.stderr.strip()}")
    milliseconds, peak_kib = done.stdout.split()
    return float(milliseconds), int(peak_kib) / 1024.0


def programs_of(build, before):
    bench = os.path.join(build, "bench", "startup")
    programs = {
        "viewer": [os.path.join(build, "app", "tolvarn-viewer")],
        "Qt": [os.path.join(bench, "widgets_qt_viewer")],
        "QImage": [os.path.join(bench, "plain_qimage_viewer"), "lev0.bmp"],
    }
    if before:
        programs["viewer before"] = [os.path.join(before, "app", "tolvarn-viewer")]
    peers = {"feh": ["feh", "-g", "761x529", "lev0.bmp"],
             "sxiv": ["sxiv", "-g", "761x529", "-z", "100", "lev0.bmp"]}
    for name, command in peers.items():
        if shutil.which(name):
            programs[name] = command
        else:
            print(f"{name}: skipped, not installed (bench/startup/install_peers installs it)")
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--runs", type=int, default=15, help="rounds of each case")
    parser.add_argument("--sizes", default="16,4096", help="sides of level 0, in pixels")
    parser.add_argument("--core", type=int, default=max(os.sched_getaffinity(0)),
                        help="the core of the one-core case")
    parser.add_argument("--before", help="another build folder whose viewer runs beside")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    probe_path = os.path.join(build, "bench", "startup", "screen_probe")
    programs = programs_of(build, args.before and os.path.abspath(args.before))
    colour = "%02X%02X%02X" % MARKER

    sides = [int(s) for s in args.sizes.split(",")]
    smallest = min(sides)
    xvfb, bus_pid, env = start_desktop()
    try:
        with tempfile.TemporaryDirectory() as small_folder:
            make_maps(small_folder, smallest)
            for side in sides:
                with tempfile.TemporaryDirectory() as folder:
                    make_maps(folder, side)
                    cases = dict(programs)
                    # The viewer with the smallest level 0 in the same rounds, for the cost of
                    # the larger picture as a paired ratio.
                    small = f"viewer {smallest}x{smallest}"
                    if side != smallest:
                        cases[small] = programs["viewer"]
                    for cpu, cores in ((None, "all cores"),
                                       (args.core, f"pinned to core {args.core}")):
                        started = load_average()
                        results = run_rounds(
                            cases, args.runs,
                            lambda name: probe(probe_path, colour, cases[name],
                                               small_folder if name == small else folder, env,
                                               cpu))
                        print_table(f"level 0 {side}x{side}, {cores}", results, "Qt",
                                    "peak MiB", started, also=("feh", "viewer before", small))
    finally:
        if bus_pid:
            os.kill(bus_pid, 15)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
