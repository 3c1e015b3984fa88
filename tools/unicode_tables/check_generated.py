#!/usr/bin/env python3
"""Regenerates every generated file (each version's unit and header) into a
temporary folder and compares them byte for byte with the committed ones, so
that the committed files always follow from the generator and the data files.

Usage: check_generated.py DATA_DIR
Exits 0 when they match, 1 when they differ, and 77 (reported as skipped by
CTest) when the data folder is absent.
"""

import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
COMMITTED = os.path.join(ROOT, "src", "unicode", "generated")
SKIP = 77
# What the generator writes; anything else in the folder (objects of an
# in-place R build) is not compared.
GENERATED_SUFFIXES = (".cpp", ".hpp")


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "unicode")
    if not os.path.isdir(data):
        print(f"skipped: Unicode data folder {data} is absent")
        return SKIP
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--data", data,
                        "--out", out], check=True, stdout=subprocess.DEVNULL)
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
