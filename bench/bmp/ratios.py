#!/usr/bin/env python3
"""Prints bmp_bench's figures as ratios to the floor of the same file and run.

    bmp_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \\
        --benchmark_format=json > run.json
    bench/bmp/ratios.py [--cpu] run.json

Medians of the repetitions; --cpu takes the processor time instead of the wall time, the
steadier figure for a run pinned to one core on a busy machine.
"""
import collections
import json
import statistics
import sys


def medians(path, field):
    times = collections.defaultdict(list)
    for bench in json.load(open(path))["benchmarks"]:
        if bench.get("run_type") == "iteration":
            times[bench["run_name"].replace("/real_time", "")].append(bench[field])
    return {name: statistics.median(values) for name, values in times.items()}


def main(args):
    field = "cpu_time" if "--cpu" in args else "real_time"
    for path in [a for a in args if a != "--cpu"]:
        m = medians(path, field)
        print(f"{path} ({field}, ratio to the floor)")
        columns = [("decoder, 1 thread", "decoder/{}/1"), ("decoder, its threads", "decoder/{}/0"),
                   ("loader", "loader/{}"), ("Qt", "qt/{}")]
        print(f"{'file':26}{'floor ms':>9}" + "".join(f"{c[0]:>22}" for c in columns))
        for name in sorted(n.split("/")[1] for n in m if n.startswith("floor/")):
            floor = m["floor/" + name]
            cells = [m.get(pattern.format(name)) for _, pattern in columns]
            print(f"{name:26}{floor:9.1f}" +
                  "".join(f"{c / floor:22.2f}" if c else f"{'-':>22}" for c in cells))


if __name__ == "__main__":
    main(sys.argv[1:])
