#!/usr/bin/env python3
"""Peak resident memory of tolvarn-locations, each run's own (wait4), beside the baseline of
the same run: the same command on a one-entry list (or one point). A list of any size, and
a batch line of any length, should cost about the baseline.

Usage: locations_memory.py PATH/TO/tolvarn-locations (needs /usr/bin/time, which
scripts/bootstrap installs)"""

import os
import subprocess
import sys
import tempfile


def peak_kib(command, cwd, stdin_bytes=None, stdin_zeros=0):
    """The program's peak resident set in KiB, as /usr/bin/time gives it: the program forked
    from that small one, so that the peak is the program's own, not this interpreter's,
    which a process started from here carries into its figure. stdin_zeros feeds that many
    zero bytes, then a line end, without holding them here."""
    with tempfile.NamedTemporaryFile(prefix="tolvarn-memory-") as report:
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                   cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            if stdin_bytes:
                process.stdin.write(stdin_bytes)
            block = b"\0" * (1 << 20)
            for _ in range(stdin_zeros >> 20):
                process.stdin.write(block)
            if stdin_zeros:
                process.stdin.write(b"\n")
            process.stdin.close()
        except BrokenPipeError:
            pass
        process.wait()
        with open(report.name) as f:
            return int(f.read().split()[-1])


def main():
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tolvarn-locations-memory-") as work:
        def write(name, data, size=None):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
                if size:
                    f.truncate(size)

        write("one.txt", b"0,1,1,10,10\r\nOne\r\n")
        # A name of 1 GiB of zeros, sparse: no disk is used.
        write("sparse.txt", b"0,1,1,10,10\r\n", 1 << 30)
        write("full.txt", b"".join(b"%d,0,0,9,9\r\n" % (i % 6) + b"\x80" * 1024 + b"\r\n"
                                   for i in range(6000)))
        rows = [
            ("check, 1 entry (baseline)", [tool, "check", "one.txt"], None, 0),
            ("check, a 1 GiB name", [tool, "check", "sparse.txt"], None, 0),
            ("check, 6000 names of 1024 euro signs", [tool, "check", "full.txt"], None, 0),
            ("batch lookup, 1 point (baseline)", [tool, "lookup", "--file", "one.txt"],
             b"0 5 5\n", 0),
            ("batch lookup, a 256 MiB line", [tool, "lookup", "--file", "one.txt"], None,
             256 << 20),
        ]
        results = {}
        for label, command, stdin_bytes, zeros in rows:
            results[label] = peak_kib(command, work, stdin_bytes, zeros)
        for label, _, _, _ in rows:
            base = ("check, 1 entry (baseline)" if label.startswith("check")
                    else "batch lookup, 1 point (baseline)")
            print("%-40s %9d KiB  %6.2fx baseline" % (label, results[label],
                                                     results[label] / results[base]))


if __name__ == "__main__":
    main()
