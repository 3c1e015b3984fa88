#!/usr/bin/env python3
"""Prints the table of the lookalike index from the JSON output of bench_lookalike.

    bench_lookalike --benchmark_repetitions=3 --benchmark_out=lookalike.json \\
                    --benchmark_out_format=json
    python3 bench/lookalike_table.py lookalike.json

Figures are medians over the repetitions, in nanoseconds per host (of CPU
time, which a machine shared with other work inflates least). Each ratio is
over host_site_into alone on the same hosts, the core of registrable_domain().
The goal (host_lookalike() at 10,000 targets within 3 times
registrable_domain()) is the R calls', which the R rows time; in the core
alone, without the result strings registrable_domain() makes, the ratio is
larger, and this table shows it as it is.
The plain scan tries every target in turn; it runs on the first 10,000
hosts only.
"""

import json
import sys

GOAL = 3.0


def medians(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"]).split("/repeats")[0]
        if b.get("run_type") == "aggregate" or name not in rows:
            rows[name] = b
    return rows


def per_host(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["cpu_time"] * scale / b["hosts"]


def main():
    rows = medians(sys.argv[1])
    site = rows.get("BM_LookalikeSite")
    if site is None:
        print("BM_LookalikeSite not run")
        return
    base = per_host(site)
    print("Lookalikes of 100 and 10,000 targets in one million hosts, median ns of CPU per host")
    print("{:<34} {:>8} {:>8} {:>8}".format("row", "hosts", "ns/host", "r/site"))
    for name, label in [("BM_LookalikeSite", "host_site_into (registrable_domain)"),
                        ("BM_LookalikeSkeleton", "host_skeleton_into"),
                        ("BM_LookalikeIndex/100", "index, 100 targets"),
                        ("BM_LookalikeIndex/10000", "index, 10,000 targets"),
                        ("BM_LookalikeScan/100", "plain scan, 100 targets")]:
        b = rows.get(name)
        if b is None:
            print("{:<34} not run".format(label))
            continue
        ns = per_host(b)
        found = " found {:,}".format(int(b["found"])) if "found" in b else ""
        print("{:<34} {:>8,} {:>8.0f} {:>8.2f}{}".format(label, int(b["hosts"]), ns, ns / base,
                                                        found))
    big = rows.get("BM_LookalikeIndex/10000")
    if big is not None:
        ratio = per_host(big) / base
        print("core only: index at 10,000 targets / host_site_into: {:.2f}x (the goal, {:.0f}x "
              "registrable_domain(), is the R call's: see the R rows)".format(ratio, GOAL))
    build = rows.get("BM_LookalikeBuild/10000")
    if build is not None:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[build.get("time_unit", "ms")]
        print("building the index from 10,000 targets: {:.1f} ms of CPU".format(
            build["cpu_time"] * scale))


if __name__ == "__main__":
    main()
