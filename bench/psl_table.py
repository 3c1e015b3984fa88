#!/usr/bin/env python3
"""Prints the table of ratios from the JSON output of bench_psl.

    bench_psl --benchmark_repetitions=5 --benchmark_out=psl.json \\
              --benchmark_out_format=json
    python3 bench/psl_table.py psl.json

Figures are medians over the repetitions, in nanoseconds per host. A ratio is
this library's time over libpsl's: 0.5 means twice as fast. "ravelin" is
host_site_into writing the ASCII form, as the R routines call it for
form = "ascii", from the host as written; "+unicode" writes the Unicode
form too; "match" is the lookup alone on the ASCII forms. libpsl is timed on
psl_registrable_domain with its input lower-cased beforehand (UTF-8 for the
Unicode class). The goal column says whether ravelin is at least twice as
fast as libpsl in this run. Then the built-in list's first use and memory,
against the limits of 20 ms and 1 MB.
"""

import json
import sys

CLASSES = ["ascii_lower", "ascii_mixed", "idn_unicode", "idn_ace"]
GOAL = 1 / 2
LOAD_LIMIT_MS = 20.0
MEMORY_LIMIT = 1_000_000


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
    if b is None:
        return None
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale / b["hosts"]


def fmt(x, width, digits=0):
    return ("{:>%d.%df}" % (width, digits)).format(x) if x is not None else " " * (width - 1) + "-"


def main():
    rows = medians(sys.argv[1])
    print("Registrable domains (all sections, URL rules, Unicode 17.0.0) against libpsl's"
          " psl_registrable_domain, median ns per host")
    print("{:<12} {:>7} {:>6} {:>8} {:>8} {:>6} {:>6} {:>7} {:>7}  {:>7} {:>8} {:>8}  {:<5} {}".format(
        "class", "timed", "copy", "ravelin", "+unicode", "normal", "match", "libpsl", "+lower",
        "r/copy", "r/libpsl", "r/+lower", "goal", "disagree"))
    for i, cls in enumerate(CLASSES):
        ours_b = rows.get("BM_PslRavelin/%d" % i)
        if ours_b is None:
            print("{:<12} not run".format(cls))
            continue
        copy = per_host(rows.get("BM_PslCopy/%d" % i))
        ours = per_host(ours_b)
        both = per_host(rows.get("BM_PslRavelinBoth/%d" % i))
        normalize = per_host(rows.get("BM_PslNormalize/%d" % i))
        match = per_host(rows.get("BM_PslMatch/%d" % i))
        theirs = per_host(rows.get("BM_PslLibpsl/%d" % i))
        lowering = per_host(rows.get("BM_PslLibpslLower/%d" % i))
        ratio = ours / theirs if theirs else None
        print("{:<12} {:>7} {} {} {} {} {} {} {}  {} {} {}  {:<5} {} of {}".format(
            cls, int(ours_b["hosts"]), fmt(copy, 6), fmt(ours, 8), fmt(both, 8), fmt(normalize, 6),
            fmt(match, 6), fmt(theirs, 7), fmt(lowering, 7), fmt(ours / copy if copy else None, 7, 2),
            fmt(ratio, 8, 3), fmt(ours / lowering if lowering else None, 8, 3),
            "ok" if ratio is not None and ratio <= GOAL else "MISS",
            int(ours_b["disagree"]), int(ours_b["total"])))
    print("goal: r/libpsl <= 1/2. libpsl is given lower-case input made beforehand and does"
          " no UTS #46 processing; +lower has it make that input with psl_str_to_utf8lower;"
          " normal is ravelin's host_normalize_into alone, match the lookup alone on the ASCII"
          " forms; a host on which the two disagree is left out")
    load = rows.get("BM_PslLoad")
    if load is not None:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[load.get("time_unit", "ms")]
        parse_ms = load["real_time"] * scale
        first = load["first_use_ms"]
        first_cpu = load["first_use_cpu_ms"]
        kept = load["kept_bytes"]
        print()
        print("Built-in list ({} rules, {:,} bytes of text compiled in): first use {:.2f} ms"
              " ({:.2f} ms of CPU; parse and index repeated: {:.2f} ms), limit {:.0f} ms: {}".format(
                  int(load["rules"]), int(load["text_bytes"]), first, first_cpu, parse_ms,
                  LOAD_LIMIT_MS, "ok" if min(first, first_cpu) <= LOAD_LIMIT_MS else "MISS"))
        rules = load.get("rule_bytes", 0)
        print("heap kept by the list: {:,.0f} bytes, limit {:,}: {}; of which the rules (their"
              " records and the text they view) about {:,.0f}, the index about {:,.0f}".format(
                  kept, MEMORY_LIMIT, "ok" if kept <= MEMORY_LIMIT else "MISS", rules,
                  kept - rules))


if __name__ == "__main__":
    main()
