#!/usr/bin/env python3
"""Whole-process start-up: from just before exec to the first map pixels on the X screen.

Runs tolvarn-viewer beside other programs that show the same level 0 picture (the plain
QImage program built here, and feh and sxiv where they are installed), interleaved round
by round, in a private Xvfb with a session bus as on a desktop, for a 16x16 and a
4096x4096 level 0, on all cores and with each program pinned to one core.

    bench/startup/screen_startup.py BUILD_DIR [--runs N] [--sizes 16,4096]

screen_probe (built in BUILD_DIR/bench/startup) starts each program and watches the X
server's damage reports for the picture's marker colour; it also reads the program's peak
resident memory at that moment. Figures are medians; ratios are against the plain QImage
program of the same run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--runs", type=int, default=15, help="rounds of each case")
    parser.add_argument("--sizes", default="16,4096", help="sides of level 0, in pixels")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    probe_path = os.path.join(build, "bench", "startup", "screen_probe")
    programs = {
        "viewer": [os.path.join(build, "app", "tolvarn-viewer")],
        "QImage": [os.path.join(build, "bench", "startup", "plain_qimage_viewer"), "lev0.bmp"],
    }
    for peer in ("feh", "sxiv"):
        if shutil.which(peer):
            programs[peer] = [peer, "lev0.bmp"]
        else:
            print(f"{peer} is not installed: left out")
    colour = "%02X%02X%02X" % MARKER

    xvfb, bus_pid, env = start_desktop()
    try:
        for side in (int(s) for s in args.sizes.split(",")):
            with tempfile.TemporaryDirectory() as folder:
                make_maps(folder, side)
                for cpu, cores in ((None, "all cores"), (0, "pinned to one core")):
                    for command in programs.values():  # warms the page cache and loader
                        probe(probe_path, colour, command, folder, env, cpu)
                    times = {name: [] for name in programs}
                    peaks = {name: [] for name in programs}
                    for _ in range(args.runs):
                        for name, command in programs.items():
                            ms, peak = probe(probe_path, colour, command, folder, env, cpu)
                            times[name].append(ms)
                            peaks[name].append(peak)
                    base = statistics.median(times["QImage"])
                    print(f"\nlevel 0 {side}x{side}, {cores}, {args.runs} rounds, medians")
                    print(f"{'':8} {'ms':>8} {'/QImage':>8} {'peak MiB':>9}")
                    for name in programs:
                        ms = statistics.median(times[name])
                        print(f"{name:8} {ms:8.1f} {ms / base:8.2f} "
                              f"{statistics.median(peaks[name]):9.1f}")
    finally:
        if bus_pid:
            os.kill(bus_pid, 15)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
