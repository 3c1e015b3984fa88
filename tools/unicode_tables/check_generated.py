#!/usr/bin/env python3
"""Regenerates every generated file (each version's unit and header, the
version list, and the object list of src/Makevars) into a temporary folder and
compares them byte for byte with the committed ones, so that the committed
files always follow from the generator and the data files. Also holds the
tables of all versions together under SIZE_LIMIT bytes, the sum of the
banner totals of the committed units.

Usage: check_generated.py DATA_DIR
Exits 0 when they match, 1 when they differ, and 77 (reported as skipped by
CTest) when the data folder is absent.
"""

import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
COMMITTED = os.path.join(ROOT, "src", "unicode", "generated")
MAKEVARS = os.path.join(ROOT, "src", "Makevars")
SKIP = 77
# What the generator writes; anything else in the folder (objects of an
# in-place R build) is not compared.
GENERATED_SUFFIXES = (".cpp", ".hpp")
# Every version's tables ship in the package, so each added version or table
# spends from one budget: three versions take about 1.36 MB, and the limit
# leaves room for tables to grow with their data, not for a fourth version
# (README.md beside this script says what one would need).
SIZE_LIMIT = 1_450_000
BANNER_TOTAL = re.compile(r"^//   total\s+([\d,]+)$", re.MULTILINE)


def tables_total():
    """The sum of the banner totals of the committed units, and the units."""
    units = sorted(n for n in os.listdir(COMMITTED) if re.fullmatch(r"unicode_[\d_]+\.cpp", n))
    total = 0
    for name in units:
        with open(os.path.join(COMMITTED, name), encoding="utf-8") as f:
            found = BANNER_TOTAL.search(f.read())
        if found is None:
            raise SystemExit(f"{name}: no table total in its banner")
        total += int(found.group(1).replace(",", ""))
    return total, units


def main():
    total, units = tables_total()
    print(f"tables of {len(units)} units: {total:,} bytes (limit {SIZE_LIMIT:,})")
    if total >= SIZE_LIMIT:
        print(f"the generated tables take {total:,} bytes, over the limit of {SIZE_LIMIT:,}")
        return 1
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "unicode")
    if not os.path.isdir(data):
        print(f"skipped: Unicode data folder {data} is absent")
        return SKIP
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "generated")
        os.mkdir(out)
        makevars = os.path.join(scratch, "Makevars")
        shutil.copyfile(MAKEVARS, makevars)
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--data", data,
                        "--out", out, "--makevars", makevars], check=True,
                       stdout=subprocess.DEVNULL)
        if not filecmp.cmp(makevars, MAKEVARS, shallow=False):
            print("src/Makevars does not list the generated units (run make tables)")
            return 1
        names = sorted(os.listdir(out))
        committed = sorted(n for n in os.listdir(COMMITTED) if n.endswith(GENERATED_SUFFIXES))
        if names != committed:
            print(f"generated files {names} differ from the committed set {committed}")
            return 1
        stale = [n for n in names
                 if not filecmp.cmp(os.path.join(out, n), os.path.join(COMMITTED, n), shallow=False)]
    if stale:
        print("committed files differ from a fresh generation: " + ", ".join(stale)
              + " (run make tables)")
        return 1
    print(f"{len(names)} generated files match a fresh generation")
    return 0


if __name__ == "__main__":
    sys.exit(main())
