#!/usr/bin/env bash
# Builds the C++ core and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (CMake option RAVELIN_SANITIZE) and runs the
# GoogleTest suite under them. Any report fails the run: the build stops on
# the first undefined behaviour, AddressSanitizer on the first bad access
# or leak.
set -uo pipefail
build=${1:-build}
data=${2:-../shared/unicode}
jobs=${3:-2}
dir="$build/sanitize"
mkdir -p "$dir"

echo "== C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_SANITIZE=ON \
       -DRAVELIN_UNICODE_DATA="$data" > "$dir/cmake.log" 2>&1 ||
   ! cmake --build "$dir" -j "$jobs" >> "$dir/cmake.log" 2>&1; then
  tail -40 "$dir/cmake.log"; echo "sanitizer build failed"; exit 1
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$dir/ctest.log" | grep -vE '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|Start +[0-9]+: )'
status=${PIPESTATUS[0]}
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$dir/ctest.log"; then
  echo "sanitizer reports found (see $dir/ctest.log)"; status=1
fi
exit "$status"
