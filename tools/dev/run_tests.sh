#!/usr/bin/env bash
# Builds and runs the C++ tests (CTest) and the R tests (testthat), then prints
# one summary line "N passed, N failed" over both layers. Exits non-zero on
# any failure.
set -uo pipefail
build=${1:-build}
data=${2:-../shared/unicode}
jobs=${3:-2}
layers=${4:-all}
mkdir -p "$build"
cpp_passed=0; cpp_failed=0; cpp_skipped=0
r_passed=0; r_failed=0; r_skipped=0
status=0

if [ "$layers" = all ] || [ "$layers" = cpp ]; then
  echo "== C++ tests"
  if cmake -S . -B "$build/cpp" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_UNICODE_DATA="$data" > "$build/cmake.log" 2>&1 \
     && cmake --build "$build/cpp" -j "$jobs" >> "$build/cmake.log" 2>&1; then
    ctest --test-dir "$build/cpp" --output-on-failure -j "$jobs" 2>&1 | tee "$build/ctest.log"
    total=$(sed -n 's/.*tests failed out of \([0-9]\+\).*/\1/p' "$build/ctest.log" | tail -1)
    cpp_failed=$(sed -n 's/.*, \([0-9]\+\) tests\? failed out of.*/\1/p' "$build/ctest.log" | tail -1)
    cpp_skipped=$(grep -c '\*\*\*Skipped\|Not Run' "$build/ctest.log" || true)
    total=${total:-0}; cpp_failed=${cpp_failed:-1}
    cpp_passed=$((total - cpp_failed - cpp_skipped))
    [ "$total" -gt 0 ] || cpp_failed=1
  else
    tail -40 "$build/cmake.log"; echo "C++ build failed"; cpp_failed=1
  fi
  [ "$cpp_failed" -eq 0 ] || status=1
fi

if [ "$layers" = all ] || [ "$layers" = r ]; then
  echo "== R tests"
  mkdir -p "$build/rlib"
  if MAKEFLAGS=-j2 R CMD INSTALL --preclean --no-test-load --library="$build/rlib" . > "$build/r-install.log" 2>&1; then
    R_LIBS="$(cd "$build/rlib" && pwd)${R_LIBS:+:$R_LIBS}" Rscript -e '
      res <- as.data.frame(testthat::test_dir("tests/testthat", package = "ravelin",
        load_package = "installed", reporter = testthat::ProgressReporter$new(show_praise = FALSE),
        stop_on_failure = FALSE))
      failed <- sum(res$failed > 0 | res$error)
      skipped <- sum(res$skipped & !(res$failed > 0 | res$error))
      cat(sprintf("R_COUNTS %d %d %d\n", nrow(res) - failed - skipped, failed, skipped))
    ' 2>&1 | tee "$build/rtest.log"
    counts=$(sed -n 's/^R_COUNTS //p' "$build/rtest.log" | tail -1)
    if [ -n "$counts" ]; then
      read -r r_passed r_failed r_skipped <<< "$counts"
    else
      r_failed=1
    fi
  else
    tail -40 "$build/r-install.log"; echo "R package installation failed"; r_failed=1
  fi
  [ "$r_failed" -eq 0 ] || status=1
fi

echo "C++: $cpp_passed passed, $cpp_failed failed, $cpp_skipped skipped; R: $r_passed passed, $r_failed failed, $r_skipped skipped"
echo "$((cpp_passed + r_passed)) passed, $((cpp_failed + r_failed)) failed, $((cpp_skipped + r_skipped)) skipped"
exit $status
