#!/usr/bin/env bash
# What `make worst-case` runs: bench_worst_case over 1 KiB to 1 MiB, the
# fastest of WORST_REPETITIONS runs of each length (default 5), then the table of times and
# doubling ratios; then every R function on single worst-case inputs of 1 MiB
# (bench/worst_case_r.R). The exit status is non-zero when a time passes 20 ms
# or a doubling multiplies the time by more than 2.2.
set -uo pipefail
build=${1:-build}
jobs=${2:-2}
out="$build/bench"
. bench/build.sh
mkdir -p "$out"
echo "== C++: worst-case inputs from 1 KiB to 1 MiB"
build_benchmark "$out" "$jobs" bench_worst_case || exit 1
# Repetitions in random order, so that a slow moment of the machine does not
# fall on every repetition of one length.
"$out/cpp/bench_worst_case" --benchmark_format=json \
  --benchmark_repetitions="${WORST_REPETITIONS:-5}" --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true > "$out/worst_case.json" \
  || { echo "bench_worst_case failed"; exit 1; }
status=0
python3 bench/worst_case_report.py "$out/worst_case.json" || status=1

echo
echo "== R: every function on single worst-case inputs of 1 MiB"
mkdir -p "$build/rlib"
MAKEFLAGS=-j"$jobs" R CMD INSTALL --preclean --no-test-load --library="$build/rlib" . > "$out/r-install.log" 2>&1 \
  || { tail -40 "$out/r-install.log"; exit 1; }
R_LIBS="$(cd "$build/rlib" && pwd)${R_LIBS:+:$R_LIBS}" Rscript bench/worst_case_r.R || status=1
exit $status
