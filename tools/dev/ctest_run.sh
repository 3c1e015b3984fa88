# Sourced by run_tests.sh and run_sanitize.sh: one way to run CTest and count
# its tests, for the plain build and the sanitizer build alike.

# Says, before the tests run, that the Unicode data folder is missing, and
# what follows: the tests that read it skip, and with CI=true they fail.
note_missing_data() {
  [ -d "$1" ] && return 0
  if [ "${CI:-}" = true ]; then
    echo "error: no Unicode data folder at $1 (UNICODE_DATA): the conformance, table," \
         "regeneration and ICU differential tests cannot run, and with CI=true each counts as failed"
  else
    echo "note: no Unicode data folder at $1 (UNICODE_DATA): the conformance, table," \
         "regeneration and ICU differential tests skip"
  fi
}

# ctest_run BUILD_DIR JOBS LOG LABEL: runs the tests of BUILD_DIR, printing
# each failing test's output, its slowest tests, its skips and one line
# "LABEL: N passed, N failed, N skipped"; leaves "passed failed skipped" in
# ctest_counts.
ctest_run() {
  local dir=$1 jobs=$2 log=$3 label=$4
  local report
  report="$(cd "$dir" && pwd)/ctest-junit.xml"
  rm -f "$report"
  # The lines CTest prints as each test starts and passes go to the log only.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$report" 2>&1 |
    tee "$log" | grep -vE '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|Start +[0-9]+: )'
  local summary=""
  [ -s "$report" ] && summary=$(python3 "$(dirname "${BASH_SOURCE[0]}")/ctest_summary.py" "$label" "$report")
  if [ -n "$summary" ]; then
    printf '%s\n' "$summary" | tee -a "$log"
  fi
  local counts
  counts=$(printf '%s\n' "$summary" | sed -n "s/^$label: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3/p")
  if [ -z "$counts" ]; then
    echo "$label: CTest gave no results (log: $log)"
    counts="0 1 0"
  fi
  ctest_counts=$counts
}
