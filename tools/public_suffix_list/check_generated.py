#!/usr/bin/env python3
"""Holds the built-in public suffix list to the list file it came from.

Two checks, either of which fails the run with what to do:
- the SHA-256 of LIST_DIR/public_suffix_list.dat is the one the committed
  unit records: a newer file there has not been built in yet;
- regenerating the unit from LIST_DIR into a temporary folder gives the
  committed src/psl/generated/public_suffix_list.cpp byte for byte.

Usage: check_generated.py [LIST_DIR]
Exits 0 when both hold, 1 when one fails, and 77 (reported as skipped by
CTest) when the list folder is absent.
"""

import filecmp
import hashlib
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
COMMITTED = os.path.join(ROOT, "src", "psl", "generated", "public_suffix_list.cpp")
SKIP = 77
RECORDED = re.compile(r'^const char sha256\[\] = "([0-9a-f]{64})";$', re.MULTILINE)


def main():
    list_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "psl")
    path = os.path.join(list_dir, "public_suffix_list.dat")
    if not os.path.isfile(path):
        print(f"skipped: {path} is absent")
        return SKIP
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with open(COMMITTED, encoding="ascii") as f:
        found = RECORDED.search(f.read())
    if found is None:
        print(f"{COMMITTED} records no SHA-256 (run make psl)")
        return 1
    if found.group(1) != digest:
        print(f"{path} (SHA-256 {digest}) is not the list built in (SHA-256 {found.group(1)}):"
              " run make psl to build it in, and update the list's commit and date in"
              f" {list_dir}/README.md if they changed")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), list_dir,
                        "--out", scratch], check=True, stdout=subprocess.DEVNULL)
        fresh = os.path.join(scratch, os.path.basename(COMMITTED))
        if not filecmp.cmp(fresh, COMMITTED, shallow=False):
            print(f"{COMMITTED} differs from a fresh generation (run make psl)")
            return 1
    print(f"the built-in list is {path} (SHA-256 {digest}), and its unit matches a fresh generation")
    return 0


if __name__ == "__main__":
    sys.exit(main())
