#!/usr/bin/env bash
# Installs the package from the working tree into BUILD/rlib, where make test,
# make demo, make memory, make valgrind and make memcheck load it from. The
# install is skipped while it is newer than every file it is built from, and
# its C++ is compiled through ccache (tools/dev/r_build_env.sh), so that the
# package is compiled once for all of them and for make check. R's output
# goes to BUILD/NAME-install.log, shown if the install fails.
# Usage: tools/dev/install_rlib.sh BUILD_DIR [NAME [JOBS]]
set -uo pipefail
build=${1:-build}
log="$build/${2:-r}-install.log"
jobs=${3:-2}
source "$(dirname "$0")/r_build_env.sh" "$build"
mkdir -p "$build/rlib"
stamp="$build/rlib.installed"

# The stamp lists the files the install was built from: a file added or
# removed since makes it stale, as does one changed. The objects and the
# library that R CMD INSTALL leaves in src/ are not among them.
sources=(DESCRIPTION NAMESPACE R src inst man -type f ! -name '*.o' ! -name '*.so')
files=$(find "${sources[@]}" | LC_ALL=C sort)
if [ -e "$stamp" ] && [ "$files" = "$(cat "$stamp")" ] &&
   [ -z "$(find "${sources[@]}" -newer "$stamp" -print -quit)" ]; then
  echo "the package in $build/rlib is up to date"
  exit 0
fi
# Written before the install, so that a file changed during it counts.
rm -f "$stamp"
printf '%s\n' "$files" > "$stamp.new"
if ! MAKEFLAGS=-j$jobs R CMD INSTALL --preclean --no-test-load --library="$build/rlib" . > "$log" 2>&1; then
  rm -f "$stamp.new"
  tail -40 "$log"; echo "R package installation failed (log: $log)"; exit 1
fi
mv "$stamp.new" "$stamp"
