#!/usr/bin/env bash
# R CMD build, then R CMD check --no-manual on the tarball. Fails on any ERROR
# or WARNING; NOTEs are listed (the README explains the expected ones). Both
# install the package (R CMD build to build the vignette) from copies of the
# sources: their C++ is compiled through ccache (tools/dev/r_build_env.sh),
# so that after make test, or after the first of the two, it is not compiled
# again. The flags and the checks are R's own.
# Usage: tools/dev/run_check.sh BUILD_DIR
set -uo pipefail
build=${1:-build}
source "$(dirname "$0")/r_build_env.sh" "$build"
mkdir -p "$build/check"
rm -f "$build"/check/ravelin_*.tar.gz
src=$(pwd)
start=$SECONDS
( cd "$build/check" && R CMD build "$src" ) || exit 1
echo "R CMD build: $((SECONDS - start)) s"
start=$SECONDS
tarball=$(ls "$build"/check/ravelin_*.tar.gz | tail -1)
( cd "$build/check" && _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual "$(basename "$tarball")" ) | tee "$build/check/check.log"
echo "R CMD check: $((SECONDS - start)) s"
grep -q "Status: OK\|Status: [0-9]* NOTE" "$build/check/check.log" && ! grep -q "Status:.*\(ERROR\|WARNING\)" "$build/check/check.log"
