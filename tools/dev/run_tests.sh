#!/usr/bin/env bash
# Builds and runs the C++ tests (CTest) and the R tests (testthat), then ends
# with one line "N passed, N failed, N skipped" over both layers, counting
# tests in both: each CTest test (a GoogleTest case, or a test program) and
# each test_that() block. testthat's own closing line counts expectations,
# which the R line repeats beside the blocks. Exits non-zero on any failure;
# with CI=true a skipped C++ test is a failure (tools/dev/ctest_summary.py).
# Usage: tools/dev/run_tests.sh BUILD_DIR UNICODE_DATA JOBS [all|cpp|r]
set -uo pipefail
build=${1:-build}
data=${2:-../shared/unicode}
jobs=${3:-2}
layers=${4:-all}
here=$(dirname "$0")
source "$here/ctest_run.sh"
mkdir -p "$build"
cpp_passed=0; cpp_failed=0; cpp_skipped=0
r_passed=0; r_failed=0; r_skipped=0
status=0

if [ "$layers" = all ] || [ "$layers" = cpp ]; then
  echo "== C++ tests"
  note_missing_data "$data"
  start=$SECONDS
  if cmake -S . -B "$build/cpp" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_UNICODE_DATA="$data" > "$build/cmake.log" 2>&1 \
     && cmake --build "$build/cpp" -j "$jobs" >> "$build/cmake.log" 2>&1; then
    echo "C++ build: $((SECONDS - start)) s"
    start=$SECONDS
    ctest_run "$build/cpp" "$jobs" "$build/ctest.log" "C++"
    read -r cpp_passed cpp_failed cpp_skipped <<< "$ctest_counts"
    echo "CTest: $((SECONDS - start)) s"
  else
    tail -40 "$build/cmake.log"; echo "C++ build failed"; cpp_failed=1
  fi
  [ "$cpp_failed" -eq 0 ] || status=1
fi

if [ "$layers" = all ] || [ "$layers" = r ]; then
  echo "== R tests"
  start=$SECONDS
  if bash "$here/install_rlib.sh" "$build" r "$jobs"; then
    echo "R package install: $((SECONDS - start)) s"
    start=$SECONDS
    # In a terminal testthat draws its progress in place. In a log (CI, or
    # output piped to tee) each spinner frame would be a line of its own, so
    # there each file gets one line, when it is done.
    terminal=false
    [ -t 1 ] && terminal=true
    counts="$build/rtest.counts"
    rm -f "$counts"
    R_LIBS="$(cd "$build/rlib" && pwd)${R_LIBS:+:$R_LIBS}" RAVELIN_TEST_COUNTS="$counts" \
    RAVELIN_TERMINAL="$terminal" Rscript -e '
      # Every failure is reported, not the first ten.
      options(testthat.progress.max_fails = Inf)
      reporter <- if (Sys.getenv("RAVELIN_TERMINAL") == "true") {
        testthat::ProgressReporter$new(show_praise = FALSE)
      } else {
        LogReporter <- R6::R6Class("LogReporter", inherit = testthat::ProgressReporter,
          public = list(cr = function() ""))
        LogReporter$new(show_praise = FALSE, update_interval = Inf)
      }
      res <- as.data.frame(testthat::test_dir("tests/testthat", package = "ravelin",
        load_package = "installed", stop_on_failure = FALSE, reporter = reporter))
      failed <- sum(res$failed > 0 | res$error)
      skipped <- sum(res$skipped & !(res$failed > 0 | res$error))
      writeLines(sprintf("%d %d %d %d", nrow(res) - failed - skipped, failed, skipped, sum(res$nb)),
                 Sys.getenv("RAVELIN_TEST_COUNTS"))
    ' 2>&1 | tee "$build/rtest.log"
    if [ -s "$counts" ]; then
      read -r r_passed r_failed r_skipped expectations < "$counts"
      echo "R: $r_passed passed, $r_failed failed, $r_skipped skipped (test_that blocks, holding $expectations expectations)"
    else
      echo "R: the test run ended before its results were counted"; r_failed=1
    fi
    echo "testthat: $((SECONDS - start)) s"
  else
    r_failed=1
  fi
  [ "$r_failed" -eq 0 ] || status=1
fi

echo "$((cpp_passed + r_passed)) passed, $((cpp_failed + r_failed)) failed, $((cpp_skipped + r_skipped)) skipped"
exit $status
