#!/usr/bin/env python3
"""Reads bench_worst_case's JSON output and prints, for each family, the CPU
time at every length and its ratio to the length before, marking times above
20 ms and ratios above 2.2. With repetitions, only each length's fastest
repetition (the "min" aggregate) is read, so that a moment when the machine
ran something else does not pass for a step that grows too fast.

    build/bench/bench_worst_case --benchmark_format=json --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true > worst.json
    python3 bench/worst_case_report.py worst.json
"""
import json
import sys

LIMIT_MS = 20.0
LIMIT_RATIO = 2.2
UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    repeated = any(run.get("run_type") == "aggregate" for run in runs)
    rows = {}
    for run in runs:
        if repeated and run.get("aggregate_name") != "min":
            continue
        family, size = run["run_name"].rsplit("/", 1)
        ms = float(run["cpu_time"]) * UNIT_TO_MS[run["time_unit"]]
        rows.setdefault(family, {})[int(size)] = ms
    worst_ms, worst_ratio, bad = 0.0, 0.0, 0
    print(f"{'benchmark':38s} {'bytes':>8s} {'cpu ms':>9s} {'x prev':>7s}")
    for family, times in rows.items():
        before = None
        for size in sorted(times):
            ms = times[size]
            ratio = ms / before if before is not None else None
            before = ms
            flags = ""
            if ms > LIMIT_MS:
                flags += "  over 20 ms"
            if ratio is not None and ratio > LIMIT_RATIO:
                flags += "  ratio over 2.2"
            bad += bool(flags)
            worst_ms = max(worst_ms, ms)
            worst_ratio = max(worst_ratio, ratio or 0.0)
            shown = f"{ratio:7.2f}" if ratio is not None else " " * 7
            print(f"{family:38s} {size:8d} {ms:9.2f} {shown}{flags}")
    print(f"slowest {worst_ms:.2f} ms, largest ratio {worst_ratio:.2f}, {bad} marked")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin"))
