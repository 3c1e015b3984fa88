#!/usr/bin/env bash
# What `make bench` runs: the C++ benchmark against ICU and libidn2 on 20,000
# hosts per class and against libpsl on registrable domains, then the R
# functions against urltools and adaR on one million hosts per class and on
# one million URLs, each ending in its table of ratios. Raw output stays in
# the build folder (bench/peers.json, bench/peers.txt, bench/psl.json,
# bench/adar-differences.txt).
set -euo pipefail
build=${1:-build}
jobs=${2:-2}
repetitions=${BENCH_REPETITIONS:-9}
out="$build/bench"
. bench/build.sh
mkdir -p "$out"

# Every timing runs on one core: on a machine whose cores differ in speed
# (a virtual machine sharing them with others), a benchmark that moves
# between cores mid-run times the move, and only side-by-side ratios on one
# core mean anything.
pin=()
if command -v taskset > /dev/null 2>&1 && taskset -c 0 true 2> /dev/null; then
  pin=(taskset -c 0)
fi

echo "== C++: host normalisation and Punycode against ICU and libidn2"
build_benchmark "$out" "$jobs" bench_peers || exit 1
# Short repetitions in random order, so that a machine that slows down or
# speeds up during the run moves every contender alike.
"${pin[@]}" "$out/cpp/bench_peers" --benchmark_repetitions="$repetitions" --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/peers.json" --benchmark_out_format=json > "$out/peers.txt"
python3 bench/peer_table.py "$out/peers.json" "$out/core.txt"
# The suffix list's registrable domains against libpsl on the same hosts, and
# the built-in list's first use and memory (bench/bench_psl.cpp).
printf "\n== C++: registrable domains against libpsl, and the built-in list's cost\n"
build_benchmark "$out" "$jobs" bench_psl || exit 1
"${pin[@]}" "$out/cpp/bench_psl" --benchmark_repetitions="$repetitions" --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/psl.json" --benchmark_out_format=json > "$out/psl.txt"
python3 bench/psl_table.py "$out/psl.json"
# The lookalike index against host_site_into, host_skeleton_into and the
# plain scan (bench/bench_lookalike.cpp). Three repetitions: each row is a
# pass over a million hosts.
printf "\n== C++: lookalikes of 100 and 10,000 targets in one million hosts\n"
build_benchmark "$out" "$jobs" bench_lookalike || exit 1
"${pin[@]}" "$out/cpp/bench_lookalike" --benchmark_repetitions=3 --benchmark_min_time=0.01 \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/lookalike.json" --benchmark_out_format=json > "$out/lookalike.txt"
python3 bench/lookalike_table.py "$out/lookalike.json"

echo
echo "== R: the package's functions against urltools and adaR, one million hosts or URLs each"
python3 bench/make_corpus.py --out "$out/corpus-1m" --count 1000000
mkdir -p "$build/rlib"
MAKEFLAGS=-j2 R CMD INSTALL --preclean --no-test-load --library="$build/rlib" . > "$out/r-install.log" 2>&1 \
  || { tail -40 "$out/r-install.log"; exit 1; }
R_LIBS="$(cd "$build/rlib" && pwd)${R_LIBS:+:$R_LIBS}" \
  "${pin[@]}" Rscript bench/bench_r.R "$out/corpus-1m" "${BENCH_R_ITERATIONS:-5}" "$out/core.txt"

# Not a timing: how many of the permutations a domain-permutation tool makes
# of a list of brands host_lookalike() finds with the right target.
echo
echo "== R: host_lookalike() on the permutations of 44 brands"
recall_sites=(facebook.com instagram.com whatsapp.com linkedin.com twitter.com dropbox.com
  adobe.com spotify.com coinbase.com binance.com ebay.com walmart.com bankofamerica.com
  citibank.com hsbc.com barclays.co.uk santander.co.uk dhl.com fedex.com ups.com
  americanexpress.com mastercard.com visa.com docusign.com office.com outlook.com yahoo.com
  verizon.com booking.com airbnb.com aliexpress.com sparkasse.de commerzbank.de ing.nl
  rabobank.nl laposte.fr orange.fr mercadolivre.com.br nubank.com.br yandex.ru naver.com
  rakuten.co.jp steampowered.com credit-agricole.fr)
python3 bench/lookalike_permutations.py "${recall_sites[@]}" > "$out/lookalike_permutations.tsv"
R_LIBS="$(cd "$build/rlib" && pwd)${R_LIBS:+:$R_LIBS}" \
  Rscript bench/lookalike_recall.R "$out/lookalike_permutations.tsv" "${recall_sites[@]}"
