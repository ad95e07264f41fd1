"""Shuffled rounds and their figures, shared by the whole-process benchmarks.

Every round runs each case once, in a fresh random order, so that a slow spell of the
machine (shared with other builds) falls on no one case more than on another. A case's
ratio to the anchor is the median of its per-round ratios (paired in the same round), beside
the medians of the times themselves; the load average is printed with every table.
"""

import os
import random
import statistics


def load_average():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f} {five:.2f} {fifteen:.2f} on {os.cpu_count()} cores"


def run_rounds(cases, runs, measure, warm=1, seed=None):
    """Calls measure(name) for each case in a shuffled order, warm untimed rounds first, then
    runs timed ones. Returns {name: [(ms, extra), ...]} in round order."""
    shuffle = random.Random(seed)
    results = {name: [] for name in cases}
    for round_number in range(warm + runs):
        order = list(cases)
        shuffle.shuffle(order)
        for name in order:
            value = measure(name)
            if round_number >= warm:
                results[name].append(value)
    return results


def print_table(title, results, anchor, extra=None, started_load=None, also=()):
    """Medians in ms, the paired ratio to the anchor (and to each case of `also` that ran)
    and, given a column name, the median of each case's second figure."""
    runs = len(results[anchor])
    anchors = [anchor] + [name for name in also if name in results]
    print(f"\n{title}, {runs} shuffled rounds, medians")
    if started_load:
        print(f"  at the start: {started_load}")
    print(f"  at the end:   {load_average()} (other builds share the machine)")
    widths = [max(6, len(name) + 1) for name in anchors]
    header = f"{'':14} {'ms':>8}" + "".join(
        f" {'/' + name:>{width}}" for name, width in zip(anchors, widths))
    if extra:
        header += f" {extra:>9}"
    print(header)
    for name, values in results.items():
        times = [ms for ms, _ in values]
        line = f"{name:14} {statistics.median(times):8.1f}"
        for base_name, width in zip(anchors, widths):
            bases = [ms for ms, _ in results[base_name]]
            ratio = statistics.median(ms / base for ms, base in zip(times, bases))
            line += f" {ratio:{width}.2f}"
        if extra:
            line += f" {statistics.median(x for _, x in values):9.1f}"
        print(line)
