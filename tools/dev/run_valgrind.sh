#!/usr/bin/env bash
# Installs the package into BUILD/rlib and runs, by MODE:
#   tests   the testthat suite under valgrind's memcheck (R -d valgrind); any
#           invalid read, write or free in the log fails the run, and the leak
#           summary is printed;
#   memory  tools/dev/memory_flat.R: a million calls of every exported
#           function, failing if memory grows with the number of calls.
set -uo pipefail
build=${1:-build}
mode=${2:-tests}
mkdir -p "$build/rlib"
rlib=$(cd "$build/rlib" && pwd)

if [ "$mode" = tests ] && ! command -v valgrind > /dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends valgrind > /dev/null
fi

echo "== installing the package into $rlib"
bash "$(dirname "$0")/install_rlib.sh" "$build" "$mode" || exit 1
export R_LIBS="$rlib${R_LIBS:+:$R_LIBS}"

if [ "$mode" = memory ]; then
  echo "== memory use over a million calls of each function"
  exec Rscript tools/dev/memory_flat.R
fi

log="$build/valgrind.log"
echo "== R tests under valgrind memcheck (log: $log)"
R --vanilla -s -d "valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --log-file=$log" \
  -e 'res <- as.data.frame(testthat::test_dir("tests/testthat", package = "ravelin",
        load_package = "installed", reporter = "summary", stop_on_failure = FALSE))
      failed <- sum(res$failed > 0 | res$error)
      cat(sprintf("R tests under valgrind: %d passed, %d failed\n", nrow(res) - failed, failed))
      if (failed > 0) quit(status = 1)'
status=$?
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost' "$log" | sed 's/^==[0-9]*== //' | sort | uniq -c
if grep -qE 'Invalid (read|write|free)|Mismatched free|Source and destination overlap' "$log"; then
  grep -E -A12 'Invalid (read|write|free)|Mismatched free|Source and destination overlap' "$log" | head -60
  echo "valgrind found invalid memory accesses"
  status=1
fi
[ "$status" -eq 0 ] && echo "valgrind: no invalid read, write or free"
exit "$status"
