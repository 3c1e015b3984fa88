#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each one for a set time from its
# committed seeds. New inputs go to a working corpus under the build folder,
# never into fuzz/corpus; a crash or broken invariant leaves its input in
# <build>/fuzz/artifacts/ and fails the run.
# Usage: fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET JOBS [TARGET...]
set -uo pipefail
build=${1:-build}
seconds=${2:-60}
jobs=${3:-2}
shift 3 2>/dev/null || shift $#
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(utf8 punycode_decode punycode_encode domain nfc host ip_address lookalike)

root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/fuzz"
mkdir -p "$out/artifacts"
out=$(cd "$out" && pwd)

# clang, and the libFuzzer and sanitizer runtimes that Debian packages apart.
cxx=${FUZZ_CXX:-clang++-14}
missing=()
command -v "$cxx" > /dev/null || missing+=(clang-14)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" ||
  missing+=(libclang-rt-14-dev)
command -v cmake > /dev/null || missing+=(cmake)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
if ! cmake -S "$root/fuzz" -B "$out/bin" -DCMAKE_CXX_COMPILER="$cxx" > "$out/cmake.log" 2>&1 ||
   ! cmake --build "$out/bin" -j "$jobs" >> "$out/cmake.log" 2>&1; then
  tail -40 "$out/cmake.log"; echo "fuzz build failed"; exit 1
fi

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$out/work/$t"
  echo "== fuzz_$t: ${seconds}s"
  # -timeout catches inputs that take too long (a quadratic path on a long
  # input); -rss_limit_mb a leak or runaway allocation.
  if "$out/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -dict="$root/fuzz/ravelin.dict" -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$t-" "$out/work/$t" "$root/fuzz/corpus/$t" \
      > "$out/$t.log" 2>&1; then
    grep -E '^Done' "$out/$t.log"
  else
    failed+=("$t")
    grep -E 'invariant broken|ERROR|SUMMARY|runtime error|Test unit written' "$out/$t.log" | head -10
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $out/artifacts, logs in $out)"
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
