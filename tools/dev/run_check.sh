#!/usr/bin/env bash
# R CMD build, then R CMD check --no-manual on the tarball. Fails on any ERROR
# or WARNING; NOTEs are listed (the README explains the expected ones).
set -uo pipefail
build=${1:-build}
mkdir -p "$build/check"
rm -f "$build"/check/ravelin_*.tar.gz
src=$(pwd)
( cd "$build/check" && R CMD build "$src" ) || exit 1
tarball=$(ls "$build"/check/ravelin_*.tar.gz | tail -1)
( cd "$build/check" && _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual "$(basename "$tarball")" ) | tee "$build/check/check.log"
grep -q "Status: OK\|Status: [0-9]* NOTE" "$build/check/check.log" && ! grep -q "Status:.*\(ERROR\|WARNING\)" "$build/check/check.log"
