#!/usr/bin/env bash
# What `make worst-case` runs: bench_worst_case over 1 KiB to 1 MiB, the
# fastest of WORST_REPETITIONS runs of each length, then the table of times and
# doubling ratios; then every R function on single worst-case inputs of 1 MiB
# (bench/worst_case_r.R). The exit status is non-zero when a time passes 20 ms
# or a doubling multiplies the time by more than 2.2.
set -uo pipefail
build=${1:-build}
jobs=${2:-2}
out="$build/bench"
mkdir -p "$out"
echo "== C++: worst-case inputs from 1 KiB to 1 MiB"
cmake -S . -B "$out/cpp" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_BENCHMARKS=ON > "$out/cmake.log" 2>&1 \
  || { tail -40 "$out/cmake.log"; exit 1; }
cmake --build "$out/cpp" -j "$jobs" --target bench_worst_case >> "$out/cmake.log" 2>&1 \
  || { tail -40 "$out/cmake.log"; exit 1; }
"$out/cpp/bench_worst_case" --benchmark_format=csv \
  --benchmark_repetitions="${WORST_REPETITIONS:-3}" --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true > "$out/worst_case.csv" \
  || { echo "bench_worst_case failed"; exit 1; }
status=0
python3 bench/worst_case_report.py "$out/worst_case.csv" || status=1

echo
echo "== R: every function on single worst-case inputs of 1 MiB"
mkdir -p "$build/rlib"
MAKEFLAGS=-j"$jobs" R CMD INSTALL --preclean --no-test-load --library="$build/rlib" . > "$out/r-install.log" 2>&1 \
  || { tail -40 "$out/r-install.log"; exit 1; }
R_LIBS="$(cd "$build/rlib" && pwd)${R_LIBS:+:$R_LIBS}" Rscript bench/worst_case_r.R || status=1
exit $status
