#!/usr/bin/env python3
"""Decoding in WebAssembly against the native build, one thread each: runs the native
decode_timing and its WebAssembly build in node by turns, and prints for every kind of
picture each one's median milliseconds and the ratio WebAssembly / native, with the best
vector instructions and with none.

    decode_ratios.py NATIVE_PROGRAM WASM_SCRIPT [TURNS] [DECODES]
"""

import statistics
import subprocess
import sys


def timings(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        label, level, ms = line.split()
        result[(label, level)] = float(ms)
    return result


def main():
    native, wasm = sys.argv[1], sys.argv[2]
    turns = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    decodes = sys.argv[4] if len(sys.argv) > 4 else "15"
    runs = {"native": [], "wasm": []}
    for turn in range(turns):
        order = [("native", [native, decodes]),
                 ("wasm", ["node", "--no-experimental-fetch", wasm, decodes])]
        if turn % 2:
            order.reverse()
        for name, command in order:
            runs[name].append(timings(command))
    keys = list(runs["native"][0])
    print(f"{'picture':28} {'level':6} {'native ms':>10} {'wasm ms':>10} {'wasm/native':>12}")
    for key in keys:
        n = statistics.median(r[key] for r in runs["native"])
        w = statistics.median(r[key] for r in runs["wasm"])
        print(f"{key[0]:28} {key[1]:6} {n:10.2f} {w:10.2f} {w / n:12.2f}")


if __name__ == "__main__":
    main()
