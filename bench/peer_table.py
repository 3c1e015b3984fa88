#!/usr/bin/env python3
"""Prints the table of ratios from the JSON output of bench_peers.

    bench_peers --benchmark_repetitions=5 --benchmark_out=peers.json \\
                --benchmark_out_format=json
    python3 bench/peer_table.py peers.json

Figures are medians over the repetitions, in nanoseconds per host. A ratio is
this library's time over the other's: 0.25 means four times faster. The goal
columns say whether the targets the project set itself are met in this run.
"ravelin" is the call bulk callers use (the R routines' *_into, writing into a
buffer it keeps, as ICU writes into the caller's); "+string" is the one-host
call that returns each result as a new std::string.

The skeleton and safe-display table sets each call beside this library's own
Unicode form (host_to_unicode_into) and beside ICU doing the same job:
uidna_nameToUnicodeUTF8 then uspoof_getSkeletonUTF8, or then
uspoof_check2UTF8 on each label at Moderately Restrictive.
"""

import json
import sys

CLASSES = ["ascii_lower", "ascii_mixed", "idn_unicode", "idn_ace"]
# Per form (the first benchmark argument) and class: (largest ratio to ICU,
# largest ratio to libidn2, largest ratio to the copy); None where no goal is
# set.
GOALS = {
    0: {
        "ascii_lower": (1 / 4, 1 / 30, 2.0),
        "ascii_mixed": (1 / 4, 1 / 30, 2.0),
        "idn_unicode": (1 / 2.5, 1 / 30, None),
        "idn_ace": (1 / 3, 1 / 30, None),
    },
    1: {
        "ascii_lower": (None, None, None),
        "ascii_mixed": (None, None, None),
        "idn_unicode": (1 / 2, None, None),
        "idn_ace": (1 / 3, None, None),
    },
}
# Skeletons and the safe display form, per class: the largest ratio to this
# library's Unicode form (None: no goal), and the ratio to ICU to stay below.
SECURITY_GOALS = {"idn_unicode": (1.5, 1.0), "idn_ace": (None, 1.0)}
SECURITY_CLASSES = [(2, "idn_unicode"), (3, "idn_ace")]

FORMS = [
    (0, "Host normalisation (all flags off, Unicode 17.0.0), median ns per host",
     "goals: r/ICU <= 1/4 (ASCII), 1/2.5 (IDN), 1/3 (xn--); r/idn2 <= 1/30;"
     " r/copy <= 2 (ASCII)"),
    (1, "Unicode form (ToUnicode; all flags off, Unicode 17.0.0), median ns per host",
     "goals: r/ICU <= 1/2 (IDN), 1/3 (xn--); libidn2 maps no case, so only hosts on"
     " which ICU disagrees are left out"),
]


def medians(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if "error_occurred" in b and b["error_occurred"]:
            continue
        name = b.get("run_name", b["name"]).split("/repeats")[0]
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        per_host = b["real_time"] * scale / b["hosts"]
        # A median aggregate, when present, wins over single runs.
        if b.get("run_type") == "aggregate" or name not in rows:
            rows[name] = (per_host, b)
    return rows


def fmt(x, width, digits=0):
    return ("{:>%d.%df}" % (width, digits)).format(x) if x is not None else " " * (width - 1) + "-"


def main():
    rows = medians(sys.argv[1])

    def get(name):
        return rows.get(name, (None, None))

    # The core's own time per class and form, for the R benchmark's goals.
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as out:
            for form in (0, 1):
                for i, cls in enumerate(CLASSES):
                    ours, _ = get("BM_Ravelin/%d/%d" % (form, i))
                    if ours is not None:
                        out.write("%d %s %.1f\n" % (form, cls, ours))

    for form, title, goals_line in FORMS:
        print(title)
        print("{:<12} {:>7} {:>6} {:>8} {:>8} {:>6} {:>8}  {:>8} {:>8} {:>8}  {:<9} {}".format(
            "class", "timed", "copy", "ravelin", "+string", "ICU", "libidn2",
            "r/copy", "r/ICU", "r/idn2", "goals", "disagree ICU/idn2"))
        for i, cls in enumerate(CLASSES):
            copy, bc = get("BM_Copy/%d/%d" % (form, i))
            ours, br = get("BM_Ravelin/%d/%d" % (form, i))
            with_string, _ = get("BM_RavelinResult/%d/%d" % (form, i))
            icu, _ = get("BM_Icu/%d/%d" % (form, i))
            idn2, _ = get("BM_Idn2/%d/%d" % (form, i))
            if ours is None or br is None:
                print("{:<12} not run".format(cls))
                continue
            ratios = (ours / icu if icu else None, ours / idn2 if idn2 else None,
                      ours / copy if copy else None)
            met = ["ok" if ratio is not None and ratio <= goal else "MISS"
                   for ratio, goal in zip(ratios, GOALS[form][cls]) if goal is not None]
            print("{:<12} {:>7} {} {} {} {} {}  {} {} {}  {:<9} {}/{} of {}".format(
                cls, int(br["hosts"]), fmt(copy, 6), fmt(ours, 8), fmt(with_string, 8),
                fmt(icu, 6), fmt(idn2, 8),
                fmt(ratios[2], 8, 2), fmt(ratios[0], 8, 3), fmt(ratios[1], 8, 4),
                "/".join(met) or "-", int(br["disagree_icu"]), int(br["disagree_idn2"]),
                int(br["total"])))
        print(goals_line)
        print()
    print("Skeletons and the safe display form (host_skeleton_into, host_to_display_into;"
          " Unicode 17.0.0), median ns per host")
    print("{:<12} {:>7} {:>8} {:>8} {:>8} {:>8} {:>8} {:>8}  {:>6} {:>6} {:>6} {:>6} {:>6}  {}"
          .format("class", "timed", "to_uni", "skelet", "display", "disp hi", "ICU skel",
                  "ICU disp", "sk/tu", "di/tu", "hi/tu", "sk/ICU", "di/ICU", "goals"))
    for i, cls in SECURITY_CLASSES:
        to_unicode, _ = get("BM_Ravelin/1/%d" % i)
        skeleton, bs = get("BM_Skeleton/%d" % i)
        display, _ = get("BM_Display/%d" % i)
        display_high, _ = get("BM_DisplayHigh/%d" % i)
        icu_skeleton, _ = get("BM_IcuSkeleton/%d" % i)
        icu_display, _ = get("BM_IcuDisplay/%d" % i)
        if skeleton is None or bs is None:
            print("{:<12} not run".format(cls))
            continue

        def ratio(a, b):
            return a / b if a is not None and b else None
        to_unicode_goal, icu_goal = SECURITY_GOALS[cls]
        ratios = (ratio(skeleton, to_unicode), ratio(display, to_unicode),
                  ratio(display_high, to_unicode),
                  ratio(skeleton, icu_skeleton), ratio(display, icu_display))
        met = []
        if to_unicode_goal is not None:
            met += ["ok" if r is not None and r <= to_unicode_goal else "MISS" for r in ratios[:3]]
        met += ["ok" if r is not None and r < icu_goal else "MISS" for r in ratios[3:]]
        print("{:<12} {:>7} {} {} {} {} {} {}  {} {} {} {} {}  {}".format(
            cls, int(bs["hosts"]), fmt(to_unicode, 8), fmt(skeleton, 8), fmt(display, 8),
            fmt(display_high, 8), fmt(icu_skeleton, 8), fmt(icu_display, 8),
            *(fmt(r, 6, 2) for r in ratios), "/".join(met)))
    step, _ = get("BM_SkeletonStep/2")
    icu_step, _ = get("BM_IcuSkeletonStep/2")
    if step is not None:
        print("skeleton step alone, on the Unicode forms of idn_unicode: ravelin {}, ICU {},"
              " r/ICU {}".format(fmt(step, 1), fmt(icu_step, 1),
                                 fmt(step / icu_step if icu_step else None, 1, 2)))
    print("goals: sk/tu, di/tu and hi/tu (the display at level high) <= 1.5 (IDN); sk/ICU"
          " and di/ICU < 1; to_uni is ravelin's Unicode form above; ICU checks each label at"
          " Moderately Restrictive, without the browsers' rules, and writes no xn-- form")
    print()
    print("Whole-name Punycode (strict off), median ns per host; ICU offers no"
          " public Punycode call")
    print("{:<16} {:>7} {:>6} {:>8} {:>8}  {:>8} {:>8}  {}".format(
        "operation", "timed", "copy", "ravelin", "libidn2", "r/copy", "r/idn2",
        "disagree idn2"))
    for arg, op in ((1, "encode (IDN)"), (0, "decode (xn--)")):
        copy, _ = get("BM_PunyCopy/%d" % arg)
        ours, br = get("BM_PunyRavelin/%d" % arg)
        idn2, _ = get("BM_PunyIdn2/%d" % arg)
        if ours is None or br is None:
            print("{:<16} not run".format(op))
            continue
        print("{:<16} {:>7} {} {} {}  {} {}  {} of {}".format(
            op, int(br["hosts"]), fmt(copy, 6), fmt(ours, 8), fmt(idn2, 8),
            fmt(ours / copy if copy else None, 8, 2),
            fmt(ours / idn2 if idn2 else None, 8, 3),
            int(br["disagree_idn2"]), int(br["total"])))


if __name__ == "__main__":
    main()
