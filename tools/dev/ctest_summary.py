#!/usr/bin/env python3
"""Reads the JUnit report of a CTest run (ctest --output-junit) and prints
what the log of a run needs: its slowest tests, each skipped test with the
reason it gave, and one line "LABEL: N passed, N failed, N skipped", counting
CTest tests (one GoogleTest case, or one test program, each).

A test skips when what it reads or runs is missing: the Unicode data folder
(conformance, tables, the ICU differential), the fuzz seed corpus, python3.
On a developer's machine that stays a skip, counted as one. With CI=true it
is a failure: there every test must run, or a part of the suite would drop
out of the result unseen.

Usage: ctest_summary.py LABEL REPORT.xml
Exits 1 when a test failed (or skipped, with CI=true), 0 otherwise.
"""
import os
import sys
import xml.etree.ElementTree as ET

SLOWEST = 5


def skip_reason(case):
    """The line a skipped test gave as its reason: GoogleTest prints it after
    a line ending in "Skipped", a test program as its last line."""
    lines = [line.strip() for line in (case.findtext("system-out") or "").splitlines()]
    lines = [line for line in lines if line]
    reason = lines[-1] if lines else "no reason given"
    for i, line in enumerate(lines[:-1]):
        if line.endswith("Skipped"):
            reason = lines[i + 1]
            break
    return reason[len("skipped: "):] if reason.startswith("skipped: ") else reason


def main():
    label, report = sys.argv[1], sys.argv[2]
    ci = os.environ.get("CI", "").lower() == "true"
    cases = ET.parse(report).getroot().iter("testcase")
    passed, failed, skipped, times = [], [], [], []
    for case in cases:
        # A typed test's name ends in its type ("  # TypeParam = ..."): its
        # version is already in the name.
        name = case.get("name").split("  # ")[0]
        status = case.get("status")
        times.append((float(case.get("time") or 0), name))
        skip = case.find("skipped")
        if status == "run" and case.find("failure") is None:
            passed.append(name)
        elif status == "disabled" or (
            status == "notrun" and skip is not None and skip.get("message", "").startswith("SKIP_")
        ):
            skipped.append((name, skip_reason(case)))
        else:
            # Failed, or not run for another reason (a missing program).
            failed.append(name)

    if not times:
        print(f"{label}: no test ran")
        return 1
    times.sort(reverse=True)
    print(f"{label}: slowest tests: " + ", ".join(f"{name} {seconds:.1f} s" for seconds, name in times[:SLOWEST]))
    if skipped:
        what = "CI=true, so each counts as failed" if ci else "skipped tests"
        print(f"{label}: {what}:")
        for name, reason in skipped:
            print(f"  {name}: {reason}")
    if ci:
        failed += [name for name, _ in skipped]
        skipped = []
    print(f"{label}: {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
