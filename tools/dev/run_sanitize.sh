#!/usr/bin/env bash
# Builds the C++ core and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (CMake option RAVELIN_SANITIZE) and runs the
# GoogleTest suite under them. Any report fails the run: the build stops on
# the first undefined behaviour, AddressSanitizer on the first bad access
# or leak. The long randomised tests run a sample of their cases here
# (tests/support/sizing.hpp). Ends with one line "N passed, N failed,
# N skipped" counting CTest tests, as make test does.
# Usage: tools/dev/run_sanitize.sh BUILD_DIR UNICODE_DATA JOBS
set -uo pipefail
build=${1:-build}
data=${2:-../shared/unicode}
jobs=${3:-2}
source "$(dirname "$0")/ctest_run.sh"
dir="$build/sanitize"
mkdir -p "$dir"

echo "== C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
note_missing_data "$data"
start=$SECONDS
if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_SANITIZE=ON \
       -DRAVELIN_UNICODE_DATA="$data" > "$dir/cmake.log" 2>&1 ||
   ! cmake --build "$dir" -j "$jobs" >> "$dir/cmake.log" 2>&1; then
  tail -40 "$dir/cmake.log"; echo "sanitizer build failed"
  echo "0 passed, 1 failed, 0 skipped"; exit 1
fi
echo "sanitizer build: $((SECONDS - start)) s"
start=$SECONDS
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest_run "$dir" "$jobs" "$dir/ctest.log" "Sanitized C++"
read -r passed failed skipped <<< "$ctest_counts"
echo "CTest: $((SECONDS - start)) s"
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$dir/ctest.log"; then
  echo "sanitizer reports found (see $dir/ctest.log)"
  [ "$failed" -gt 0 ] || failed=1
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
